#pragma once
// One database engine of the data layer: the files (SQLite), the server (PostgreSQL), and a
// workbook read as tables. A connection holds one engine while it is open and speaks to it only
// through this interface; the recordset reads results through the engine's cursor.
//
// A new engine is a class of its own derived from DbEngine, a DbEngineKind that says which
// sources it opens, and one line in engines.cpp.
#include "enginecursor.h"
#include "jetdialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

enum DbCompactResult { CompactDone = 0, CompactNoEngine = 1, CompactEngineError = 2, CompactNotReplaced = 3 };

// What a connection is asked to open, read from its connection text.
struct EngineSource
{
    QString dataSource;    // the database file, or the workbook
    QString password;      // the database password
    bool workbook = false; // the source is a workbook whose worksheets are read as tables
    int commandTimeout = 30; // seconds a statement may wait for a server's answer; 0 waits on
};

class DbEngine
{
public:
    DbEngine() = default;
    virtual ~DbEngine() = default;
    DbEngine(const DbEngine &) = delete;
    DbEngine &operator=(const DbEngine &) = delete;

    // Opens the source; false with lastError() set. An engine is opened once.
    virtual bool open(const EngineSource &source) = 0;
    // Closes it; an open transaction is rolled back.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The database file it has open, as it was named; empty when it has none (a workbook).
    virtual QString filePath() const = 0;

    // Runs a Jet statement to its end, statements that name a workbook among them.
    virtual bool run(const QString &text) = 0;
    // Runs the program's own statement with "?" marks and their values.
    virtual bool runNative(const QString &sql, const QList<QVariant> &values = {}) = 0;
    // The rows of a Jet query; null with lastError() set when it fails. Streamed, a pass over any
    // number of rows holds a bounded part of them; otherwise the engine may read its result whole.
    virtual std::unique_ptr<EngineCursor> openRows(const QString &text, bool streamed) = 0;
    // The rows of the program's own statement with "?" marks and their values.
    virtual std::unique_ptr<EngineCursor> openNativeRows(const QString &sql, const QList<QVariant> &values) = 0;
    // Runs the program's own INSERT; made gets the key of the row it added.
    virtual bool insertRow(const QString &sql, const QList<QVariant> &values, const DbColumn &key, qint64 *made) = 0;
    // The name that addresses a row of the key column's table in the program's own statements.
    virtual QString rowKeyName(const DbColumn &key) const = 0;
    // A table's columns, in order, with whether each holds days; empty when there is no such table.
    virtual QList<JetColumn> tableColumns(const QString &table) = 0;
    // The statements the database is made from, for an engine that keeps them itself (see
    // DbConnection::KeepDefinition); a file carries its layout.
    virtual bool keepDefinition(const QStringList &statements);

    // Transactions, nested as savepoints: begin gives the new level (0 when it failed); commit and
    // rollback end the innermost one, false when there is none or the engine refuses.
    int begin();
    // A transaction that only reads, and reads the database as it stood when it began, whatever
    // other connections commit meanwhile; inside a transaction, a savepoint of it. Ended by commit.
    int beginSnapshot();
    bool commit();
    bool rollback();

    // How many rows the last statement that changed data changed.
    qint64 changedRows() const { return changed; }
    // A text that differs whenever the row of the table with that id has been written since it was
    // read, by this program or another: on an engine that keeps no version of a row, its content.
    // Inside a transaction the row is held against other writers until the transaction ends.
    // False with lastError() set when it could not be read; *version is empty when there is no
    // such row.
    virtual bool rowVersion(const QString &table, qint64 id, std::optional<QString> *version);

    QString lastError() const { return error; }
    QString lastStatement() const { return statementText; }
    // Whether the last failure was the connection to a server being cut off (or given up on),
    // rather than the statement being refused.
    virtual bool connectionCutOff() const { return false; }

protected:
    // The statement that begins a reading transaction.
    virtual QString snapshotStatement() const { return QStringLiteral("BEGIN"); }
    // Forgets the open transactions, which the engine ended on its own (a full disk, a lost server).
    void transactionsEnded() { level = 0; }
    int transactionLevel() const { return level; }

    QString error;
    QString statementText;
    qint64 changed = -1;

private:
    int level = 0;
};

// An engine as the data layer knows it before anything is open: which sources it opens, how one
// is made, and the work on a database that needs no open connection.
struct DbEngineKind
{
    // Whether the engine opens the source; the first registered engine that does is used.
    bool (*opens)(const EngineSource &source);
    std::unique_ptr<DbEngine> (*make)();
    // Compacts a database no connection has open, replacing it only when the compacted copy is whole.
    DbCompactResult (*compact)(const QString &path, const QString &password,
                               const std::function<bool(qint64 done, qint64 total)> &progress);
    // The engine's name and version ("SQLite 3.40.1").
    QString (*version)();
    // Whether the engine can start on this system.
    bool (*starts)();
};

// The engine that opens the source.
const DbEngineKind &engineFor(const EngineSource &source);

// Who hears that a statement, or a connection being opened, waits for a server's answer: called
// every 50 ms or so of the wait with the milliseconds waited, where false stops the wait (and the
// statement fails), and once more with -1 when a wait it heard of ends. Empty is nobody: the wait
// goes on until the engine's timeout.
void setEngineWaitWatcher(std::function<bool(qint64 waited)> watcher);
bool engineWaitGoesOn(qint64 waited);
// Whether an engine is waiting for its server now; work the event loop runs meanwhile (a timer, a
// notification) must not use a connection then, which is in the middle of a statement.
bool engineWaiting();
// Told by an engine when a wait begins and ends.
void noteEngineWait(bool begins);
