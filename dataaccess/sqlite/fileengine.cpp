#include "fileengine.h"

#include "databasefile.h"
#include "jetfunctions.h"

#include "dataaccess/connectionobject.h"
#include "dataaccess/dbconnection.h"
#include "dataaccess/jet/jetconversion.h"
#include "dataaccess/sheets/numberformats.h"
#include "dataaccess/sheets/sheetfile.h"
#include "dataaccess/workbooktables.h"

#include "common/datetext.h"
#include "common/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr int cacheLimit = 48;

// Where the engine makes its temporary files from now on; it reads the folder at each new file.
void keepTemporaryFilesIn(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (sqlite3_temp_directory && path == sqlite3_temp_directory)
        return;
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
}

// A Jet file of the Windows program that opens with the password becomes a file of ours in place,
// the Jet file kept beside it; one that does not stays as it is.
std::function<void(qint64, qint64)> &conversionProgress()
{
    static std::function<void(qint64, qint64)> progress;
    return progress;
}

DatabaseFileCheck convertFromJet(const QString &path, const QString &password)
{
    switch (convertJetFile(path, password, jetConversionTarget(conversionProgress())).outcome) {
    case JetConversion::Converted:
        return checkDatabaseFile(path, password);
    case JetConversion::WrongPassword:
        return DatabaseFileCheck::WrongPassword;
    case JetConversion::NotJet:
    case JetConversion::Refused:
        break;
    }
    return DatabaseFileCheck::NotOurs;
}

} // namespace

JetConversionTarget jetConversionTarget(std::function<void(qint64 done, qint64 total)> progress)
{
    const auto openFile = [](const QString &path, const QString &password) -> JetStatementRunner {
        auto file = std::make_shared<SqliteEngine>();
        if (!file->open({path, password}))
            return {};
        return [file](const QString &sql, const QList<QVariant> &values, QString *why) {
            if (file->runNative(sql, values))
                return true;
            *why = file->lastError();
            return false;
        };
    };
    return {createDatabaseFile, sqliteColumnDefinition, openFile, std::move(progress)};
}

void setConversionProgress(std::function<void(qint64 done, qint64 total)> progress)
{
    conversionProgress() = std::move(progress);
}

// Statements may not attach other files or change the engine's settings.
int SqliteEngine::authorize(void *self, int action, const char *, const char *, const char *, const char *)
{
    if (static_cast<const SqliteEngine *>(self)->internal)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

SqliteEngine::~SqliteEngine()
{
    SqliteEngine::close();
}

bool SqliteEngine::open(const EngineSource &source)
{
    if (isOpen()) {
        error = QStringLiteral("the connection is open already");
        return false;
    }
    const QString &filePath = source.dataSource;
    const QString &password = source.password;
    DatabaseFileCheck check = checkDatabaseFile(filePath, password);
    const bool converting = check == DatabaseFileCheck::NotOurs;
    if (converting)
        check = convertFromJet(filePath, password);
    switch (check) {
    case DatabaseFileCheck::Missing:
        error = QStringLiteral("could not find file '%1'").arg(filePath);
        return false;
    case DatabaseFileCheck::NotOurs:
        error = QStringLiteral("'%1' is not a database of this program").arg(filePath);
        return false;
    case DatabaseFileCheck::WrongPassword:
        error = QStringLiteral("not a valid password");
        return false;
    case DatabaseFileCheck::Ours:
        break;
    }
    // Each connection is used by the one thread of the program, so the engine's locks are spared.
    if (!openHandle(QFile::encodeName(filePath), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX))
        return false;
    internal = true;
    // One file, rollback journal: a ledger can be copied, replaced and compacted as a whole.
    const bool ready = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA cell_size_check=ON; SELECT count(*) FROM sqlite_master;",
                                    nullptr, nullptr, nullptr)
        == SQLITE_OK;
    internal = false;
    if (!ready) {
        recordEngineError();
        sqlite3_close_v2(db);
        db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    internal = true;
    // Temporary tables (a worksheet being imported) live in a file of the engine's own that it
    // removes itself, and keep at most this much of it in memory: a sheet of any size is imported
    // in bounded memory. The file holds ledger rows, so it is made beside the ledger, not in the
    // shared temporary folder; one that a kill leaves is removed at the next start
    // (removeEngineTemporaryFiles).
    keepTemporaryFilesIn(QFileInfo(filePath).absolutePath());
    sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA temp.cache_size=-32768", nullptr, nullptr, nullptr);
    // A ledger converted from a Windows file gets the day index our own ledgers are made with
    // (it fails harmlessly for files without the ledger table).
    if (converting)
        sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS lcsj_rq ON lcsj (rq)", nullptr, nullptr, nullptr);
    internal = false;
    path = filePath;
    return true;
}

bool SqliteEngine::openHandle(const QByteArray &name, int flags)
{
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK || !installJetFunctions(db)) {
        recordEngineError();
        sqlite3_close_v2(db);
        db = nullptr;
        return false;
    }
    // Statements may not attach other files or change the engine's settings.
    sqlite3_set_authorizer(db, authorize, this);
    return true;
}

void SqliteEngine::close()
{
    if (!db)
        return;
    clearCache();
    forgetLayout();
    sqlite3_close_v2(db); // an open transaction is rolled back
    db = nullptr;
    transactionsEnded();
    path.clear();
}

void SqliteEngine::forgetLayout()
{
    columnsByTable.clear();
    shapes.clear();
}

void SqliteEngine::recordEngineError()
{
    error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("the engine could not start");
    // An error that ended the transaction (a full disk, say) leaves none to commit.
    if (db && transactionLevel() > 0 && sqlite3_get_autocommit(db))
        transactionsEnded();
}

void SqliteEngine::clearCache()
{
    for (const Cached &c : std::as_const(cache))
        sqlite3_finalize(c.statement);
    cache.clear();
}

sqlite3_stmt *SqliteEngine::cachedPrepare(const QString &sql)
{
    auto found = cache.find(sql);
    if (found != cache.end()) {
        found->lastUse = ++useCounter;
        return found->statement;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, &tail) != SQLITE_OK || !statement) {
        recordEngineError();
        if (!statement)
            error = error.isEmpty() ? QStringLiteral("empty statement") : error;
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (tail && *tail) {
        for (const char *p = tail; *p; ++p) {
            if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
                sqlite3_finalize(statement);
                error = QStringLiteral("more than one statement");
                return nullptr;
            }
        }
    }
    if (cache.size() >= cacheLimit) {
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        sqlite3_finalize(oldest->statement);
        cache.erase(oldest);
    }
    cache.insert(sql, {statement, ++useCounter});
    return statement;
}

bool bindValues(sqlite3_stmt *statement, const QList<QVariant> &values)
{
    if (sqlite3_bind_parameter_count(statement) != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, i + 1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(statement, i + 1);
            break;
        case QMetaType::QString: {
            // Handed over as UTF-8, the form the file keeps, so the engine need not convert it; a
            // text without a NUL inside goes as a terminated string, which the engine copies once.
            // An empty text is a text, not Null.
            const QByteArray text = static_cast<const QString *>(v.constData())->toUtf8();
            const bool terminated = !text.contains('\0');
            rc = sqlite3_bind_text(statement, i + 1, text.isNull() ? "" : text.constData(),
                                   terminated ? -1 : int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (v.isNull()) {
                rc = sqlite3_bind_null(statement, i + 1);
                break;
            }
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

QList<JetColumn> SqliteEngine::tableColumns(const QString &table)
{
    const QString key = table.toLower();
    auto found = columnsByTable.constFind(key);
    if (found != columnsByTable.constEnd())
        return *found;
    QList<JetColumn> columns;
    sqlite3_stmt *statement = nullptr;
    internal = true;
    if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?)", -1, &statement, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
            columns.append({column, type.startsWith(QLatin1String("DATETIME"), Qt::CaseInsensitive)});
        }
    }
    sqlite3_finalize(statement);
    internal = false;
    columnsByTable.insert(key, columns);
    return columns;
}

sqlite3_stmt *SqliteEngine::prepare(const QString &text, JetStatement *translated)
{
    statementText = text;
    if (!db) {
        error = QStringLiteral("the connection is closed");
        return nullptr;
    }
    if (!prepareTables(text))
        return nullptr;
    JetStatement jet = translateJet(text, [this](const QString &table) { return tableColumns(table); }, &shapes);
    if (!jet.error.isEmpty()) {
        error = jet.error;
        return nullptr;
    }
    if (!jet.excelTarget.isEmpty()) {
        // Workbook statements are carried out by the workbook driver, never by the engine.
        error = QStringLiteral("the statement names a workbook");
        if (translated)
            *translated = std::move(jet);
        return nullptr;
    }
    if (jet.kind == JetStatementKind::Create || jet.kind == JetStatementKind::Drop || jet.kind == JetStatementKind::Alter) {
        forgetLayout();
    }
    sqlite3_stmt *statement = cachedPrepare(jet.sql);
    if (statement && !bindValues(statement, jet.values)) {
        error = QStringLiteral("cannot bind the statement's values");
        finish(statement);
        statement = nullptr;
    }
    if (translated)
        *translated = std::move(jet);
    return statement;
}

sqlite3_stmt *SqliteEngine::prepareNative(const QString &sql, const QList<QVariant> &values)
{
    if (!db) {
        error = QStringLiteral("the connection is closed");
        return nullptr;
    }
    sqlite3_stmt *statement = cachedPrepare(sql);
    if (statement && !bindValues(statement, values)) {
        error = QStringLiteral("cannot bind the statement's values");
        finish(statement);
        statement = nullptr;
    }
    return statement;
}

void SqliteEngine::finish(sqlite3_stmt *statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

bool SqliteEngine::stepToEnd(sqlite3_stmt *statement)
{
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        recordEngineError();
    else if (!sqlite3_stmt_readonly(statement))
        changed = sqlite3_changes64(db);
    finish(statement);
    return ok;
}

bool SqliteEngine::run(const QString &text)
{
    JetStatement jet;
    sqlite3_stmt *prepared = prepare(text, &jet);
    if (prepared) {
        // A change of a table's layout is checked by the engine with statements of its own (reading
        // pragmas) as it runs, which the guard on the program's statements would refuse.
        const bool wasInternal = internal;
        internal = wasInternal || jet.kind == JetStatementKind::Alter;
        const bool ran = stepToEnd(prepared);
        internal = wasInternal;
        return ran;
    }
    if (!jet.excelTarget.isEmpty()) {
        const bool ok = runWorkbookStatement(text);
        statementText = text;
        return ok;
    }
    return false;
}

bool SqliteEngine::runNative(const QString &sql, const QList<QVariant> &values)
{
    sqlite3_stmt *prepared = prepareNative(sql, values);
    return prepared && stepToEnd(prepared);
}

// The worksheet's rows as the table "name$": columns named by the first row (an empty title is
// F and its position, as the Jet driver named it), cells as text, numbers, stored date texts or
// Null. Columns carry no type, so each statement converts the values as it writes them. The
// rows go in as they are read, each reported to the watcher of the work, which may stop it.
bool SqliteEngine::loadWorksheet(const QString &workbookPath, const QString &sheet, bool temporary, qint64 *rows)
{
    const QString table = (temporary ? QStringLiteral("temp.") : QString()) + quotedIdentifier(sheet + u'$');
    sqlite3_stmt *insert = nullptr;
    bool engineFailed = false;
    const auto createTable = [&](const QStringList &titles) {
        QStringList names;
        QStringList placeholders;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            names.append(quotedIdentifier(titles[i].isEmpty() ? QStringLiteral("F%1").arg(i + 1) : titles[i]));
            placeholders.append(QStringLiteral("?"));
        }
        // Two columns of one title make the table, and so the statement, fail.
        if (!runNative(QStringLiteral("DROP TABLE IF EXISTS ") + table)
            || !runNative(QStringLiteral("CREATE %1TABLE %2 (%3)")
                              .arg(temporary ? QStringLiteral("TEMP ") : QString(), quotedIdentifier(sheet + u'$'), names.join(u',')))) {
            engineFailed = true;
            return false;
        }
        forgetLayout();
        insert = cachedPrepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, placeholders.join(u',')));
        engineFailed = !insert;
        return insert != nullptr;
    };
    qint64 loaded = 0;
    bool stopped = false;
    const auto addRow = [&](QList<XlsValue> &row) {
        for (int i = 0; i < row.size(); ++i) {
            const XlsValue &v = row[i];
            switch (v.kind) {
            case XlsValue::Text: {
                // A NUL means nothing in a text of the ledger and other programs cut texts at it; the
                // NULs are dropped and the rest of the cell kept, so no text comes in holding one.
                const QByteArray text = (v.text.contains(QChar(u'\0')) ? QString(v.text).remove(QChar(u'\0')) : v.text).toUtf8();
                sqlite3_bind_text(insert, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case XlsValue::Number:
                sqlite3_bind_double(insert, i + 1, v.number);
                break;
            case XlsValue::Boolean:
                sqlite3_bind_int(insert, i + 1, v.number != 0 ? -1 : 0); // Jet's True is -1
                break;
            case XlsValue::Date: {
                const QByteArray text = canonicalDateText(v.date).toUtf8();
                sqlite3_bind_text(insert, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(insert, i + 1);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            recordEngineError();
            sqlite3_reset(insert);
            engineFailed = true;
            return false;
        }
        sqlite3_reset(insert);
        if (++loaded % 500 == 0 && !SheetProgress::report(loaded)) {
            stopped = true;
            return false;
        }
        return true;
    };
    QString error;
    const bool read = readSheetTable(workbookPath, sheet, createTable, addRow, &error);
    finish(insert);
    if (rows)
        *rows = loaded;
    if (stopped)
        error = stoppedWorkText();
    else if (!read && !engineFailed)
        error = error;
    else if (read && !insert)
        error = QStringLiteral("the worksheet %1 is empty").arg(sheet);
    return read && insert;
}

bool SqliteEngine::prepareTables(const QString &)
{
    return true;
}

bool SqliteEngine::runWorkbookStatement(const QString &text)
{
    const WorkbookStatement w = splitWorkbookStatement(text);
    if (!w.error.isEmpty()) {
        error = w.error;
        return false;
    }
    return w.form == WorkbookStatement::Export ? exportToWorkbook(w) : importFromWorkbook(w);
}

bool SqliteEngine::exportToWorkbook(const WorkbookStatement &w)
{
    sqlite3_stmt *statement = prepare(w.statement);
    if (!statement)
        return false;
    const int count = sqlite3_column_count(statement);
    QList<XlsColumn> columns;
    QList<bool> typed;
    for (int i = 0; i < count; ++i) {
        XlsColumn c;
        c.title = QString::fromUtf8(sqlite3_column_name(statement, i));
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(statement, i));
        typed.append(!declared.isEmpty());
        c.type = sheetColumnType(declared);
        columns.append(c);
    }
    // The rows go to the file as the engine gives them, so only the file's bytes are ever held.
    int rc = SQLITE_DONE;
    qint64 written = 0;
    bool stopped = false;
    const RowSource source = [&](QList<XlsValue> &row) {
        if (written % 500 == 0 && written && !SheetProgress::report(written)) {
            stopped = true;
            return RowPull::Stop;
        }
        rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? RowPull::End : RowPull::Stop;
        ++written;
        row.resize(count);
        for (int i = 0; i < count; ++i) {
            const int type = sqlite3_column_type(statement, i);
            if (type == SQLITE_NULL) {
                row[i] = XlsValue();
                continue;
            }
            if (!typed[i]) {
                // A computed column takes the type of its first value.
                columns[i].type = type == SQLITE_TEXT ? XlsColumnType::Text : XlsColumnType::Number;
                typed[i] = true;
            }
            if (columns[i].type == XlsColumnType::Date && type == SQLITE_TEXT) {
                // A number in a date column is written as the day serial it is; the serial is
                // worked out from the day and time alone, without placing them in a time zone.
                QDate day;
                QTime time;
                const bool ok = parseStoredDate(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                                sqlite3_column_bytes(statement, i), &day, &time);
                row[i] = ok ? XlsValue::fromNumber(serialFromDate(day, time)) : XlsValue();
            } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                row[i] = XlsValue::fromNumber(sqlite3_column_double(statement, i));
            } else {
                row[i] = XlsValue::fromText(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                                              sqlite3_column_bytes(statement, i)));
            }
        }
        return RowPull::Row;
    };
    QString error;
    const bool ok = writeSheetTable(w.path, w.sheet, columns, source, sheetEncoding(w), &error);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        recordEngineError();
    else if (stopped)
        error = stoppedWorkText();
    else if (!ok)
        error = error;
    finish(statement);
    return ok;
}

bool SqliteEngine::importFromWorkbook(const WorkbookStatement &w)
{
    // The worksheet lives in a temporary table for this one statement; the statement inserts all
    // of its rows or none.
    if (!runNative(QStringLiteral("SAVEPOINT workbook")))
        return false;
    qint64 rows = 0;
    bool ok = loadWorksheet(w.path, w.sheet, true, &rows);
    if (ok) {
        // The statement over the loaded rows still hears a request to stop, which interrupts it.
        struct Watch
        {
            qint64 rows;
            bool stopped = false;
        } watch{rows};
        sqlite3_progress_handler(db, 20000, [](void *data) {
            auto *watch = static_cast<Watch *>(data);
            watch->stopped = watch->stopped || !SheetProgress::report(watch->rows);
            return watch->stopped ? 1 : 0;
        }, &watch);
        ok = run(w.statement);
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        if (watch.stopped)
            error = stoppedWorkText();
    }
    const QString failure = error;
    if (!ok)
        runNative(QStringLiteral("ROLLBACK TO workbook"));
    runNative(QStringLiteral("RELEASE workbook"));
    runNative(QStringLiteral("DROP TABLE IF EXISTS temp.") + quotedIdentifier(w.sheet + u'$'));
    forgetLayout();
    error = failure;
    return ok;
}

std::unique_ptr<EngineCursor> SqliteEngine::openRows(const QString &text, bool)
{
    // A prepared statement hands over one row at a time however it is read.
    sqlite3_stmt *prepared = prepare(text);
    return prepared ? sqliteRows(*this, prepared) : nullptr;
}

std::unique_ptr<EngineCursor> SqliteEngine::openNativeRows(const QString &sql, const QList<QVariant> &values)
{
    sqlite3_stmt *prepared = prepareNative(sql, values);
    return prepared ? sqliteRows(*this, prepared) : nullptr;
}

QString SqliteEngine::rowKeyName(const DbColumn &) const
{
    // A row is addressed by its rowid, which the counter column is.
    return QStringLiteral("rowid");
}

bool SqliteEngine::insertRow(const QString &sql, const QList<QVariant> &values, const DbColumn &, qint64 *made)
{
    if (!runNative(sql, values))
        return false;
    *made = sqlite3_last_insert_rowid(db);
    return true;
}

namespace {

bool syncFile(const QString &filePath)
{
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

DbCompactResult compactFile(const QString &filePath, const QString &password,
                            const std::function<bool(qint64 done, qint64 total)> &progress)
{
    // The engine compacts only a file nobody has open; replacing an open file would leave its
    // connection writing to the old one.
    if (ConnectionObject::isFileOpen(filePath) || checkDatabaseFile(filePath, password) != DatabaseFileCheck::Ours)
        return CompactEngineError;
    // The compacted copy is written beside the file, synced, and renamed over it in one step, so
    // the ledger is never missing, whatever fails.
    const QFileInfo info(filePath);
    removeCompactionLeftovers(filePath);
    QString compacted;
    for (int n = 0; compacted.isEmpty() || QFileInfo::exists(compacted); ++n)
        compacted = info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".compact%1.tmp").arg(n));
    const bool ok = writeCompactedCopy(filePath, compacted, progress);
    if (!ok || checkDatabaseFile(compacted, password) != DatabaseFileCheck::Ours || !syncFile(compacted)) {
        QFile::remove(compacted);
        return CompactEngineError;
    }
    if (!moveFile(compacted, filePath)) {
        QFile::remove(compacted);
        return CompactNotReplaced;
    }
    return CompactDone;
}

} // namespace

// The files take every source no other engine claims.
extern const DbEngineKind fileEngine;
const DbEngineKind fileEngine{
    [](const EngineSource &) { return true; },
    []() -> std::unique_ptr<DbEngine> { return std::make_unique<SqliteEngine>(); },
    compactFile,
    fileEngineVersion,
    fileEngineStarts,
};
