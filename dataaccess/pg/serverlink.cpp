#include "serverlink.h"

#include "common/datetext.h"
#include "common/log.h"

#include "dataaccess/dbengine.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QSet>

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Type numbers of the server's catalogue (pg_type.h is not part of the client headers).
constexpr Oid boolOid = 16, byteaOid = 17, int8Oid = 20, int2Oid = 21, int4Oid = 23, textOid = 25, float4Oid = 700,
              float8Oid = 701, varcharOid = 1043, dateOid = 1082, timestampOid = 1114, timestamptzOid = 1184,
              numericOid = 1700;

// The functions of the Jet dialect and the program's text ordering, kept in the schema "kelm"
// that every ledger's search path names after its own schema and before the server's catalogue,
// so now() and date() are the program's: they read the program's clock, which each statement
// that calls them hands over as the setting kelm.now.
const char *const setupScript = R"sql(
CREATE SCHEMA IF NOT EXISTS kelm;
CREATE COLLATION IF NOT EXISTS kelm.chinese
    (provider = icu, locale = 'zh-u-kr-zzzz-ks-level2-ka-noignore-kk-true', deterministic = false);
CREATE OR REPLACE FUNCTION kelm.year(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT extract(year FROM $1)::integer';
CREATE OR REPLACE FUNCTION kelm.month(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT extract(month FROM $1)::integer';
CREATE OR REPLACE FUNCTION kelm.day(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT extract(day FROM $1)::integer';
CREATE OR REPLACE FUNCTION kelm.hour(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT extract(hour FROM $1)::integer';
CREATE OR REPLACE FUNCTION kelm.minute(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT extract(minute FROM $1)::integer';
CREATE OR REPLACE FUNCTION kelm.second(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT extract(second FROM $1)::integer';
CREATE OR REPLACE FUNCTION kelm.weekday(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT extract(dow FROM $1)::integer + 1';
CREATE OR REPLACE FUNCTION kelm.now() RETURNS timestamp LANGUAGE sql STABLE
    AS $f$SELECT coalesce(nullif(current_setting('kelm.now', true), ''),
                          to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'))::timestamp(0)$f$;
CREATE OR REPLACE FUNCTION kelm.date() RETURNS timestamp LANGUAGE sql STABLE
    AS 'SELECT date_trunc(''day'', kelm.now())';
CREATE OR REPLACE FUNCTION kelm.jetdate(text) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT $1::timestamp(0)';
CREATE OR REPLACE FUNCTION kelm.jetdate(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT $1::timestamp(0)';
CREATE OR REPLACE FUNCTION kelm.jetdate(numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT
    AS $f$SELECT (timestamp '1899-12-30' + $1 * interval '1 day')::timestamp(0)$f$;
CREATE OR REPLACE FUNCTION kelm.dateadd(text, numeric, timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE
    AS $f$SELECT (CASE lower($1)
        WHEN 'yyyy' THEN $3 + make_interval(years => trunc($2)::integer)
        WHEN 'q' THEN $3 + make_interval(months => 3 * trunc($2)::integer)
        WHEN 'm' THEN $3 + make_interval(months => trunc($2)::integer)
        WHEN 'd' THEN $3 + make_interval(days => trunc($2)::integer)
        WHEN 'y' THEN $3 + make_interval(days => trunc($2)::integer)
        WHEN 'w' THEN $3 + make_interval(days => trunc($2)::integer)
        WHEN 'ww' THEN $3 + make_interval(weeks => trunc($2)::integer)
        WHEN 'h' THEN $3 + make_interval(hours => trunc($2)::integer)
        WHEN 'n' THEN $3 + make_interval(mins => trunc($2)::integer)
        WHEN 's' THEN $3 + make_interval(secs => trunc($2))
    END)::timestamp(0)$f$;
-- A serial day number or a date text reads as jetdate() reads it.
CREATE OR REPLACE FUNCTION kelm.year(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.year(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.year(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.year(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.month(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.month(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.month(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.month(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.day(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.day(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.day(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.day(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.hour(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.hour(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.hour(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.hour(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.minute(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.minute(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.minute(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.minute(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.second(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.second(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.second(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.second(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.weekday(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.weekday(kelm.jetdate($1))';
CREATE OR REPLACE FUNCTION kelm.weekday(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS 'SELECT kelm.weekday(kelm.jetdate($1))';
-- Declared text lengths count UTF-16 units, as Jet counts them: a character beyond the Basic
-- Multilingual Plane counts two.
CREATE OR REPLACE FUNCTION kelm.jetlength(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS $f$SELECT char_length($1) + char_length(regexp_replace($1 COLLATE "C", '[^\U00010000-\U0010FFFF]', '', 'g'))$f$;
-- Jet's InStr: where a text first holds another, in characters from 1, or 0. The program's
-- ordering finds no part of a text, so the bytes are searched.
CREATE OR REPLACE FUNCTION kelm.instr(text, text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
    AS $f$SELECT CASE WHEN p = 0 THEN 0
                      ELSE char_length(convert_from(substring(convert_to($1, 'UTF8') FROM 1 FOR p - 1), 'UTF8')) + 1 END
           FROM (SELECT position(convert_to($2, 'UTF8') IN convert_to($1, 'UTF8')) AS p) AS found$f$;
CREATE TABLE IF NOT EXISTS kelm.files (
    household text NOT NULL, name text NOT NULL, schema text NOT NULL UNIQUE, PRIMARY KEY (household, name));
ALTER TABLE kelm.files ADD COLUMN IF NOT EXISTS definition text[];
-- Every change of a database's tables moves its change sequence and tells the computers that
-- listen; a computer that was away compares the sequence when it is back.
CREATE OR REPLACE FUNCTION kelm.changed() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
    PERFORM nextval(format('%I.kelm_change', TG_TABLE_SCHEMA)::regclass);
    PERFORM pg_notify('kelm_change', TG_TABLE_SCHEMA);
    RETURN NULL;
END $f$;
-- Every table of the current database moves the change sequence: those a newer program adds to
-- a database made before it too, once they are there.
CREATE OR REPLACE FUNCTION kelm.watch() RETURNS void LANGUAGE plpgsql AS $f$
DECLARE
    t text;
BEGIN
    IF to_regclass(format('%I.kelm_change', current_schema())) IS NULL THEN
        RETURN;
    END IF;
    FOR t IN SELECT c.relname FROM pg_class AS c
             WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r'
               AND NOT EXISTS (SELECT FROM pg_trigger AS g WHERE g.tgrelid = c.oid AND g.tgname = 'kelm_changed') LOOP
        EXECUTE format('CREATE TRIGGER kelm_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1$I'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION kelm.changed()', t);
    END LOOP;
END $f$;
-- Made ready once per database, when it is first opened: the change sequence with a trigger on
-- each table, and the lookup lists unique, their copies made by two computers at once removed.
CREATE OR REPLACE FUNCTION kelm.prepare() RETURNS void LANGUAGE plpgsql AS $f$
BEGIN
    PERFORM pg_advisory_xact_lock(4990029);
    IF to_regclass(format('%I.kelm_change', current_schema())) IS NOT NULL THEN
        PERFORM kelm.watch();
        RETURN;
    END IF;
    EXECUTE 'CREATE SEQUENCE IF NOT EXISTS kelm_change';
    PERFORM kelm.watch();
    IF to_regclass('xmlxsj') IS NOT NULL THEN
        DELETE FROM xmlxsj AS a USING xmlxsj AS b WHERE a.xmlx = b.xmlx AND a.id > b.id;
        CREATE UNIQUE INDEX IF NOT EXISTS kelm_unique_xmlxsj ON xmlxsj (xmlx);
    END IF;
    IF to_regclass('xmmcsj') IS NOT NULL THEN
        DELETE FROM xmmcsj AS a USING xmmcsj AS b WHERE a.xmmc = b.xmmc AND a.xmlx = b.xmlx AND a.id > b.id;
        CREATE UNIQUE INDEX IF NOT EXISTS kelm_unique_xmmcsj ON xmmcsj (xmlx, xmmc);
    END IF;
    IF to_regclass('rysj') IS NOT NULL THEN
        DELETE FROM rysj AS a USING rysj AS b WHERE a.ry = b.ry AND a.id > b.id;
        CREATE UNIQUE INDEX IF NOT EXISTS kelm_unique_rysj ON rysj (ry);
    END IF;
END $f$;
)sql";

// Bumped when the script above changes, so servers set up by an older program are set up again.
const char *const setupMark = "kelm.setup_8";

QString jetDeclared(Oid type, int modifier)
{
    switch (type) {
    case timestampOid:
    case timestamptzOid:
    case dateOid:
        return QStringLiteral("DATETIME");
    case numericOid:
    case float4Oid:
    case float8Oid:
        return QStringLiteral("DOUBLE");
    case int2Oid:
    case int4Oid:
    case int8Oid:
        return QStringLiteral("INTEGER");
    case boolOid:
        return QStringLiteral("BOOLEAN");
    case varcharOid:
        return modifier > 4 ? QStringLiteral("TEXT(%1)").arg(modifier - 4) : QStringLiteral("TEXT");
    case textOid:
        return QStringLiteral("LONGTEXT");
    case byteaOid:
        return QStringLiteral("BLOB");
    default:
        return {};
    }
}

QString errorText(const PGconn *conn, const PGresult *result)
{
    const char *message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    const QString text = QString::fromUtf8(message).trimmed();
    return text.isEmpty() && conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : text;
}

// A statement that may be sent again when the session was cut off before it answered: it reads,
// or opens a transaction, so running it twice changes nothing.
bool repeatable(const QString &sql)
{
    const QString text = sql.trimmed();
    if (text.contains(u';') && text.indexOf(u';') < text.size() - 1)
        return false;
    for (const char *word : {"SELECT", "SET", "SHOW", "BEGIN"}) {
        const QLatin1String w(word);
        if (text.startsWith(w, Qt::CaseInsensitive) && (text.size() == w.size() || !text[w.size()].isLetterOrNumber()))
            return true;
    }
    return false;
}

bool isWord(const QString &sql, const char *word)
{
    return sql.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0
        || sql.trimmed().compare(QLatin1String(word) + u';', Qt::CaseInsensitive) == 0;
}

const char *const cutOff = "the connection to the database server was cut off";

// A wait for the server, told to whoever watches waits once it has lasted 50 ms, and its end;
// a quiet link's waits are told to nobody.
class WaitWatch
{
public:
    explicit WaitWatch(bool quiet) : quiet(quiet)
    {
        timer.start();
        if (!quiet)
            noteEngineWait(true);
    }
    ~WaitWatch()
    {
        if (quiet)
            return;
        noteEngineWait(false);
        if (heard)
            engineWaitGoesOn(-1);
    }
    qint64 elapsed() const { return timer.elapsed(); }
    bool goesOn()
    {
        const qint64 ms = timer.elapsed();
        if (ms < 50 || quiet)
            return true;
        heard = true;
        return engineWaitGoesOn(ms);
    }

private:
    QElapsedTimer timer;
    const bool quiet;
    bool heard = false;
};

// The sessions this program has open on the server, by their server process: what they notify is
// this program's own doing.
QSet<int> &ownSessions()
{
    // Never destroyed: links that are statics themselves end after it at exit.
    static auto *sessions = new QSet<int>;
    return *sessions;
}

void finish(PGconn *conn)
{
    if (!conn)
        return;
    ownSessions().remove(PQbackendPID(conn));
    PQfinish(conn);
}

} // namespace

void ServerLink::keepError(const pg_result *result)
{
    // Without a session or a result the wait was given up on, and lastError says so already.
    if (conn || result)
        lastError = errorText(conn, result);
}

int ServerLink::socket() const
{
    return conn ? PQsocket(conn) : -1;
}

bool ServerLink::takeNotifications(QStringList *payloads)
{
    if (!conn || lost || !PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
        lost = lost || conn;
        return false;
    }
    while (PGnotify *n = PQnotifies(conn)) {
        if (!ownSessions().contains(n->be_pid))
            payloads->append(QString::fromUtf8(n->extra));
        PQfreemem(n);
    }
    return true;
}

PGresult *ServerLink::exec(const char *sql)
{
    return conn && PQsendQuery(conn, sql) ? awaitResult() : nullptr;
}

PGresult *ServerLink::awaitResult()
{
    // The answer is awaited a slice at a time, so whoever watches the wait hears of it (and may
    // stop it), and a server that stays silent past the timeout is given up on: its session is
    // dropped, which ends whatever it was doing there, and the next statement opens a new one.
    WaitWatch watch(quiet);
    const int socket = PQsocket(conn);
    while (PQisBusy(conn)) {
        pollfd wait{socket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, 50);
        if (ready > 0 && !PQconsumeInput(conn))
            break; // the connection broke; the result says so
        const qint64 ms = watch.elapsed();
        const bool timedOut = timeoutMs > 0 && ms >= timeoutMs;
        if (ready < 0 && errno != EINTR)
            break;
        if (timedOut || !watch.goesOn()) {
            lastError = timedOut ? QStringLiteral("the database server did not answer within %1 s").arg(timeoutMs / 1000.0)
                                 : QStringLiteral("the wait for the database server was stopped");
            finish(conn);
            conn = nullptr;
            lost = true;
            dropped = true;
            return nullptr;
        }
    }
    // One statement, one result; of several (a script), the first failure or else the last.
    PGresult *kept = nullptr;
    while (PGresult *next = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(kept);
        if (kept && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            PQclear(next);
            continue;
        }
        PQclear(kept);
        kept = next;
    }
    return kept;
}

void PgResultDeleter::operator()(pg_result *result) const
{
    PQclear(result);
}

QByteArray storedDateForm(const char *value, int length)
{
    // "YYYY-MM-DD hh:mm:ss": midnight is the day alone, as the files store it.
    if (length == 19 && std::memcmp(value + 10, " 00:00:00", 9) == 0)
        return QByteArray(value, 10);
    return QByteArray(value, length);
}

ServerLink::~ServerLink()
{
    close();
}

QString ServerLink::defaultConnectionOptions()
{
    return QStringLiteral("-c DateStyle=ISO,YMD -c IntervalStyle=postgres -c client_min_messages=warning");
}

bool ServerLink::connect(const QString &connection)
{
    close();
    connectionText = connection;
    if (!openSession())
        return false;
    // Closed on a failure, the reason kept.
    const auto giveUp = [this] {
        const QString error = lastError;
        close();
        lastError = error;
        return false;
    };
    // Set up once per database; the lock keeps two computers starting at once from racing.
    PgResult done = run(QStringLiteral("SELECT 1 FROM pg_description WHERE description = $1"), {QString::fromLatin1(setupMark)});
    if (!done)
        return giveUp();
    if (PQntuples(done.get()) == 0) {
        const QString script = QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(4990028); ") + QString::fromUtf8(setupScript)
            + QStringLiteral("COMMENT ON SCHEMA kelm IS '%1'; COMMIT;").arg(QString::fromLatin1(setupMark));
        if (!runScript(script))
            return giveUp();
    }
    return sessionScript.isEmpty() || runScript(sessionScript) || giveUp();
}

bool ServerLink::openSession()
{
    const QByteArray info = connectionText.toUtf8();
    const QByteArray options = defaultConnectionOptions().toUtf8();
    const char *keys[] = {"dbname", "options", "client_encoding", nullptr};
    const char *values[] = {info.constData(), options.constData(), "UTF8", nullptr};
    // libpq's reason for an unreadable text quotes the text, and a refusal might name what it was
    // given: the reason goes to the log, the server's password must not.
    char *unreadable = nullptr;
    PQconninfoOption *given = PQconninfoParse(info.constData(), &unreadable);
    if (!given) {
        PQfreemem(unreadable);
        lastError = QStringLiteral("the connection text cannot be read");
        return false;
    }
    QString password;
    for (PQconninfoOption *o = given; o->keyword; ++o)
        if (o->val && *o->val && std::strcmp(o->keyword, "password") == 0)
            password = QString::fromUtf8(o->val);
    PQconninfoFree(given);
    // The connection text may name options of its own; expand_dbname reads it as the first value.
    // The connection is made a step at a time, so whoever watches waits hears of it, and a server
    // that does not answer is given up on soon: the person is waiting.
    conn = PQconnectStartParams(keys, values, 1);
    PostgresPollingStatusType state = conn && PQstatus(conn) != CONNECTION_BAD ? PGRES_POLLING_WRITING : PGRES_POLLING_FAILED;
    WaitWatch watch(quiet);
    QString gaveUp;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd wait{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&wait, 1, 50);
        if (ready != 0) {
            state = PQconnectPoll(conn);
            continue;
        }
        if (watch.elapsed() >= connectMs)
            gaveUp = QStringLiteral("the database server did not answer within %1 s").arg(connectMs / 1000.0);
        else if (!watch.goesOn())
            gaveUp = QStringLiteral("the wait for the database server was stopped");
        if (!gaveUp.isEmpty())
            break;
    }
    if (!conn || state != PGRES_POLLING_OK || PQstatus(conn) != CONNECTION_OK) {
        lastError = gaveUp.isEmpty() ? errorText(conn, nullptr) : gaveUp;
        if (!password.isEmpty())
            lastError.replace(password, QStringLiteral("***"));
        finish(conn);
        conn = nullptr;
        return false;
    }
    ownSessions().insert(PQbackendPID(conn));
    // What the server says beside its answers (a notice, its shutting down) goes to the log, not
    // to the terminal.
    PQsetNoticeProcessor(
        conn, [](void *, const char *message) { qCInfo(logData).noquote() << "database server says:" << QString::fromUtf8(message).trimmed(); },
        nullptr);
    return true;
}

void ServerLink::dropSession()
{
    finish(conn);
    conn = nullptr;
    prepared.clear();
    tables.clear();
}

void ServerLink::close()
{
    dropSession();
    lost = false;
    transactionLost = false;
}

bool ServerLink::isOpen() const
{
    return conn != nullptr && !lost && PQstatus(conn) == CONNECTION_OK;
}

bool ServerLink::setSessionScript(const QString &sql)
{
    sessionScript = sql;
    return !conn || runScript(sql);
}

bool ServerLink::noteLoss(bool inTransaction)
{
    if (!lost && (!conn || PQstatus(conn) != CONNECTION_BAD))
        return false;
    lost = true;
    transactionLost = transactionLost || inTransaction;
    return true;
}

bool ServerLink::reconnect()
{
    dropSession();
    if (!openSession()) {
        lastError = QString::fromLatin1(cutOff) + QStringLiteral(": ") + lastError;
        return false;
    }
    lost = false;
    if (!sessionScript.isEmpty() && !runScript(sessionScript)) {
        lost = true;
        return false;
    }
    return true;
}

bool ServerLink::inTransaction() const
{
    return conn && PQtransactionStatus(conn) != PQTRANS_IDLE;
}

bool ServerLink::guarded(const QString &sql, const std::function<bool()> &once)
{
    if (!conn && !lost) {
        lastError = QStringLiteral("the connection is closed");
        return false;
    }
    const bool ending = isWord(sql, "ROLLBACK");
    if (!ending)
        cutOffFailure = false;
    if (transactionLost) {
        // The transaction went with the session: its ROLLBACK is all that is left to say, and
        // succeeds (so do the steps back to its savepoints); everything else fails, its COMMIT too.
        const bool stepBack = ending || sql.trimmed().startsWith(QLatin1String("ROLLBACK TO"), Qt::CaseInsensitive)
            || sql.trimmed().startsWith(QLatin1String("RELEASE"), Qt::CaseInsensitive);
        transactionLost = !ending;
        lastError = QString::fromLatin1(cutOff) + QStringLiteral("; nothing of the transaction was kept");
        cutOffFailure = cutOffFailure || !stepBack;
        return stepBack;
    }
    if (lost && !reconnect()) {
        cutOffFailure = true;
        return false;
    }
    dropped = false;
    const bool idle = PQtransactionStatus(conn) == PQTRANS_IDLE;
    for (int attempt = 0;; ++attempt) {
        if (once())
            return true;
        if (!noteLoss(!idle))
            return false;
        cutOffFailure = true;
        lastError = QString::fromLatin1(cutOff) + QStringLiteral(": ") + lastError;
        // A statement the server left unanswered is not sent again: the person has waited once.
        if (attempt > 0 || !idle || dropped || !repeatable(sql) || !reconnect())
            return false;
    }
}

bool ServerLink::runScript(const QString &sql)
{
    return guarded(sql, [&] {
        PGresult *result = exec(sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            keepError(result);
            if (PQtransactionStatus(conn) == PQTRANS_INERROR)
                PQclear(exec("ROLLBACK"));
        }
        PQclear(result);
        return ok;
    });
}

PgResult ServerLink::run(const QString &sql, const QList<QVariant> &values)
{
    PgResult result;
    if (!guarded(sql, [&] {
            result = runOnce(sql, values);
            return result != nullptr;
        }))
        return {};
    // A transaction cut off is ended by its ROLLBACK without the server.
    return result ? std::move(result) : PgResult(PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK));
}

PgResult ServerLink::runOnce(const QString &sql, const QList<QVariant> &values)
{
    static const QStringList control = {QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
                                        QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
    const bool transactionControl = std::any_of(control.begin(), control.end(), [&](const QString &word) {
        return sql.startsWith(word, Qt::CaseInsensitive);
    });
    if (PQtransactionStatus(conn) != PQTRANS_INTRANS || transactionControl)
        return execute(sql, values);
    // Inside a transaction a refused statement undoes itself only.
    PQclear(exec("SAVEPOINT kelm_statement"));
    PgResult result = execute(sql, values);
    if (result)
        PQclear(exec("RELEASE SAVEPOINT kelm_statement"));
    else if (PQtransactionStatus(conn) == PQTRANS_INERROR)
        PQclear(exec("ROLLBACK TO SAVEPOINT kelm_statement; RELEASE SAVEPOINT kelm_statement"));
    return result;
}

PgResult ServerLink::execute(const QString &sql, const QList<QVariant> &values)
{
    const int n = int(values.size());
    std::vector<QByteArray> texts;
    texts.resize(size_t(n));
    std::vector<const char *> pointers(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0);
    std::vector<int> formats(size_t(n), 0);
    std::vector<Oid> types(size_t(n), 0);
    if (sql.contains(QChar(u'\0'))) {
        lastError = QStringLiteral("a text holds a NUL character, which the server cannot keep");
        return {};
    }
    QString key = sql;
    key += QChar(u'\x01');
    for (int i = 0; i < n; ++i) {
        const QVariant &v = values[i];
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
            texts[size_t(i)] = QByteArray::number(v.toLongLong());
            types[size_t(i)] = int8Oid;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // The shortest text that reads back as the same number: 0.1 stays 0.1 in a numeric column.
            texts[size_t(i)] = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            types[size_t(i)] = numericOid;
            break;
        case QMetaType::QByteArray:
            texts[size_t(i)] = v.toByteArray();
            types[size_t(i)] = byteaOid;
            formats[size_t(i)] = 1;
            break;
        case QMetaType::QDateTime:
            texts[size_t(i)] = canonicalDateText(v.toDateTime()).toUtf8();
            break;
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            break;
        default:
            if (!v.isNull()) {
                const QString text = v.toString();
                // The server keeps no NUL in a text, and libpq would end the value at it: refused,
                // rather than saved cut short.
                if (text.contains(QChar(u'\0'))) {
                    lastError = QStringLiteral("a text holds a NUL character, which the server cannot keep");
                    return {};
                }
                texts[size_t(i)] = text.toUtf8();
            }
        }
        if (v.isValid() && !v.isNull() && v.typeId() != QMetaType::Nullptr) {
            pointers[size_t(i)] = texts[size_t(i)].isNull() ? "" : texts[size_t(i)].constData();
            lengths[size_t(i)] = int(texts[size_t(i)].size());
        }
        key += QChar(u'0' + int(types[size_t(i)] % 64));
    }
    auto name = prepared.constFind(key);
    if (name == prepared.constEnd()) {
        if (prepared.size() >= 256) {
            PQclear(exec("DEALLOCATE ALL"));
            prepared.clear();
        }
        const QByteArray statementName = "kelm_" + QByteArray::number(++statementCount);
        PGresult *made = conn && PQsendPrepare(conn, statementName.constData(), sql.toUtf8().constData(), n, types.data()) ? awaitResult() : nullptr;
        const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
        if (!ok)
            keepError(made);
        PQclear(made);
        if (!ok)
            return {};
        name = prepared.insert(key, statementName);
    }
    PGresult *result = conn && PQsendQueryPrepared(conn, name->constData(), n, pointers.data(), lengths.data(), formats.data(), 0) ? awaitResult() : nullptr;
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        keepError(result);
        PQclear(result);
        return {};
    }
    return PgResult(result);
}

const PgTable *ServerLink::table(unsigned tableOid)
{
    if (tableOid == InvalidOid)
        return nullptr;
    auto found = tables.constFind(tableOid);
    if (found != tables.constEnd())
        return &*found;
    PgResult r = execute(QStringLiteral("SELECT c.relname, a.attnum, a.attname, a.attidentity <> '', a.atttypid, a.atttypmod "
                                        "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                                        "WHERE c.oid = $1 AND a.attnum > 0 ORDER BY a.attnum"),
                         {qint64(tableOid)});
    if (!r || PQntuples(r.get()) == 0)
        return nullptr;
    PgTable t;
    t.name = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const int number = QByteArray(PQgetvalue(r.get(), row, 1)).toInt();
        while (t.columns.size() < number)
            t.columns.append(PgTableColumn());
        PgTableColumn &c = t.columns[number - 1];
        c.name = QString::fromUtf8(PQgetvalue(r.get(), row, 2));
        c.isKey = PQgetvalue(r.get(), row, 3)[0] == 't';
        c.declared = jetDeclared(Oid(QByteArray(PQgetvalue(r.get(), row, 4)).toUInt()), QByteArray(PQgetvalue(r.get(), row, 5)).toInt());
    }
    return &*tables.insert(tableOid, t);
}

QList<std::pair<QString, bool>> ServerLink::tableColumns(const QString &name)
{
    QList<std::pair<QString, bool>> columns;
    PgResult r = execute(QStringLiteral("SELECT a.attname, a.atttypid IN (1082, 1114, 1184) FROM pg_attribute a "
                                        "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
                                        "ORDER BY a.attnum"),
                         {u'"' + QString(name).toLower().replace(u'"', QStringLiteral("\"\"")) + u'"'});
    if (!r)
        return columns;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        columns.append(std::make_pair(QString::fromUtf8(PQgetvalue(r.get(), row, 0)), PQgetvalue(r.get(), row, 1)[0] == 't'));
    return columns;
}

void ServerLink::layoutChanged()
{
    tables.clear();
    // A prepared "select *" would keep the old columns.
    if (conn && !prepared.isEmpty()) {
        PQclear(exec("DEALLOCATE ALL"));
        prepared.clear();
    }
}

QString pgDeclaredType(unsigned type, int modifier)
{
    return jetDeclared(type, modifier);
}
