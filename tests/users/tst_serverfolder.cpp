// The household's move between the data folder and a database server, and the server setting
// in the settings file. The copies need the throw-away server of test.sh (KELM_TEST_SERVER).
#include "common/clock.h"
#include "common/files.h"
#include "common/program.h"
#include "common/settings.h"
#include "dataaccess/instances.h"
#include "dataaccess/pg/serverlink.h"
#include "dataaccess/pg/serversettings.h"
#include "support/scriptedprompter.h"
#include "users/administration.h"
#include "users/serverfolder.h"
#include "users/userdirectory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestServerFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectionTextsKeepEveryField_data();
    void connectionTextsKeepEveryField();
    void settingsAreReadableByTheOwnerOnly();
    void failedSaveKeepsTheServerBefore_data();
    void failedSaveKeepsTheServerBefore();
    void copiesGoBothWaysAndAreChecked();
    void accountsGoWithTheHousehold();
    void serverReasonsNeverCarryThePassword_data();
    void serverReasonsNeverCarryThePassword();
    void cutOffMoveLeavesItsCopyOnlyInTheDataFolder();
    void startUpWithTheServerAway();

private:
    qint64 countRecords(const QString &user, const QString &password);
    QTemporaryDir *dir = nullptr;
    ScriptedPrompter prompter;
};

void TestServerFolder::init()
{
    dir = new QTemporaryDir;
    QDir(dir->path()).mkdir("data");
    setProgramDirectory(dir->path());
    setDatabaseServer(std::nullopt);
    Clock::setFixed(QDateTime(QDate(2012, 12, 15), QTime(20, 30, 5)));
    prompter = ScriptedPrompter();
    // With no server chosen nothing tries to reach one (a server on this computer's default socket
    // would otherwise be asked about the data folder).
    QTest::failOnWarning(QRegularExpression("cannot reach the database server"));
}

void TestServerFolder::cleanup()
{
    closeDataAccess();
    setDatabaseServer(std::nullopt);
    Clock::useSystemTime();
    delete dir;
}

qint64 TestServerFolder::countRecords(const QString &user, const QString &password)
{
    Session session;
    if (logIn(userConnection, userRecordset, session, user, password, prompter) != LoginOutcome::LoggedIn || !userRecordset.Open("select count(*) from lcsj"))
        return -1;
    return userRecordset.GetText(0).toLongLong();
}

void TestServerFolder::connectionTextsKeepEveryField_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "nas.local" << 5432 << "secret";
    QTest::newRow("no port, no password") << "192.168.1.20" << 0 << "";
    QTest::newRow("quotes, backslashes and spaces") << "/run/postgresql" << 0 << "a 'b' \\c = d";
    QTest::newRow("Chinese") << "家里的服务器" << 6543 << "密码 1";
}

void TestServerFolder::connectionTextsKeepEveryField()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, password);
    ServerFields fields;
    fields.host = host;
    fields.port = port;
    fields.database = "kelm";
    fields.user = "张三";
    fields.password = password;
    const ServerFields read = serverFieldsOf(serverConnectionText(fields));
    QCOMPARE(read.host, host);
    QCOMPARE(read.port, port);
    QCOMPARE(read.database, QStringLiteral("kelm"));
    QCOMPARE(read.user, QStringLiteral("张三"));
    QCOMPARE(read.password, password);
}

void TestServerFolder::settingsAreReadableByTheOwnerOnly()
{
    writeSetting("pf", "bjtp", "1");
    QFile::setPermissions(settingsFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const DatabaseServer server{"host='nas' dbname='kelm' user='u' password='p w'", "我的家庭"};
    QVERIFY(saveDatabaseServer(server));
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFileInfo(settingsFilePath()).permissions() & others, QFileDevice::Permissions());
    const auto saved = savedDatabaseServer();
    QVERIFY(saved);
    QCOMPARE(saved->connection, server.connection);
    QCOMPARE(saved->household, server.household);
    // The rest of the settings stay.
    QCOMPARE(readSetting("pf", "bjtp"), QStringLiteral("1"));
    QVERIFY(saveDatabaseServer(std::nullopt));
    QVERIFY(!savedDatabaseServer());
}

void TestServerFolder::failedSaveKeepsTheServerBefore_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("household");
    QTest::newRow("a household in quotes") << "host='other'" << "\"家\"";
    QTest::newRow("a household with blanks around it") << "host='other'" << " 家 ";
    QTest::newRow("a connection past the length a value keeps") << "host='" + QString(6000, u'长') + "'" << "家";
    QTest::newRow("a lone surrogate") << "host='other'" << QString(QChar(0xD800));
}

// A server the settings file could not give back as saved is refused before anything is written:
// the server saved before stays, rather than a new connection beside the old household.
void TestServerFolder::failedSaveKeepsTheServerBefore()
{
    QFETCH(QString, connection);
    QFETCH(QString, household);
    const DatabaseServer before{"host='nas' dbname='kelm' user='u' password='old'", "我的家庭"};
    QVERIFY(saveDatabaseServer(before));
    QVERIFY(!saveDatabaseServer(DatabaseServer{connection, household}));
    const auto saved = savedDatabaseServer();
    QVERIFY(saved);
    QCOMPARE(saved->connection, before.connection);
    QCOMPARE(saved->household, before.household);
}

void TestServerFolder::copiesGoBothWaysAndAreChecked()
{
    const QString connection = qEnvironmentVariable("KELM_TEST_SERVER");
    if (connection.isEmpty())
        QSKIP("no PostgreSQL cluster (KELM_TEST_SERVER is not set)");
    const DatabaseServer server{connection, dir->path()};

    // Two users on the disk, one with three records.
    QStringList users;
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, "张三", "secret", "secret", prompter), AdminOutcome::Done);
    QCOMPARE(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, "李四", "pw", "pw", prompter), AdminOutcome::Done);
    Session session;
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    for (const char *values : {"'生活','早餐',12.50,0,'张三','2012-11-01'", "'工资','月薪',0,5000.00,'张三','2012-11-15'",
                               "'生活','晚餐',0.10,0,'张三','2012-12-01'"})
        QVERIFY(userConnection.Execute(QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values (%1)").arg(values)));
    closeDataAccess();

    FolderCopyReport report = copyDataFolderToServer(server);
    QVERIFY2(report.ok, qPrintable(report.failed));
    QCOMPARE(report.databases, 3);
    QCOMPARE(report.expense, 12.6);
    QCOMPARE(report.income, 5000.0);
    QVERIFY(!databaseServer()); // the program's choice is left as it was
    QStringList names = serverDatabases(server);
    names.sort();
    QCOMPARE(names, (QStringList{"yhlb.dat", "张三_lc.dat", "李四_lc.dat"}));

    // On the server: the same users, the same records; one record more is made there.
    setDatabaseServer(server);
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(users, (QStringList{"李四", "张三"}));
    QCOMPARE(countRecords("张三", "secret"), 3);
    QVERIFY(userConnection.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('交通','公交',2.00,0,'张三','2012-12-02')"));
    QCOMPARE(countRecords("李四", "pw"), 0);
    closeDataAccess();
    setDatabaseServer(std::nullopt);

    // And back: the files replaced are kept aside.
    report = copyServerToDataFolder(server);
    QVERIFY2(report.ok, qPrintable(report.failed));
    QCOMPARE(report.databases, 3);
    QCOMPARE(report.expense, 14.6);
    QVERIFY(QFile::exists(dir->filePath("data/张三_lc.dat.bak")));
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(countRecords("张三", "secret"), 4);
    closeDataAccess();

    setDatabaseServer(server);
    for (const QString &name : serverDatabases(server))
        QVERIFY(deleteFile(dir->filePath("data/" + name)));
}

// A ledger's accounts, transfers, records' accounts and payment methods go to the server and back
// as they are; a ledger not opened since the layout gained the account tables goes too, and gains
// them at its first login there.
void TestServerFolder::accountsGoWithTheHousehold()
{
    const QString connection = qEnvironmentVariable("KELM_TEST_SERVER");
    if (connection.isEmpty())
        QSKIP("no PostgreSQL cluster (KELM_TEST_SERVER is not set)");
    const DatabaseServer server{connection, dir->path()};
    QStringList users;
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, "张三", "secret", "secret", prompter), AdminOutcome::Done);
    QCOMPARE(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, "李四", "pw", "pw", prompter), AdminOutcome::Done);
    Session session;
    QCOMPARE(logIn(userConnection, userRecordset, session, "李四", "pw", prompter), LoginOutcome::LoggedIn);
    QVERIFY(userConnection.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('生活','早餐',3,0,'李四','2012-11-01')"));
    for (const char *table : {"zhsj", "zzsj", "lczh", "zffssj"})
        QVERIFY(userConnection.Execute(QStringLiteral("drop table ") + table));
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    for (const char *statement :
         {"insert into zhsj(zhmc,zhlx,fz,qcye,qcrq,px,gb,bz) values ('现金','现金',0,100.5,'2012-01-01',1,0,'')",
          "insert into zhsj(zhmc,zhlx,fz,qcye,qcrq,px,gb,bz) values ('信用卡','信用卡',1,-20,null,2,0,'还款日 9 号')",
          "insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('生活','早餐',12.5,0,'张三','2012-11-01')",
          "insert into lczh(lcid,zhid,rq,je) select max(id), (select id from zhsj where zhmc='信用卡'), '2012-11-01', -12.5 from lcsj",
          "insert into zzsj(rq,zczh,zrzh,je,bz,jyh,tz) select '2012-11-09', min(id), max(id), 20, '还款', 'T1', 0 from zhsj",
          "insert into zzsj(rq,zczh,zrzh,je,bz,tz) select '2012-11-10', null, min(id), 0.3, '对账调整', 1 from zhsj",
          "insert into zffssj(zffs,zhid) select '花呗', min(id) from zhsj"})
        QVERIFY2(userConnection.Execute(statement), statement);
    const auto accounts = [] {
        QStringList rows;
        for (const char *query : {"select zhmc, zhlx, fz, qcye, qcrq, px, gb, bz from zhsj order by id",
                                  "select rq, zczh, zrzh, je, bz, jyh, tz from zzsj order by id",
                                  "select lcid, zhid, rq, je from lczh order by lcid", "select zffs, zhid from zffssj order by id"})
            userRecordset.OpenEach(query, [&] {
                QStringList cells;
                for (int c = 0; c < userRecordset.FieldCount(); ++c)
                    cells.append(userRecordset.GetText(c));
                rows.append(cells.join(u'|'));
            });
        return rows;
    };
    const QStringList before = accounts();
    closeDataAccess();

    FolderCopyReport report = copyDataFolderToServer(server);
    QVERIFY2(report.ok, qPrintable(report.failed));
    QCOMPARE(report.databases, 3);
    setDatabaseServer(server);
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(logIn(userConnection, userRecordset, session, "李四", "pw", prompter), LoginOutcome::LoggedIn);
    QVERIFY(userRecordset.Open("select count(*) from zhsj"));
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    QVERIFY(userRecordset.Open("select (select count(*) from zhsj) * 1000 + (select count(*) from zzsj) * 100"
                               " + (select count(*) from lczh) * 10 + (select count(*) from zffssj) from yhsj"));
    QCOMPARE(userRecordset.GetInteger(0), 2211);
    closeDataAccess();
    setDatabaseServer(std::nullopt);

    report = copyServerToDataFolder(server);
    QVERIFY2(report.ok, qPrintable(report.failed));
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(accounts(), before);
    closeDataAccess();

    setDatabaseServer(server);
    for (const QString &name : serverDatabases(server))
        QVERIFY(deleteFile(dir->filePath("data/" + name)));
}

void TestServerFolder::serverReasonsNeverCarryThePassword_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("password");
    // libpq's reason for an unreadable address quotes the part it could not read.
    QTest::newRow("unreadable address") << "postgresql://kelm:s3%zzcret@localhost/kelm" << "s3%zzcret";
    QTest::newRow("no server there") << "host='/nonexistent-kelm' dbname='kelm' user='u' password='s3cret'" << "s3cret";
}

void TestServerFolder::serverReasonsNeverCarryThePassword()
{
    // The server window logs the reason a test of the settings failed.
    QFETCH(QString, connection);
    QFETCH(QString, password);
    QString error;
    QVERIFY(!testDatabaseServer(DatabaseServer{connection, "我的家庭"}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(!error.contains(password), qPrintable(error));
}

void TestServerFolder::cutOffMoveLeavesItsCopyOnlyInTheDataFolder()
{
    const QString connection = qEnvironmentVariable("KELM_TEST_SERVER");
    if (connection.isEmpty())
        QSKIP("no PostgreSQL cluster (KELM_TEST_SERVER is not set)");
    QStringList users;
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, "张三", "pw", "pw", prompter),
             AdminOutcome::Done);
    closeDataAccess();
    const QDir data(dir->filePath("data"));
    const QStringList before = data.entryList(QDir::Files | QDir::Hidden);
    const QString temporary = dir->filePath("tmp");
    QVERIFY(QDir().mkpath(temporary));
    const QByteArray usualTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    // The server refuses the first database's place on it: a schema of that name is there already.
    ServerLink server;
    const QString blocking = QStringLiteral("db_")
        + QString::fromLatin1(QCryptographicHash::hash((dir->path() + "/yhlb.dat.kelmstage").toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    QVERIFY(server.connect(connection) && server.runScript("CREATE SCHEMA " + blocking));

    // A move killed while it holds a whole copy of the user directory: the first thing to say the
    // server refused ends the process.
    const pid_t child = ::fork();
    if (child == 0) {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                ::raise(SIGKILL);
        });
        // A session of its own, not the parent's.
        copyDataFolderToServer(DatabaseServer{connection + " application_name=kelm_child", dir->path()});
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    qputenv("TMPDIR", usualTemporary);
    QVERIFY(server.runScript("DROP SCHEMA " + blocking));
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // Nothing in the temporary folder every account shares; the copy beside the household's files,
    // readable by its owner only.
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QStringList left = data.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : before)
        left.removeOne(name);
    QCOMPARE(left.size(), 1);
    struct stat copy;
    QCOMPARE(::stat(QFile::encodeName(data.filePath(left[0])).constData(), &copy), 0);
    QCOMPARE(QString::number(copy.st_mode & 0777, 8), QStringLiteral("600"));

    // The next start removes it.
    QCOMPARE(openUserDirectory(directoryConnection, directoryRecordset, prompter, users), DirectoryOpen::Opened);
    QCOMPARE(users, QStringList{"张三"});
    QCOMPARE(data.entryList(QDir::Files | QDir::Hidden), before);
}

void TestServerFolder::startUpWithTheServerAway()
{
    // A port that takes the connection and never answers, as a server behind a firewall that
    // swallows packets: given up on after the connection's few seconds, with the reason.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(listener, 8) == 0
            && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    const DatabaseServer silent{QStringLiteral("host=127.0.0.1 port=%1 dbname=kelm user=u").arg(ntohs(address.sin_port)), "我的家庭"};
    // Each failed attempt is logged with libpq's reason.
    for (int attempt = 0; attempt < 3; ++attempt)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot reach the database server - ")));
    prompter.answers = {false, false};
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(reachDatabaseServer(silent, prompter), ServerReach::UseFiles);
    QVERIFY2(waited.elapsed() < 8000, qPrintable(QString::number(waited.elapsed())));
    ::close(listener);
    QCOMPARE(prompter.questions.value(0), QStringLiteral("连接数据库服务器失败！服务器没有应答。\n是否重试？"));
    QCOMPARE(prompter.questions.value(1), QStringLiteral("是否打开 数据库服务器 窗口修改设置？\n点击“取消”将在这次使用本机的数据文件。"));

    // Nobody there: tried again on 确定, then the settings window chosen.
    prompter = ScriptedPrompter();
    prompter.answers = {true, false, true};
    QCOMPARE(reachDatabaseServer(DatabaseServer{"host='/nonexistent-kelm' dbname='kelm' user='u'", "我的家庭"}, prompter),
             ServerReach::OpenSettings);
    QCOMPARE(prompter.questions.size(), 3);
    QVERIFY(prompter.questions[1].startsWith(QStringLiteral("连接数据库服务器失败！无法连接到服务器")));

    // A server that answers is reached without a word.
    const QString connection = qEnvironmentVariable("KELM_TEST_SERVER");
    if (!connection.isEmpty()) {
        prompter = ScriptedPrompter();
        QCOMPARE(reachDatabaseServer(DatabaseServer{connection, "我的家庭"}, prompter), ServerReach::Reached);
        QCOMPARE(prompter.questions, QStringList());
    }
}

QTEST_GUILESS_MAIN(TestServerFolder)
#include "tst_serverfolder.moc"
