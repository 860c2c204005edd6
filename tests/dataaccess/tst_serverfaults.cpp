// What a household with its ledgers on a server meets in real life: the server restarts while a
// user is logged in, stops in the middle of a save, or stops answering. Each test runs against a
// cluster of its own, which it restarts, stops and pauses.
#include "support/scriptedprompter.h"
#include "support/throwawaycluster.h"
#include "ledgerfixture.h"

#include "dataaccess/changewatch.h"
#include "dataaccess/instances.h"
#include "dataaccess/pg/serverstore.h"
#include "common/program.h"
#include "users/administration.h"
#include "users/serverfolder.h"
#include "users/userdirectory.h"
#include "ledger/entry.h"
#include "reports/views.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>

class TestServerFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void restartDuringASession();
    void stopDuringASave();
    void silentServerIsGivenUp();
    void otherComputersChangesAreTold();
    void copyToTheServerIsAllOrNothing();

private:
    qint64 records();
    PendingRow row(const QString &name) const;

    std::unique_ptr<ThrowawayCluster> cluster;
    std::unique_ptr<LedgerFolder> folder;
    DbConnection connection;
    DbRecordset recordset;
    ScriptedPrompter prompter;
};

void TestServerFaults::initTestCase()
{
    cluster = std::make_unique<ThrowawayCluster>();
    if (!cluster->started())
        QSKIP("no PostgreSQL cluster can be started here");
}

void TestServerFaults::init()
{
    cluster->event("up"); // a test that failed half-way may have left it down
    folder = std::make_unique<LedgerFolder>();
    setDatabaseServer(DatabaseServer{cluster->connection, folder->path(QString())});
    prompter = ScriptedPrompter();
    connection.SetTimeout(30, true);
    QVERIFY(folder->openLedger(QStringLiteral("张三"), connection, recordset));
    QVERIFY(!serverSchemaOf(connection.filePath()).isEmpty());
}

void TestServerFaults::cleanup()
{
    cluster->event("resume");
    cluster->event("up");
    setEngineWaitWatcher({});
    recordset.Close();
    connection.Close();
    setDatabaseServer(std::nullopt);
    folder.reset();
}

qint64 TestServerFaults::records()
{
    return recordset.Open(QStringLiteral("select count(*) as n from lcsj")) ? recordset.GetText(0).toLongLong() : -1;
}

PendingRow TestServerFaults::row(const QString &name) const
{
    return PendingRow{QStringLiteral("生活"), name, QStringLiteral("12.50"), QStringLiteral("0"), QStringLiteral("张三"),
                      QStringLiteral("2026-12-01"), QString()};
}

void TestServerFaults::restartDuringASession()
{
    QVERIFY(saveNewRecords(connection, {row(QStringLiteral("早餐"))}, prompter));
    // The first read after a restart is answered, on a new session.
    QVERIFY(cluster->event("restart"));
    QCOMPARE(records(), 1);
    // So is the first save, and the login's look-up of the ledger on the server.
    QVERIFY(cluster->event("restart"));
    QVERIFY(saveNewRecords(connection, {row(QStringLiteral("午餐"))}, prompter));
    QCOMPARE(records(), 2);
    QVERIFY(cluster->event("restart"));
    QVERIFY(serverDatabaseExists(connection.filePath()));
    // A view reads the whole range.
    QVERIFY(cluster->event("restart"));
    TextTable rows;
    Totals totals;
    QVERIFY(queryViewTable(recordset, true, QStringLiteral("详细查看"), ViewGrouping::ItemType, QDate(2026, 1, 1),
                           QDate(2026, 12, 31), prompter, &rows, &totals));
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(totals.expense, QStringLiteral("25.00"));
    QCOMPARE(prompter.messages, QStringList());
}

void TestServerFaults::stopDuringASave()
{
    QVERIFY(saveNewRecords(connection, {row(QStringLiteral("早餐"))}, prompter));
    // The server stops between two inserts of one transaction: nothing of it is kept, the commit
    // fails, and the failure is the connection's.
    QVERIFY(connection.BeginTrans() > 0);
    QVERIFY(connection.Execute(QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('生活','午餐',8,0,'张三','2026-12-02')")));
    QVERIFY(cluster->event("down"));
    QVERIFY(!connection.Execute(QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('生活','晚餐',9,0,'张三','2026-12-02')")));
    QVERIFY(connection.ConnectionCutOff());
    QVERIFY(!connection.CommitTrans());
    QVERIFY(connection.RollbackTrans());

    // While it is down, a save and a view say why they failed; the view shows no rows.
    QVERIFY(!saveNewRecords(connection, {row(QStringLiteral("夜宵"))}, prompter));
    TextTable rows;
    rows.reset(7);
    rows.beginRow(1);
    Totals totals;
    QVERIFY(!queryViewTable(recordset, true, QStringLiteral("详细查看"), ViewGrouping::ItemType, QDate(2026, 1, 1),
                            QDate(2026, 12, 31), prompter, &rows, &totals));
    QCOMPARE(rows.rowCount(), 0);
    QVERIFY(totals.unread);
    QCOMPARE(prompter.messages.size(), 2);
    QVERIFY2(prompter.messages[0].startsWith(QStringLiteral("保存记录失败!\n与数据库服务器的连接中断")), qPrintable(prompter.messages[0]));
    QVERIFY2(prompter.messages[1].startsWith(QStringLiteral("读取记录失败！\n与数据库服务器的连接中断")), qPrintable(prompter.messages[1]));

    // Back up, the ledger holds the one record saved before, and the person can save again.
    QVERIFY(cluster->event("up"));
    QCOMPARE(records(), 1);
    QVERIFY(saveNewRecords(connection, {row(QStringLiteral("夜宵"))}, prompter));
    QCOMPARE(records(), 2);
}

void TestServerFaults::silentServerIsGivenUp()
{
    // A statement waits for the connection's command timeout at most, then fails as cut off.
    connection.Close();
    connection.SetTimeout(2, true);
    QVERIFY(connection.OpenJet(folder->path(QStringLiteral("data/张三_lc.dat")), databasePassword));
    QVERIFY(recordset.SetConnection(connection));
    QCOMPARE(records(), 0);
    {
        PausedCluster paused(*cluster);
        QVERIFY(paused.paused);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(records(), -1);
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(recordset.ConnectionCutOff());
        // Whoever watches a wait hears of it and may stop it long before the timeout.
        connection.SetTimeout(60, true);
        qint64 heard = 0;
        setEngineWaitWatcher([&heard](qint64 ms) {
            heard = std::max(heard, ms);
            return ms < 300;
        });
        waited.restart();
        QVERIFY(!saveNewRecords(connection, {row(QStringLiteral("早餐"))}, prompter));
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(heard >= 300, qPrintable(QStringLiteral("heard %1 after %2 ms: %3").arg(heard).arg(waited.elapsed()).arg(prompter.messages.join(u' '))));
        setEngineWaitWatcher({});
    }
    // Answering again, the server gets a new session at the next statement.
    QCOMPARE(records(), 0);
    QVERIFY(saveNewRecords(connection, {row(QStringLiteral("早餐"))}, prompter));
    QCOMPARE(records(), 1);
}

void TestServerFaults::otherComputersChangesAreTold()
{
    QStringList told;
    std::unique_ptr<ChangeWatch> watch = watchChanges([&told](const QString &path) { told.append(path); });
    QVERIFY(watch);
    const QString ledger = connection.filePath();
    watch->watch(ledger);
    // Another computer: psql, with the household's login.
    const auto otherComputerSaves = [&] {
        QProcess psql;
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                            cluster->connection, QStringLiteral("-c"),
                                            QStringLiteral("insert into %1.lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('生活','晚餐',9,0,'李四','2026-12-02')")
                                                .arg(serverSchemaOf(ledger))});
        return psql.waitForFinished(30000) && psql.exitCode() == 0;
    };
    QVERIFY(otherComputerSaves());
    QTRY_COMPARE_WITH_TIMEOUT(told, QStringList{ledger}, 5000);
    // What this program saves itself is not told back to it.
    told.clear();
    QVERIFY(saveNewRecords(connection, {row(QStringLiteral("早餐"))}, prompter));
    QTest::qWait(1000);
    QCOMPARE(told, QStringList());
    // A change made while the watch's session was gone is told once it is back.
    QVERIFY(cluster->event("restart"));
    QVERIFY(otherComputerSaves());
    QTRY_VERIFY_WITH_TIMEOUT(told.contains(ledger), 10000);
}

namespace {

// A household as a person would see it: its users, and each ledger's records.
QStringList householdSeen(const QString &programFolder, const std::optional<DatabaseServer> &server)
{
    setProgramDirectory(programFolder);
    setDatabaseServer(server);
    QStringList seen;
    DbConnection c;
    DbRecordset r;
    if (!c.OpenJet(programPath(QStringLiteral("data/yhlb.dat")), databasePassword) || !r.SetConnection(c)
        || !r.Open(QStringLiteral("select yhmc from yhlbsj order by yhmc")))
        return {QStringLiteral("no directory")};
    QStringList users;
    for (qint64 n = r.RecordCount(); n > 0; --n, r.MoveNext())
        users.append(r.GetText(0));
    r.Close();
    c.Close();
    for (const QString &user : users) {
        DbConnection l;
        DbRecordset lr;
        const bool read = l.OpenJet(ledgerPath(user), databasePassword) && lr.SetConnection(l)
            && lr.Open(QStringLiteral("select count(*) from lcsj"));
        seen.append(user + u':' + (read ? lr.GetText(0) : QStringLiteral("unreadable")));
    }
    return seen;
}

// A program folder with these users; the first has as many records as there are users.
void makeHousehold(const QString &folder, const QStringList &users)
{
    setProgramDirectory(folder);
    setDatabaseServer(std::nullopt);
    QDir(folder).mkpath(QStringLiteral("data"));
    ScriptedPrompter prompter;
    prompter.answers = QList<bool>(16, true);
    QStringList listed;
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, listed), DirectoryOpen::Opened);
    for (const QString &user : users)
        QCOMPARE(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, user, QStringLiteral("pw"),
                              QStringLiteral("pw"), prompter),
                 AdminOutcome::Done);
    userRecordset.Close();
    userConnection.Close();
    QVERIFY(userConnection.OpenJet(ledgerPath(users.first()), databasePassword));
    for (int i = 0; i < users.size(); ++i)
        QVERIFY(userConnection.Execute(QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('生活','早餐',1,0,'张三','2026-12-01')")));
    closeDataAccess();
}

} // namespace

void TestServerFaults::copyToTheServerIsAllOrNothing()
{
    recordset.Close();
    connection.Close();
    QTemporaryDir homes;
    const QString before = homes.filePath(QStringLiteral("before")), after = homes.filePath(QStringLiteral("after"));
    makeHousehold(before, {QStringLiteral("张三"), QStringLiteral("李四")});
    makeHousehold(after, {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
    const QStringList beforeSeen = householdSeen(before, std::nullopt), afterSeen = householdSeen(after, std::nullopt);
    QCOMPARE(afterSeen, (QStringList{"李四:0", "王五:0", "张三:3"}));
    const auto copyIn = [&](const QString &folder, const QString &household) {
        setProgramDirectory(folder);
        return copyDataFolderToServer(DatabaseServer{cluster->connection, household});
    };
    const auto child = [&](const QString &household) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--copy-household"), after, cluster->connection, household});
        return p;
    };

    // Refused while a computer has the household open; the person is told who is there.
    QVERIFY(copyIn(before, QStringLiteral("h0")).ok);
    {
        setDatabaseServer(DatabaseServer{cluster->connection, QStringLiteral("h0")});
        DbConnection open;
        QVERIFY(open.OpenJet(programPath(QStringLiteral("data/yhlb.dat")), databasePassword));
        QVERIFY(planCopyToServer(DatabaseServer{cluster->connection, QStringLiteral("h0")}).busy);
        QVERIFY(copyIn(after, QStringLiteral("h0")).busy);
    }
    const ServerCopyPlan plan = [&] {
        setProgramDirectory(after);
        return planCopyToServer(DatabaseServer{cluster->connection, QStringLiteral("h0")});
    }();
    QVERIFY(!plan.busy);
    QCOMPARE(plan.serverUsers, (QStringList{"张三", "李四"}));
    QCOMPARE(plan.lacking, QStringList{"王五"});
    // Adding only who the server lacks keeps the server's own ledgers as they are.
    setProgramDirectory(after);
    const FolderCopyReport added = copyDataFolderToServer(DatabaseServer{cluster->connection, QStringLiteral("h0")}, CopyMode::AddLacking);
    QVERIFY(added.ok);
    QCOMPARE(added.added, QStringList{"王五"});
    QCOMPARE(householdSeen(after, DatabaseServer{cluster->connection, QStringLiteral("h0")}), (QStringList{"李四:0", "王五:0", "张三:2"}));

    // A whole copy timed, then killed at moments over its length: the household on the server is
    // the one before or the one after, never a mixture, and the next copy leaves nothing staged.
    QElapsedTimer timed;
    timed.start();
    QVERIFY(copyIn(before, QStringLiteral("h1")).ok);
    auto whole = child(QStringLiteral("h1"));
    QVERIFY(whole->waitForFinished(60000) && whole->exitCode() == 0);
    const qint64 length = timed.elapsed();
    QCOMPARE(householdSeen(after, DatabaseServer{cluster->connection, QStringLiteral("h1")}), afterSeen);
    int asBefore = 0, asAfter = 0;
    for (int trial = 0; trial < 8; ++trial) {
        const QString household = QStringLiteral("k%1").arg(trial);
        QVERIFY(copyIn(before, household).ok);
        auto killed = child(household);
        QVERIFY(killed->waitForStarted());
        QTest::qSleep(int((trial + 0.5) * 1.1 * double(length) / 8));
        ::kill(pid_t(killed->processId()), SIGKILL);
        killed->waitForFinished(10000);
        const QStringList seen = householdSeen(after, DatabaseServer{cluster->connection, household});
        QVERIFY2(seen == beforeSeen || seen == afterSeen, qPrintable(seen.join(u' ')));
        (seen == beforeSeen ? asBefore : asAfter)++;
        QVERIFY(copyIn(after, household).ok);
        QCOMPARE(householdSeen(after, DatabaseServer{cluster->connection, household}), afterSeen);
        setDatabaseServer(DatabaseServer{cluster->connection, household});
        for (const QString &name : serverDatabaseNames())
            QVERIFY2(!name.endsWith(QLatin1String(".kelmstage")), qPrintable(name));
    }
    qInfo("copies killed: %d left the household before, %d after", asBefore, asAfter);
    QVERIFY(asBefore > 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The child the copy test kills: copies a program folder's household to the server.
    if (argc == 5 && qstrcmp(argv[1], "--copy-household") == 0) {
        setProgramDirectory(QString::fromLocal8Bit(argv[2]));
        return copyDataFolderToServer(DatabaseServer{QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])}).ok ? 0 : 1;
    }
    TestServerFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serverfaults.moc"
