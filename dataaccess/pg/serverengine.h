#pragma once
// The server's engine: a database of the data folder kept as a schema on the PostgreSQL server,
// Jet statements translated to the server's, results read whole or through a cursor a batch at a
// time, and workbooks written from and read into its tables. Private to the data layer; nothing
// outside the engines includes it.
#include "serverlink.h"

#include "dataaccess/dbengine.h"

#include <QHash>

struct WorkbookStatement;

class ServerEngine : public DbEngine
{
public:
    ~ServerEngine() override;

    bool open(const EngineSource &source) override;
    void close() override;
    bool isOpen() const override { return link != nullptr; }
    QString filePath() const override { return path; }

    bool run(const QString &text) override;
    bool runNative(const QString &sql, const QList<QVariant> &values = {}) override;
    std::unique_ptr<EngineCursor> openRows(const QString &text, bool streamed) override;
    std::unique_ptr<EngineCursor> openNativeRows(const QString &sql, const QList<QVariant> &values) override;
    bool insertRow(const QString &sql, const QList<QVariant> &values, const DbColumn &key, qint64 *made) override;
    QString rowKeyName(const DbColumn &key) const override;
    QList<JetColumn> tableColumns(const QString &table) override;
    bool keepDefinition(const QStringList &statements) override;
    bool rowVersion(const QString &table, qint64 id, std::optional<QString> *version) override;
    bool connectionCutOff() const override { return link && link->failedCutOff(); }

    // A Jet statement run with its values; null with the error set on failure. prefix goes in
    // front of the translated text ("DECLARE … CURSOR FOR ").
    PgResult query(const QString &text, const QString &prefix = {});
    // The program's own text with "?" marks, run with its values.
    PgResult queryNative(const QString &sql, const QList<QVariant> &values = {});
    // The session with the server; null while closed.
    ServerLink *server() const { return link.get(); }
    void setError(const QString &text) { error = text; }

protected:
    QString snapshotStatement() const override { return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

private:
    bool runWorkbookStatement(const QString &text);
    // The query's result written to the workbook as it is read.
    bool exportServerResult(const WorkbookStatement &w);
    // The worksheet put in a temporary table on the server for the statement to read.
    bool importToServer(const WorkbookStatement &w);
    void forgetLayout();
    // After a statement: its failure's reason, or how many rows it changed.
    void noteResult(const PgResult &result);

    std::unique_ptr<ServerLink> link;
    QString path;
    QHash<QString, QList<JetColumn>> columnsByTable;
    JetShapes shapes;
};

// A query on the server read through a cursor, a batch of rows at a time, so a pass over any
// number of rows holds one batch. Other statements may run between batches. The cursor lives in
// the connection's transaction, or in one of its own, read-only, when there is none.
class ServerCursor
{
public:
    static constexpr int batchRows = 2000;
    explicit ServerCursor(ServerEngine &engine) : engine(engine) {}
    ~ServerCursor() { close(); }
    ServerCursor(const ServerCursor &) = delete;
    ServerCursor &operator=(const ServerCursor &) = delete;
    // A Jet statement; false with the engine's error set.
    bool open(const QString &text);
    // The next batch: fewer than batchRows rows at the end, none after it; null on failure.
    PgResult fetch();
    // Whether the last batch was the end of the rows.
    bool atEnd() const { return ended; }
    void close();

private:
    ServerEngine &engine;
    QString name;
    bool ownTransaction = false;
    bool ended = false;
};

// The rows of a whole result of the server.
std::unique_ptr<EngineCursor> serverRows(ServerEngine &engine, PgResult result);
// The rows of a cursor on the server, fetched a batch at a time.
std::unique_ptr<EngineCursor> serverBatches(ServerEngine &engine, std::unique_ptr<ServerCursor> cursor);
