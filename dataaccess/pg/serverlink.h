#pragma once
// One session with the PostgreSQL server through libpq: statements with their values, prepared
// once per text, and what the catalogue says of a result's columns. The connection of a ledger
// on the server holds one of these where a ledger file holds its SQLite handle.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;

struct PgResultDeleter
{
    void operator()(pg_result *result) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultDeleter>;

// A table column as the catalogue gives it.
struct PgTableColumn
{
    QString name;
    QString declared; // the Jet-like type name the recordset reports ("TEXT(50)", "DATETIME", …)
    bool isKey = false; // the table's counter
};
struct PgTable
{
    QString name;
    QList<PgTableColumn> columns; // by position from 1, as libpq numbers them
};

class ServerLink
{
public:
    ServerLink() = default;
    ~ServerLink();
    ServerLink(const ServerLink &) = delete;
    ServerLink &operator=(const ServerLink &) = delete;

    // Connects with a libpq connection text and sets up the program's functions and ordering
    // on the server when they are missing; false with error() set when the server refuses.
    bool connect(const QString &connection);
    void close();
    // Open, and not known to be cut off.
    bool isOpen() const;
    // Text run again on every new session of this link (its search path, say): after connect()
    // and after each reconnection.
    bool setSessionScript(const QString &sql);
    // Whether the last failure was the connection being cut off (a server restarted, a network
    // lost). A statement outside a transaction that only reads is then tried once more on a new
    // session; anything else fails, and the link opens a new session at the next statement. A
    // transaction that was cut off is gone on the server: every statement of it fails until it is
    // ended, and its COMMIT fails too, so nothing of it is kept half.
    bool connectionLost() const { return lost; }
    // Whether the last statement but a ROLLBACK failed for the session being cut off.
    bool failedCutOff() const { return cutOffFailure; }
    // How long a statement may wait for the server's answer before it is given up on; 0 waits on.
    void setTimeout(int seconds) { timeoutMs = qint64(seconds) * 1000; }
    // A link that works in the background: its waits are short (a statement 1 s, a connection
    // 0.3 s) and shown to nobody, as nobody waits for them.
    void setQuiet()
    {
        quiet = true;
        timeoutMs = 1000;
        connectMs = 300;
    }
    // Runs a statement with "$n" marks and their values; null with error() set on failure. A
    // failure inside a transaction leaves the transaction as it was before the statement, as
    // SQLite and Jet do, not aborted as the server leaves it.
    PgResult run(const QString &sql, const QList<QVariant> &values = {});
    // Runs text as it stands, without values (several statements allowed).
    bool runScript(const QString &sql);
    QString error() const { return lastError; }
    bool inTransaction() const;
    const PgTable *table(unsigned tableOid);
    // The columns of a table on the search path, in order, with whether each holds dates.
    QList<std::pair<QString, bool>> tableColumns(const QString &table);
    // Forgets what was read of the tables' layout and the prepared statements.
    void layoutChanged();
    // The session's socket, to wait on for notifications; -1 without a session.
    int socket() const;
    // Reads what the server sent, and gives the payloads of the notifications that sessions of
    // other programs (not of this one) sent; false when the session turned out to be gone.
    bool takeNotifications(QStringList *payloads);

    static QString defaultConnectionOptions();

private:
    // Runs a statement through once(), as connectionLost() tells.
    bool guarded(const QString &sql, const std::function<bool()> &once);
    PgResult runOnce(const QString &sql, const QList<QVariant> &values);
    bool openSession();
    // Sends and awaits: null when the server failed to answer in time, or the wait was stopped.
    pg_result *exec(const char *sql);
    pg_result *awaitResult();
    // The failure's reason from the session or the result, unless the wait was given up on.
    void keepError(const pg_result *result);
    PgResult execute(const QString &sql, const QList<QVariant> &values);
    // After a failure: whether the session is gone, noted for the transaction it cut off.
    bool noteLoss(bool inTransaction);
    // A new session with the same text, set up as the last one was.
    bool reconnect();
    // Ends the session, and forgets what was prepared and read on it.
    void dropSession();
    pg_conn *conn = nullptr;
    QString connectionText;
    QString sessionScript;
    bool lost = false;
    bool dropped = false;
    bool transactionLost = false;
    bool cutOffFailure = false;
    qint64 timeoutMs = 30000;
    qint64 connectMs = 4000; // how long the opening of a session may wait for the server
    bool quiet = false;
    QString lastError;
    QHash<QString, QByteArray> prepared; // text and value types → statement name
    QHash<unsigned, PgTable> tables;
    quint64 statementCount = 0;
};

// The text a result's value gives, as the program reads it: timestamps in the stored form of the
// ledger files ("YYYY-MM-DD", with " hh:mm:ss" when there is a time of day).
QByteArray storedDateForm(const char *value, int length);
// The Jet-like type name of a result column of the given server type.
QString pgDeclaredType(unsigned type, int modifier);
