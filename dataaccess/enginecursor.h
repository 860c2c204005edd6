#pragma once
// What a recordset reads a query's result through, whatever engine runs it: the columns, then the
// rows one at a time. Each engine has its own cursor (connectionobject.cpp makes the right one);
// the recordset never learns which it reads.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// A cell of a result as a recordset keeps it; texts and bytes live in the recordset's pool.
struct DbCell
{
    enum Kind : quint8 { Null, Integer, Real, Text, Blob, Unread };
    Kind kind = Null;
    qint64 integer = 0; // Integer; for Text and Blob the offset into the pool
    double real = 0;    // Real; for Text and Blob the length in bytes
};

// A column of a result.
struct DbColumn
{
    QString name;
    QString table;    // the table the column comes from, when it comes from one
    QString origin;   // its name in that table
    QString declared; // its declared type there, in Jet's words ("TEXT(50)", "DATETIME", …)
    bool isDate = false;
    bool isKey = false; // the table's counter, which addresses the row
};

class EngineCursor
{
public:
    virtual ~EngineCursor() = default;
    const std::vector<DbColumn> &columns() const { return described; }
    // Moves to the next row: false at the end, or on a failure, which failed() then tells and
    // the connection's last error explains.
    virtual bool next() = 0;
    bool failed() const { return broken; }
    // A cell of the current row; a text or bytes go to the end of pool.
    virtual DbCell read(int column, QByteArray &pool) = 0;
    // A text of the current row lent from the engine, good until next(); false for anything else.
    virtual bool lendText(int column, QByteArrayView *bytes) = 0;
    // A number of the current row the engine holds as a number; false for anything else.
    virtual bool number(int column, double *out) = 0;

protected:
    std::vector<DbColumn> described;
    bool broken = false;
};
