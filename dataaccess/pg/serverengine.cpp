#include "serverengine.h"

#include "serverstore.h"

#include "dataaccess/connectionobject.h"
#include "dataaccess/sheets/numberformats.h"
#include "dataaccess/sheets/sheetfile.h"
#include "dataaccess/sqlite/databasefile.h"
#include "dataaccess/workbooktables.h"

#include "common/clock.h"
#include "common/datetext.h"

#include <libpq-fe.h>

ServerEngine::~ServerEngine()
{
    ServerEngine::close();
}

bool ServerEngine::open(const EngineSource &source)
{
    if (isOpen()) {
        error = QStringLiteral("the connection is open already");
        return false;
    }
    const QString &filePath = source.dataSource;
    const QString schema = serverSchemaOf(filePath);
    if (!serverDatabaseExists(filePath)) {
        error = QStringLiteral("could not find file '%1'").arg(filePath);
        return false;
    }
    // The server's own credentials guard the data; the database password stays the program's
    // check that the right kind of database is opened, as with the files.
    if (source.password != databasePassword) {
        error = QStringLiteral("not a valid password");
        return false;
    }
    auto session = std::make_unique<ServerLink>();
    session->setTimeout(source.commandTimeout);
    if (!session->connect(serverConnectionText())
        || !session->setSessionScript(QStringLiteral("SET search_path = \"%1\", kelm, pg_catalog; ").arg(schema)
                                      + householdSessionScript())
        || !session->runScript(QStringLiteral("SELECT kelm.prepare()"))) {
        error = session->error();
        return false;
    }
    link = std::move(session);
    path = filePath;
    return true;
}

void ServerEngine::close()
{
    if (!link)
        return;
    link.reset();
    forgetLayout();
    transactionsEnded();
    path.clear();
}

void ServerEngine::forgetLayout()
{
    columnsByTable.clear();
    shapes.clear();
}

void ServerEngine::noteResult(const PgResult &result)
{
    if (!result)
        error = link->error();
    else if (PQresultStatus(result.get()) == PGRES_COMMAND_OK && PQcmdTuples(result.get())[0] != '\0')
        changed = std::atoll(PQcmdTuples(result.get()));
}

PgResult ServerEngine::query(const QString &text, const QString &prefix)
{
    statementText = text;
    if (!link) {
        error = QStringLiteral("the connection is closed");
        return {};
    }
    JetStatement jet = translateJet(
        text, [this](const QString &table) { return tableColumns(table); }, &shapes, JetTarget::Postgres);
    if (!jet.error.isEmpty() || !jet.excelTarget.isEmpty()) {
        error = jet.error.isEmpty() ? QStringLiteral("the statement names a workbook") : jet.error;
        return {};
    }
    const bool layout = jet.kind == JetStatementKind::Create || jet.kind == JetStatementKind::Drop
        || jet.kind == JetStatementKind::Alter;
    // now() and date() read the program's clock, handed over with the statement that asks.
    if (jet.sql.contains(QLatin1String("now("), Qt::CaseInsensitive) || jet.sql.contains(QLatin1String("date("), Qt::CaseInsensitive))
        link->run(QStringLiteral("SELECT set_config('kelm.now', $1, false)"),
                    {Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    PgResult result = link->run(prefix + jet.sql, jet.values);
    noteResult(result);
    if (layout) {
        forgetLayout();
        link->layoutChanged();
    }
    return result;
}

PgResult ServerEngine::queryNative(const QString &sql, const QList<QVariant> &values)
{
    if (!link) {
        error = QStringLiteral("the connection is closed");
        return {};
    }
    // The server takes every write at once; two computers saving wait for each other's rows only.
    PgResult result = link->run(sql == QLatin1String("BEGIN IMMEDIATE") ? QStringLiteral("BEGIN") : numberedParameters(sql),
                                  values);
    noteResult(result);
    return result;
}

bool ServerEngine::exportServerResult(const WorkbookStatement &w)
{
    // The rows come through a cursor, a batch at a time, and go to the file as they come.
    ServerCursor cursor(*this);
    if (!cursor.open(w.statement))
        return false;
    PgResult result = cursor.fetch();
    if (!result)
        return false;
    PGresult *r = result.get();
    const int count = PQnfields(r);
    QList<XlsColumn> columns;
    for (int i = 0; i < count; ++i) {
        XlsColumn c;
        c.title = QString::fromUtf8(PQfname(r, i));
        c.type = sheetColumnType(pgDeclaredType(PQftype(r, i), PQfmod(r, i)));
        columns.append(c);
    }
    // The rows go to the file in its kind as for the files; a long .xls table goes on over more sheets.
    int total = PQntuples(r);
    int next = 0;
    qint64 written = 0;
    bool stopped = false;
    bool failed = false;
    const RowSource source = [&](QList<XlsValue> &values) {
        if (written % 500 == 0 && written && !SheetProgress::report(written)) {
            stopped = true;
            return RowPull::Stop;
        }
        if (next >= total && !cursor.atEnd()) {
            result = cursor.fetch();
            if (!result) {
                failed = true;
                return RowPull::Stop;
            }
            r = result.get();
            total = PQntuples(r);
            next = 0;
        }
        if (next >= total)
            return RowPull::End;
        const int row = next++;
        ++written;
        values.resize(count);
        for (int i = 0; i < count; ++i) {
            if (PQgetisnull(r, row, i)) {
                values[i] = XlsValue();
                continue;
            }
            const QByteArray text = columns[i].type == XlsColumnType::Date
                ? storedDateForm(PQgetvalue(r, row, i), PQgetlength(r, row, i))
                : QByteArray(PQgetvalue(r, row, i), PQgetlength(r, row, i));
            if (columns[i].type == XlsColumnType::Date) {
                // The serial is worked out from the day and time alone, as for the files.
                QDate day;
                QTime time;
                const bool ok = parseStoredDate(text.constData(), int(text.size()), &day, &time);
                values[i] = ok ? XlsValue::fromNumber(serialFromDate(day, time)) : XlsValue();
            } else if (columns[i].type == XlsColumnType::Number) {
                values[i] = XlsValue::fromNumber(PQftype(r, i) == 16 ? (text == "t" ? -1 : 0) : text.toDouble());
            } else {
                values[i] = XlsValue::fromText(QString::fromUtf8(text));
            }
        }
        return RowPull::Row;
    };
    QString error;
    const bool ok = writeSheetTable(w.path, w.sheet, columns, source, sheetEncoding(w), &error);
    if (stopped)
        error = stoppedWorkText();
    else if (!ok && !failed)
        error = error;
    return ok;
}

bool ServerEngine::importToServer(const WorkbookStatement &w)
{
    // The server's table needs each column's type before the first row goes in: a first reading
    // of the file finds the types, a second inserts the rows, so a file of any size and kind is
    // held a row at a time.
    QStringList titles;
    QList<XlsValue::Kind> kinds;
    QString error;
    bool stopped = false;
    qint64 moved = 0;
    const auto report = [&stopped, &moved] {
        stopped = ++moved % 500 == 0 && !SheetProgress::report(moved);
        return !stopped;
    };
    const auto takeTitles = [&](const QStringList &read) {
        titles = read;
        kinds = QList<XlsValue::Kind>(read.size(), XlsValue::Null);
        return true;
    };
    // Numbers, days, or else texts, as the cells say; a text that reads as a number goes into a
    // number column as that number, as the files take it.
    const auto takeKinds = [&](QList<XlsValue> &row) {
        for (qsizetype i = 0; i < kinds.size() && i < row.size(); ++i) {
            if (row[i].isNull())
                continue;
            XlsValue::Kind k = row[i].kind == XlsValue::Boolean ? XlsValue::Number : row[i].kind;
            if (k == XlsValue::Text) {
                bool number = false;
                row[i].text.trimmed().toDouble(&number);
                k = number ? XlsValue::Number : XlsValue::Text;
            }
            kinds[i] = kinds[i] == XlsValue::Null || kinds[i] == k ? k : XlsValue::Text;
        }
        return report();
    };
    if (!readSheetTable(w.path, w.sheet, takeTitles, takeKinds, &error)) {
        error = stopped ? stoppedWorkText() : error;
        return false;
    }
    if (titles.isEmpty()) {
        error = QStringLiteral("the worksheet %1 is empty").arg(w.sheet);
        return false;
    }
    // A column that goes straight into a column of the ledger takes that column's kind where its
    // cells leave it open: a text column takes any cell as text, and a column with no value at
    // all has the kind of the column it fills. So empty columns, and texts that read as numbers,
    // meet the statement as the files meet it.
    const InsertFeeds feeds = insertFeeds(w.statement);
    QHash<QString, QString> targetTypes;
    if (!feeds.table.isEmpty()) {
        if (PgResult types = queryNative(QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                                                        "WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped"),
                                         {feeds.table.toLower()})) {
            for (int r = 0; r < PQntuples(types.get()); ++r)
                targetTypes.insert(QString::fromUtf8(PQgetvalue(types.get(), r, 0)),
                                   QString::fromUtf8(PQgetvalue(types.get(), r, 1)));
        }
    }
    QStringList names;
    QStringList declared;
    QStringList marks;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        names.append(quotedIdentifier((titles[i].isEmpty() ? QStringLiteral("F%1").arg(i + 1) : titles[i]).toLower()));
        const QString target = targetTypes.value(feeds.columnOf.value(titles[i].toLower()).toLower());
        if (target.startsWith(QLatin1String("text")) || target.startsWith(QLatin1String("character")))
            kinds[i] = XlsValue::Text;
        else if (kinds[i] == XlsValue::Null && target.startsWith(QLatin1String("timestamp")))
            kinds[i] = XlsValue::Date;
        else if (kinds[i] == XlsValue::Null && !target.isEmpty())
            kinds[i] = XlsValue::Number;
        const XlsValue::Kind k = kinds[i];
        declared.append(names[i] + (k == XlsValue::Number ? QStringLiteral(" numeric")
                                    : k == XlsValue::Date ? QStringLiteral(" timestamp(0)")
                                                          : QStringLiteral(" text COLLATE kelm.chinese")));
        marks.append(u'$' + QString::number(i + 1));
    }
    const QString table = QStringLiteral("pg_temp.") + quotedIdentifier((w.sheet + u'$').toLower());
    // The statement inserts all of the worksheet's rows or none.
    const bool own = !link->inTransaction();
    if (!queryNative(own ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT workbook")))
        return false;
    bool ok = queryNative(QStringLiteral("DROP TABLE IF EXISTS ") + table) != nullptr
        && queryNative(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(table, declared.join(u','))) != nullptr;
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u','));
    const auto insertRow = [&](QList<XlsValue> &row) {
        QList<QVariant> values;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const XlsValue v = i < row.size() ? row[i] : XlsValue();
            switch (v.kind) {
            case XlsValue::Text:
                // A NUL means nothing in a text of the ledger: dropped, the rest of the cell kept.
                if (kinds[i] == XlsValue::Number)
                    values.append(v.text.trimmed().toDouble());
                else
                    values.append(QString(v.text).remove(QChar(u'\0')));
                break;
            case XlsValue::Number:
                values.append(kinds[i] == XlsValue::Text ? QVariant(QString::number(v.number, 'g', 17)) : QVariant(v.number));
                break;
            case XlsValue::Boolean:
                values.append(kinds[i] == XlsValue::Text ? QVariant(QString::number(v.number != 0 ? -1 : 0))
                                                         : QVariant(v.number != 0 ? -1.0 : 0.0));
                break;
            case XlsValue::Date:
                values.append(canonicalDateText(v.date));
                break;
            default:
                values.append(QVariant());
            }
        }
        ok = queryNative(insert, values) != nullptr;
        return ok && report();
    };
    if (ok && !readSheetTable(w.path, w.sheet, [](const QStringList &) { return true; }, insertRow, &error) && ok) {
        error = stopped ? stoppedWorkText() : error;
        ok = false;
    }
    forgetLayout();
    link->layoutChanged();
    ok = ok && query(w.statement) != nullptr;
    const QString failure = error;
    queryNative(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    if (own)
        queryNative(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    else if (ok)
        queryNative(QStringLiteral("RELEASE SAVEPOINT workbook"));
    else
        queryNative(QStringLiteral("ROLLBACK TO SAVEPOINT workbook"));
    forgetLayout();
    link->layoutChanged();
    error = failure;
    return ok;
}

bool ServerCursor::open(const QString &text)
{
    close();
    if (!engine.server()) {
        engine.setError(QStringLiteral("the connection is closed"));
        return false;
    }
    static quint64 opened = 0;
    name = QStringLiteral("kelm_rows_%1").arg(++opened);
    ownTransaction = !engine.server()->inTransaction();
    if (ownTransaction && !engine.queryNative(QStringLiteral("BEGIN READ ONLY"))) {
        ownTransaction = false;
        name.clear();
        return false;
    }
    ended = false;
    if (engine.query(text, QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(name)))
        return true;
    const QString error = engine.lastError();
    close();
    engine.setError(error);
    return false;
}

PgResult ServerCursor::fetch()
{
    if (name.isEmpty()) {
        engine.setError(QStringLiteral("the cursor is closed"));
        return {};
    }
    PgResult rows = engine.queryNative(QStringLiteral("FETCH %1 FROM %2").arg(batchRows).arg(name));
    ended = !rows || PQntuples(rows.get()) < batchRows;
    return rows;
}

void ServerCursor::close()
{
    if (name.isEmpty())
        return;
    const QString error = engine.lastError();
    if (engine.server()) {
        if (ownTransaction)
            engine.queryNative(QStringLiteral("ROLLBACK")); // it only read
        else if (engine.server()->inTransaction())
            engine.queryNative(QStringLiteral("CLOSE ") + name);
    }
    engine.setError(error);
    name.clear();
    ownTransaction = false;
}

bool ServerEngine::keepDefinition(const QStringList &statements)
{
    // Tables the new layout adds tell the other computers of their changes as the others do.
    return runNative(QStringLiteral("UPDATE kelm.files SET definition = string_to_array(?, chr(1)) WHERE schema = current_schema()"),
                     {statements.join(QChar(1))})
        && runNative(QStringLiteral("SELECT kelm.watch()"), {});
}

bool ServerEngine::run(const QString &text)
{
    if (text.contains(QLatin1String("[Excel 8.0;"), Qt::CaseInsensitive)) {
        const bool ok = runWorkbookStatement(text);
        statementText = text;
        return ok;
    }
    return query(text) != nullptr;
}

bool ServerEngine::rowVersion(const QString &table, qint64 id, std::optional<QString> *version)
{
    // The server's own version of a row: the transaction that wrote it last. Read inside a
    // transaction, the row is locked until the transaction ends.
    PgResult result = queryNative(QStringLiteral("SELECT xmin::text FROM ") + table + QStringLiteral(" WHERE id = ?")
                                      + (transactionLevel() > 0 ? QStringLiteral(" FOR UPDATE") : QString()),
                                  {id});
    if (!result)
        return false;
    version->reset();
    if (PQntuples(result.get()) > 0)
        *version = QString::fromLatin1(PQgetvalue(result.get(), 0, 0));
    return true;
}

bool ServerEngine::runNative(const QString &sql, const QList<QVariant> &values)
{
    return queryNative(sql, values) != nullptr;
}

bool ServerEngine::runWorkbookStatement(const QString &text)
{
    const WorkbookStatement w = splitWorkbookStatement(text);
    if (!w.error.isEmpty()) {
        error = w.error;
        return false;
    }
    return w.form == WorkbookStatement::Export ? exportServerResult(w) : importToServer(w);
}

QList<JetColumn> ServerEngine::tableColumns(const QString &table)
{
    const QString key = table.toLower();
    auto found = columnsByTable.constFind(key);
    if (found != columnsByTable.constEnd())
        return *found;
    QList<JetColumn> columns;
    if (link) {
        for (const auto &[name, isDate] : link->tableColumns(table))
            columns.append({name, isDate});
        columnsByTable.insert(key, columns);
    }
    return columns;
}

std::unique_ptr<EngineCursor> ServerEngine::openRows(const QString &text, bool streamed)
{
    if (!streamed) {
        PgResult result = query(text);
        return result ? serverRows(*this, std::move(result)) : nullptr;
    }
    auto cursor = std::make_unique<ServerCursor>(*this);
    return cursor->open(text) ? serverBatches(*this, std::move(cursor)) : nullptr;
}

std::unique_ptr<EngineCursor> ServerEngine::openNativeRows(const QString &sql, const QList<QVariant> &values)
{
    PgResult result = queryNative(sql, values);
    return result ? serverRows(*this, std::move(result)) : nullptr;
}

QString ServerEngine::rowKeyName(const DbColumn &key) const
{
    // A row is addressed by the table's counter.
    return quotedIdentifier(key.origin);
}

bool ServerEngine::insertRow(const QString &sql, const QList<QVariant> &values, const DbColumn &key, qint64 *made)
{
    PgResult result = queryNative(sql + QStringLiteral(" RETURNING ") + rowKeyName(key), values);
    if (!result || PQntuples(result.get()) != 1)
        return false;
    *made = QByteArrayView(PQgetvalue(result.get(), 0, 0)).toLongLong();
    return true;
}

namespace {

// A database on the server is compacted there, by the server's VACUUM.
DbCompactResult compactOnServer(const QString &path, const QString &, const std::function<bool(qint64, qint64)> &)
{
    return !ConnectionObject::isFileOpen(path) && compactServerDatabase(path) ? CompactDone : CompactEngineError;
}

QString serverVersion()
{
    return QStringLiteral("PostgreSQL libpq %1").arg(PQlibVersion());
}

bool serverStarts()
{
    return true;
}

} // namespace

// The databases of the data folder that the household keeps on a server.
extern const DbEngineKind serverEngine;
const DbEngineKind serverEngine{
    [](const EngineSource &source) { return !source.workbook && !serverSchemaOf(source.dataSource).isEmpty(); },
    []() -> std::unique_ptr<DbEngine> { return std::make_unique<ServerEngine>(); },
    compactOnServer,
    serverVersion,
    serverStarts,
};
