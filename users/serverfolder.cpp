#include "serverfolder.h"

#include "common/files.h"
#include "common/log.h"
#include "common/prompter.h"
#include "common/program.h"
#include "dataaccess/sqlite/databasefile.h"
#include "dataaccess/dbconnection.h"
#include "dataaccess/dbrecordset.h"
#include "dataaccess/pg/serverlink.h"
#include "ledger/schema.h"
#include "ledger/templates.h"
#include "common/sqltext.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <unistd.h>

namespace {

bool isHouseholdDatabase(const QString &name)
{
    return name == QLatin1String("yhlb.dat") || (name.endsWith(QLatin1String("_lc.dat")) && !name.startsWith(u'.'));
}

QStringList schemaOf(const QString &name)
{
    return name == QLatin1String("yhlb.dat") ? userDirectorySchema() : ledgerSchema();
}

// What a database holds, as far as the move checks it: the records of each table, and the
// ledger's amounts summed to the cent.
struct Contents
{
    bool read = false;
    QList<qint64> counts;
    qint64 expenseCents = 0;
    qint64 incomeCents = 0;
    double expense = 0;
    double income = 0;
    bool operator==(const Contents &o) const
    {
        return read && o.read && counts == o.counts && expenseCents == o.expenseCents && incomeCents == o.incomeCents;
    }
};

Contents contentsOf(const QString &path, const QString &name)
{
    Contents c;
    DbConnection connection;
    DbRecordset records;
    if (!connection.OpenJet(path, databasePassword) || !records.SetConnection(connection))
        return c;
    static const QRegularExpression table(QStringLiteral("^create table (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList accountTables;
    for (const QString &statement : accountSchema())
        if (const QRegularExpressionMatch m = table.match(statement); m.hasMatch())
            accountTables.append(m.captured(1));
    for (const QString &statement : schemaOf(name)) {
        const QRegularExpressionMatch m = table.match(statement);
        if (!m.hasMatch())
            continue;
        if (!records.Open(QStringLiteral("select count(*) from ") + m.captured(1))) {
            // The accounts' tables come with the first login after the layout gained them: a
            // ledger not opened since has none, and holds no rows of them, as their empty copy
            // on the other side holds none.
            if (!accountTables.contains(m.captured(1)))
                return c;
            c.counts.append(0);
            continue;
        }
        c.counts.append(records.GetText(0).toLongLong());
        if (m.captured(1) == QLatin1String("lcsj")) {
            if (!records.Open(QStringLiteral("select sum(zcje) as zc, sum(srje) as sr from lcsj")))
                return c;
            c.expense = records.GetNumber("zc");
            c.income = records.GetNumber("sr");
            c.expenseCents = std::llround(c.expense * 100);
            c.incomeCents = std::llround(c.income * 100);
        }
    }
    records.Close();
    connection.Close();
    c.read = true;
    return c;
}

QString dataPath(const QString &name)
{
    return QDir(programPath(QStringLiteral("data"))).filePath(name);
}

// The whole database on its way, kept in the data folder beside the household's other files, never
// in the shared temporary folder. Its name is that of a passing copy of this process, which no
// server claims, and which the next start removes should the move be cut off.
QString workingCopy()
{
    return dataPath(QStringLiteral(".kelm-move.part%1").arg(qint64(::getpid())));
}

// The working copy goes however a database's move ends.
struct WorkingCopy
{
    const QString path = workingCopy();
    ~WorkingCopy() { removeWorkingCopy(path); }
};

// Puts the server choice back as it was whatever the move does.
struct ServerChoice
{
    std::optional<DatabaseServer> before = databaseServer();
    ~ServerChoice() { setDatabaseServer(before); }
};

void account(FolderCopyReport &report, const Contents &c)
{
    ++report.databases;
    for (qint64 n : c.counts)
        report.records += n;
    report.expense += c.expense;
    report.income += c.income;
}

} // namespace

bool testDatabaseServer(const DatabaseServer &server, QString *error)
{
    ServerLink link;
    if (link.connect(server.connection))
        return true;
    if (error)
        *error = link.error();
    return false;
}

QString serverFailureText(const QString &error)
{
    const auto has = [&error](const char *part) { return error.contains(QLatin1String(part), Qt::CaseInsensitive); };
    if (has("password") || has("authentication") || (has("role") && has("does not exist")))
        return QStringLiteral("服务器拒绝了登录名或密码。");
    if (has("database") && has("does not exist"))
        return QStringLiteral("服务器上没有设置中的数据库。");
    if (has("did not answer") || has("timeout"))
        return QStringLiteral("服务器没有应答。");
    if (has("was stopped"))
        return QStringLiteral("已取消连接。");
    return QStringLiteral("无法连接到服务器，可能是服务器没有运行，或者地址、端口不对。");
}

ServerReach reachDatabaseServer(const DatabaseServer &server, Prompter &prompter)
{
    for (;;) {
        QString error;
        if (testDatabaseServer(server, &error))
            return ServerReach::Reached;
        qCWarning(logData).noquote() << "cannot reach the database server -" << error;
        if (prompter.askConfirm(QStringLiteral("连接数据库服务器失败！") + serverFailureText(error) + QStringLiteral("\n是否重试？")))
            continue;
        if (prompter.askConfirm(QStringLiteral("是否打开 数据库服务器 窗口修改设置？\n点击“取消”将在这次使用本机的数据文件。")))
            return ServerReach::OpenSettings;
        return ServerReach::UseFiles;
    }
}

QStringList localDatabases()
{
    ServerChoice keep;
    setDatabaseServer(std::nullopt);
    QStringList names = QDir(programPath(QStringLiteral("data"))).entryList(QDir::Files);
    names.removeIf([](const QString &name) { return !isHouseholdDatabase(name); });
    return names;
}

QStringList serverDatabases(const DatabaseServer &server)
{
    ServerChoice keep;
    setDatabaseServer(server);
    QStringList names = serverDatabaseNames();
    names.removeIf([](const QString &name) { return !isHouseholdDatabase(name); });
    return names;
}

namespace {

// A database on its way to the server waits under this name until the whole household is there.
const QString stageSuffix = QStringLiteral(".kelmstage");

// The users a directory lists, with their ledgers' file names.
QList<std::pair<QString, QString>> directoryUsers(const QString &path, bool *read)
{
    QList<std::pair<QString, QString>> users;
    DbConnection connection;
    DbRecordset records;
    *read = connection.OpenJet(path, databasePassword) && records.SetConnection(connection)
        && records.Open(QStringLiteral("select yhmc, yhsjkmc from yhlbsj order by id"));
    for (qint64 n = *read ? records.RecordCount() : 0; n > 0; --n) {
        users.append({records.GetText(QStringLiteral("yhmc")), records.GetText(QStringLiteral("yhsjkmc"))});
        records.MoveNext();
    }
    return users;
}

// Copies one database of the disk to the server under the stage's name and checks it there.
bool stageOnServer(const DatabaseServer &server, const QString &name, FolderCopyReport &report)
{
    report.failed = name;
    const WorkingCopy working;
    const QString &copy = working.path;
    setDatabaseServer(std::nullopt);
    const Contents local = contentsOf(dataPath(name), name);
    if (!local.read || !copyFileReplacing(dataPath(name), copy))
        return false;
    setDatabaseServer(server);
    const QString staged = dataPath(name + stageSuffix);
    const bool copied = (!fileExists(staged) || deleteFile(staged))
        && writeTemplate(name == QLatin1String("yhlb.dat") ? userDirectoryTemplate() : ledgerTemplate(), staged)
        && copyFileReplacing(copy, staged);
    const Contents there = copied ? contentsOf(staged, name) : Contents();
    if (!(there == local)) {
        qCWarning(logData).noquote() << "the copy of" << name << "on the server does not match the file";
        return false;
    }
    account(report, there);
    return true;
}

// The server's directory with these users added, staged; checked by its count of users.
bool stageDirectoryWith(const QList<std::pair<QString, QString>> &added, FolderCopyReport &report)
{
    report.failed = QStringLiteral("yhlb.dat");
    const QString staged = dataPath(QStringLiteral("yhlb.dat") + stageSuffix);
    bool read = false;
    const qint64 before = directoryUsers(dataPath(QStringLiteral("yhlb.dat")), &read).size();
    if (!read || (fileExists(staged) && !deleteFile(staged)) || !copyFileReplacing(dataPath(QStringLiteral("yhlb.dat")), staged))
        return false;
    {
        DbConnection directory;
        if (!directory.OpenJet(staged, databasePassword) || directory.BeginTrans() == 0)
            return false;
        for (const auto &[name, ledger] : added) {
            if (!directory.Execute(QStringLiteral("insert into yhlbsj(yhmc,yhsjkmc) values (") + quoteText(name) + u','
                                   + quoteText(ledger) + u')')) {
                directory.RollbackTrans();
                return false;
            }
        }
        if (!directory.CommitTrans())
            return false;
    }
    return directoryUsers(staged, &read).size() == before + added.size() && read;
}

// What the server holds of the household, and who of this computer's users it lacks (given also
// with their ledgers' file names when asked).
ServerCopyPlan surveyServer(const DatabaseServer &server, QList<std::pair<QString, QString>> *lackingUsers = nullptr)
{
    ServerCopyPlan plan;
    ServerChoice keep;
    setDatabaseServer(server);
    plan.serverDatabases = serverDatabases(server);
    bool read = true;
    QSet<QString> namesThere, ledgersThere(plan.serverDatabases.begin(), plan.serverDatabases.end());
    if (plan.serverDatabases.contains(QStringLiteral("yhlb.dat")))
        for (const auto &[name, ledger] : directoryUsers(dataPath(QStringLiteral("yhlb.dat")), &read)) {
            plan.serverUsers.append(name);
            namesThere.insert(name);
            ledgersThere.insert(ledger);
        }
    setDatabaseServer(std::nullopt);
    bool localRead = true;
    for (const auto &[name, ledger] : directoryUsers(dataPath(QStringLiteral("yhlb.dat")), &localRead))
        if (!namesThere.contains(name) && !ledgersThere.contains(ledger) && isHouseholdDatabase(ledger)
            && QFileInfo::exists(dataPath(ledger))) {
            plan.lacking.append(name);
            if (lackingUsers)
                lackingUsers->append({name, ledger});
        }
    plan.reached = read && localRead;
    return plan;
}

// A copy the household's lock refuses: busy when the server answered, failed when it did not.
bool refused(const HouseholdCopyLock &lock, FolderCopyReport &report)
{
    if (lock.held())
        return false;
    report.busy = lock.reached();
    report.failed = QStringLiteral("yhlb.dat");
    return true;
}

} // namespace

ServerCopyPlan planCopyToServer(const DatabaseServer &server)
{
    bool busy = false;
    {
        const HouseholdCopyLock lock(server);
        busy = lock.reached() && !lock.held();
    }
    ServerCopyPlan plan = surveyServer(server);
    plan.busy = busy;
    return plan;
}

FolderCopyReport copyDataFolderToServer(const DatabaseServer &server, CopyMode mode)
{
    FolderCopyReport report;
    ServerChoice keep;
    const HouseholdCopyLock lock(server);
    if (refused(lock, report))
        return report;
    setDatabaseServer(server);
    // What a copy cut off left staged is no one's.
    for (const QString &name : serverDatabaseNames())
        if (name.endsWith(stageSuffix))
            deleteFile(dataPath(name));
    const QStringList there = serverDatabases(server);
    QList<std::pair<QString, QString>> moves;
    if (mode == CopyMode::ReplaceAll) {
        const QStringList here = localDatabases();
        for (const QString &name : here)
            if (!stageOnServer(server, name, report))
                return report;
        // What the server held is kept aside under names of its own, as the disk keeps its files.
        setDatabaseServer(server);
        QSet<QString> taken;
        for (const QString &name : there) {
            QString aside = freeBackupName(dataPath(name));
            for (int n = 1; taken.contains(aside); ++n)
                aside = dataPath(name) + QStringLiteral(".bak") + QString::number(n);
            taken.insert(aside);
            moves.append({dataPath(name), aside});
            report.keptAside.append(name);
        }
        for (const QString &name : here)
            moves.append({dataPath(name + stageSuffix), dataPath(name)});
    } else {
        QList<std::pair<QString, QString>> added;
        surveyServer(server, &added);
        for (const auto &[name, ledger] : added)
            if (!stageOnServer(server, ledger, report))
                return report;
        setDatabaseServer(server);
        if (!stageDirectoryWith(added, report))
            return report;
        ++report.databases;
        moves.append({dataPath(QStringLiteral("yhlb.dat")), QString()});
        moves.append({dataPath(QStringLiteral("yhlb.dat") + stageSuffix), dataPath(QStringLiteral("yhlb.dat"))});
        for (const auto &[name, ledger] : added) {
            moves.append({dataPath(ledger + stageSuffix), dataPath(ledger)});
            report.added.append(name);
        }
    }
    // All at once: a copy cut off before this leaves the server as it was.
    report.failed = QStringLiteral("yhlb.dat");
    setDatabaseServer(server);
    if (!switchServerDatabases(moves))
        return report;
    report.failed.clear();
    report.ok = true;
    return report;
}

FolderCopyReport copyServerToDataFolder(const DatabaseServer &server)
{
    FolderCopyReport report;
    ServerChoice keep;
    // Read while no computer changes it.
    const HouseholdCopyLock lock(server);
    if (refused(lock, report))
        return report;
    for (const QString &name : serverDatabases(server)) {
        report.failed = name;
        const WorkingCopy working;
        const QString &copy = working.path;
        setDatabaseServer(server);
        const Contents there = contentsOf(dataPath(name), name);
        if (!there.read || !copyFileReplacing(dataPath(name), copy))
            return report;
        setDatabaseServer(std::nullopt);
        const QString target = dataPath(name);
        const bool keptAside = !fileExists(target) || moveFile(target, freeBackupName(target));
        const bool copied = keptAside && moveFile(copy, target);
        removeWorkingCopy(copy);
        const Contents local = copied ? contentsOf(target, name) : Contents();
        if (!(local == there)) {
            qCWarning(logData).noquote() << "the copy of" << name << "in the data folder does not match the server";
            return report;
        }
        account(report, local);
    }
    report.failed.clear();
    report.ok = true;
    return report;
}
