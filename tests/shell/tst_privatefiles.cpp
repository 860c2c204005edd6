// Who may read the household's money: what the log and the terminal keep of a password, and the
// modes of the files the program writes, under the usual umask 022.
#include "shellfixture.h"

#include "common/clock.h"
#include "common/files.h"
#include "common/log.h"
#include "common/program.h"
#include "common/settings.h"
#include "dataaccess/instances.h"
#include "dataaccess/pg/serversettings.h"
#include "ledger/templates.h"
#include "shell/chartwindow.h"
#include "shell/mainwindow.h"
#include "shell/messagewindows.h"
#include "shell/sessionpages.h"
#include "support/scriptedprompter.h"
#include "ui/filedialog.h"
#include "ui/printgrid.h"
#include "users/passworddigest.h"
#include "users/userdirectory.h"

#include <QDirIterator>
#include <QPrinter>
#include <QSettings>

#include <sys/stat.h>

namespace {

// Every message the program's log handler passes on, which the program's terminal shows.
QStringList passedOn;
QtMessageHandler testHandler = nullptr;

void recordPassedOn(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    passedOn.append(qFormatLogMessage(type, context, text));
    if (testHandler)
        testHandler(type, context, text);
}

int modeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

QString octal(int mode)
{
    return QString::number(mode, 8);
}

QString contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A file or folder made by hand, as an older install left it.
void makeOpen(const QString &path, bool folder, int mode)
{
    if (folder)
        QDir().mkpath(path);
    else if (!QFileInfo::exists(path)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passwordsStayOutOfTheLogAndTheTerminal();
    void householdFilesAreTheOwnersAlone();
    void savedFilesKeepTheUsualMode_data();
    void savedFilesKeepTheUsualMode();

private:
    // What main() does before its window shows: the files protected, the log started, the start-up run.
    void startProgram();
    void registerAndLogIn(SessionPages &pages, const QString &password);

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
};

void TestPrivateFiles::initTestCase()
{
    // The umask of most accounts: new files 0644, new folders 0755.
    ::umask(022);
    testHandler = qInstallMessageHandler(recordPassedOn);
}

void TestPrivateFiles::init()
{
    Clock::setFixed(QDateTime(QDate(2012, 11, 30), QTime(10, 0)));
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrix", "kelm").clear();
    folder = std::make_unique<ProgramFolder>();
    passedOn.clear();
}

void TestPrivateFiles::cleanup()
{
    window.reset();
    closeSessionData();
    folder.reset();
    Clock::useSystemTime();
}

void TestPrivateFiles::startProgram()
{
    protectHouseholdFiles();
    startLogFile(programPath("data"));
    window = std::make_unique<MainWindow>();
    QCOMPARE(window->start(), StartupResult::Started);
}

void TestPrivateFiles::registerAndLogIn(SessionPages &pages, const QString &password)
{
    pages.openRegistration();
    LayoutWindow *registration = pages.registrationWindow();
    unitOf<EditBox>(registration, "用户名框")->setText("张三");
    unitOf<EditBox>(registration, "新的密码框")->setText(password);
    unitOf<EditBox>(registration, "确认密码框")->setText(password);
    unitOf<GraphicButton>(registration, "图形按钮3")->click();
    LayoutWindow *view = window->page("view");
    unitOf<EditBox>(view, "登录用户名框")->setText("张三");
    unitOf<EditBox>(view, "登录密码框")->setText(password);
    unitOf<GraphicButton>(view, "登录按钮")->click();
    QVERIFY(window->loggedIn());
}

void TestPrivateFiles::passwordsStayOutOfTheLogAndTheTerminal()
{
    startProgram();
    // The program's own message windows, which log what they show.
    SessionPages pages(window.get(), windowPrompter());
    PromptAnswerer answerer;
    const QString first = QStringLiteral("Reg1st#口令");
    const QString second = QStringLiteral("Chg2nd#口令");
    registerAndLogIn(pages, first);
    LayoutWindow *user = window->page("user");
    const QStringList boxes{"用户名框", "原密码框", "新的密码框", "确认密码框"};
    const QStringList texts{"张三", first, second, second};
    for (int i = 0; i < boxes.size(); ++i)
        unitOf<EditBox>(user, boxes[i])->setText(texts[i]);
    unitOf<GraphicButton>(user, "图形按钮1")->click();

    // The person is still told the password.
    QStringList shown;
    for (const PromptSeen &seen : answerer.seen)
        shown << seen.text;
    QCOMPARE(shown, (QStringList{"注册用户成功！密码：" + first, "修改用户密码成功！密码：" + second}));

    const QString log = contentsOf(programPath("data/kelm.log")) + contentsOf(programPath("data/kelm.log.1"));
    const QString terminal = passedOn.join(u'\n');
    for (const QString &secret : {first, second, passwordDigest(first), passwordDigest(second), QStringLiteral("Reg1st"),
                                  QStringLiteral("Chg2nd")}) {
        QVERIFY2(!log.contains(secret), qPrintable("the log holds " + secret));
        QVERIFY2(!terminal.contains(secret), qPrintable("the terminal shows " + secret));
    }
    // The messages are logged all the same, without what the person typed.
    QVERIFY2(log.contains("shown: 注册用户成功！密码：***"), qPrintable(log));
    QVERIFY2(terminal.contains("shown: 修改用户密码成功！密码：***"), qPrintable(terminal));
}

void TestPrivateFiles::householdFilesAreTheOwnersAlone()
{
    // What an older install left, more open than it should be.
    makeOpen(programPath("data"), true, 0755);
    makeOpen(programPath("data/kelm.log.1"), false, 0644);
    makeOpen(programPath("data/backups/李四"), true, 0755);
    makeOpen(programPath("data/backups"), true, 0755);
    makeOpen(programPath("data/backups/李四/2012-01-01 08-00-00.lcabak"), false, 0644);
    QVERIFY(writeTemplate(userDirectoryTemplate(), programPath("data/yhlb.dat")));
    makeOpen(programPath("data/yhlb.dat"), false, 0644);
    writeSetting("pf", "bjtp", "1");
    makeOpen(programPath("config.ini"), false, 0644);

    startProgram();
    SessionPages pages(window.get(), windowPrompter());
    PromptAnswerer answerer;
    registerAndLogIn(pages, "pw");

    // An entry saved through the entry page.
    unitOf<GraphicButton>(window.get(), "添加按钮")->click();
    LayoutWindow *entry = window->page("entry");
    unitOf<EditBox>(entry, "项目类型框")->setText("生活");
    unitOf<EditBox>(entry, "项目名称框")->setText("早餐");
    unitOf<EditBox>(entry, "收支金额框")->setText("12.5");
    unitOf<GraphicButton>(entry, "添加按钮")->click();
    unitOf<GraphicButton>(entry, "保存按钮")->click();

    // A backup the person keeps where they like, and an export of the same ledger.
    const QString backup = folder->path("备份.lcabak");
    const QString exported = folder->path("理财数据.xls");
    LayoutWindow *backupPage = window->page("backup");
    FileDialog::queueAnswers({backup});
    unitOf<GraphicButton>(backupPage, "备份数据按钮")->click();
    FileDialog::queueAnswers({exported});
    unitOf<GraphicButton>(backupPage, "导出数据按钮")->click();
    // The automatic copy at the end of the session, and the server setting with its password.
    window->logOut();
    QVERIFY(saveDatabaseServer(DatabaseServer{"host='nas' dbname='kelm' user='u' password='p w'", "我的家庭"}));

    QStringList shown;
    for (const PromptSeen &seen : answerer.seen)
        shown << seen.text;
    QCOMPARE(shown, (QStringList{"注册用户成功！密码：pw", "备份数据成功！", "导出数据成功！"}));

    const QString data = programPath("data");
    QStringList paths{data, programPath("config.ini"), backup};
    QDirIterator inside(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (inside.hasNext())
        paths << inside.next();
    QStringList names, open;
    for (const QString &path : paths) {
        const bool isFolder = QFileInfo(path).isDir();
        names << QDir(data).relativeFilePath(path);
        // The listing a person would get from stat, for whoever reads the test's output.
        qInfo("%s %s", qPrintable(octal(modeOf(path))), qPrintable(QDir(folder->path(".")).relativeFilePath(path)));
        if (modeOf(path) != (isFolder ? 0700 : 0600))
            open << QDir(folder->path(".")).relativeFilePath(path) + ' ' + octal(modeOf(path));
    }
    for (const char *made : {"yhlb.dat", "张三_lc.dat", "kelm.log", "backups/张三/2012-11-30 10-00-00.lcabak"})
        QVERIFY2(names.contains(QString::fromUtf8(made)), qPrintable(names.join(", ")));
    QCOMPARE(open, QStringList());
    // What the person saved to share keeps the usual mode.
    QCOMPARE(octal(modeOf(exported)), QStringLiteral("644"));
}

void TestPrivateFiles::savedFilesKeepTheUsualMode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("before"); // the mode of a file already there; 0: none
    QTest::addColumn<int>("mode");
    QTest::newRow("xlsx export") << "export" << "理财数据.xlsx" << 0 << 0644;
    QTest::newRow("csv export") << "export" << "理财数据.csv" << 0 << 0644;
    QTest::newRow("csv export over a file of the person's") << "export" << "理财数据.csv" << 0640 << 0640;
    QTest::newRow("chart picture") << "picture" << "图表.png" << 0 << 0644;
    QTest::newRow("chart printout") << "chart pdf" << "图表.pdf" << 0 << 0644;
    QTest::newRow("list printout") << "list pdf" << "列表.pdf" << 0 << 0644;
    QTest::newRow("list printout over a file of the person's") << "list pdf" << "列表.pdf" << 0604 << 0604;
}

void TestPrivateFiles::savedFilesKeepTheUsualMode()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(int, before);
    QFETCH(int, mode);
    startProgram();
    ScriptedPrompter prompter;
    SessionPages pages(window.get(), prompter);
    registerAndLogIn(pages, "pw");
    QVERIFY(userConnection.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz) values ('生活','早餐',12.5,0,'张三','2012-11-30','')"));
    LayoutWindow *view = window->page("view");
    unitOf<DateBox>(view, "开始日期框")->setDateTime(QDateTime(QDate(2012, 11, 1), QTime(0, 0)));
    unitOf<GraphicButton>(view, "详细查看按钮")->click();

    const QString path = folder->path(file);
    if (before) {
        makeOpen(path, false, before);
        prompter.answers = {true}; // replace it
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    prompter.messages.clear();
    prompter.files = {path};
    if (kind == "export") {
        unitOf<GraphicButton>(window->page("backup"), "导出数据按钮")->click();
        QCOMPARE(prompter.messages, QStringList{"导出数据成功！"});
    } else if (kind == "list pdf") {
        unitOf<GraphicButton>(view, "打印列表按钮")->click();
        pages.printout()->print(&printer);
    } else {
        unitOf<GraphicButton>(view, "图表按钮")->click();
        auto *chart = window->findChild<ChartWindow *>();
        QVERIFY(chart);
        if (kind == "picture") {
            unitOf<GraphicButton>(chart, "保存图片按钮")->click();
            QCOMPARE(prompter.messages, QStringList{"保存图片成功！"});
        } else {
            chart->paintForPrinter(&printer);
        }
    }
    QVERIFY(QFileInfo(path).size() > 3);
    QCOMPARE(octal(modeOf(path)), octal(mode));
    // The household's own files stay private all the same.
    QCOMPARE(octal(modeOf(existingLedgerPath("张三"))), QStringLiteral("600"));
}

QTEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
