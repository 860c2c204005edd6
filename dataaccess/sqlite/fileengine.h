#pragma once
// The files' engine: a ledger as an SQLite file of this program, Jet statements translated to
// SQLite's, prepared statements kept in a cache, and workbooks written from and read into its
// tables. The workbook engine (workbookengine.cpp) is the same engine on a database in memory.
// Private to the data layer; nothing outside the engines includes it.
#include "dataaccess/dbengine.h"
#include "dataaccess/jet/jetconversion.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;
struct WorkbookStatement;

class SqliteEngine : public DbEngine
{
public:
    ~SqliteEngine() override;

    bool open(const EngineSource &source) override;
    void close() override;
    bool isOpen() const override { return db != nullptr; }
    QString filePath() const override { return path; }

    bool run(const QString &text) override;
    bool runNative(const QString &sql, const QList<QVariant> &values = {}) override;
    std::unique_ptr<EngineCursor> openRows(const QString &text, bool streamed) override;
    std::unique_ptr<EngineCursor> openNativeRows(const QString &sql, const QList<QVariant> &values) override;
    bool insertRow(const QString &sql, const QList<QVariant> &values, const DbColumn &key, qint64 *made) override;
    QString rowKeyName(const DbColumn &key) const override;
    QList<JetColumn> tableColumns(const QString &table) override;

    // Hands a statement back to the cache, reset, once its rows are read.
    void finish(sqlite3_stmt *statement);
    // Takes the engine's last error; an error that ended the transaction leaves none open.
    void recordEngineError();
    // The engine's handle, for the checks of the tests and fuzzers.
    sqlite3 *handle() const { return db; }
    // Lets statements read and set the engine's settings (PRAGMA), which they otherwise may not.
    void allowSettings(bool allowed) { internal = allowed; }

protected:
    // Opens the database's handle with the program's functions and the guard on statements.
    bool openHandle(const QByteArray &name, int flags);
    // Called before a Jet statement is translated: the workbook engine reads the worksheets it names.
    virtual bool prepareTables(const QString &text);
    // Carries out a statement that names a workbook.
    virtual bool runWorkbookStatement(const QString &text);
    // The worksheet's rows as the table "name$" (temporary: for one statement only).
    bool loadWorksheet(const QString &workbookPath, const QString &sheet, bool temporary, qint64 *rows = nullptr);

    sqlite3 *db = nullptr;
    QString path;

private:
    static int authorize(void *self, int action, const char *, const char *, const char *, const char *);
    // Translates, prepares and binds one Jet statement; null with the error set on failure.
    // The statement stays owned by the cache: hand it back with finish().
    sqlite3_stmt *prepare(const QString &text, JetStatement *translated = nullptr);
    // Prepares SQLite text as it stands (the program's own statements), values bound in order.
    sqlite3_stmt *prepareNative(const QString &sql, const QList<QVariant> &values);
    bool stepToEnd(sqlite3_stmt *statement);
    bool exportToWorkbook(const WorkbookStatement &w);
    bool importFromWorkbook(const WorkbookStatement &w);
    struct Cached
    {
        sqlite3_stmt *statement = nullptr;
        quint64 lastUse = 0;
    };
    sqlite3_stmt *cachedPrepare(const QString &sql);
    void clearCache();
    void forgetLayout();
    QHash<QString, Cached> cache;
    quint64 useCounter = 0;
    QHash<QString, QList<JetColumn>> columnsByTable;
    JetShapes shapes;
    bool internal = false; // the program's own PRAGMA reads, which statements may not make
};

// The rows of a prepared statement, which the cursor hands back to the engine's cache when done.
std::unique_ptr<EngineCursor> sqliteRows(SqliteEngine &engine, sqlite3_stmt *statement);

// How a Windows Jet file becomes a file of this engine: the conversion's target.
JetConversionTarget jetConversionTarget(std::function<void(qint64 done, qint64 total)> progress = {});

// Binds the values to the statement's marks in order; false when they do not match.
bool bindValues(sqlite3_stmt *statement, const QList<QVariant> &values);
