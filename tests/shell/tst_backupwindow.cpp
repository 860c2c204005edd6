// The automatic backups window's 打开文件夹: the folder of the copies is made and handed to the
// system; where nothing can open folders, the person is told where it is.
#include "shellfixture.h"

#include "shell/backupwindow.h"
#include "users/userdirectory.h"

class TestBackupWindow : public QObject
{
    Q_OBJECT
private slots:
    void openFolder_data();
    void openFolder();
};

void TestBackupWindow::openFolder_data()
{
    QTest::addColumn<bool>("opened");
    QTest::newRow("a file manager opens it") << true;
    QTest::newRow("nothing opens folders") << false;
}

void TestBackupWindow::openFolder()
{
    QFETCH(bool, opened);
    ProgramFolder folder;
    const QString ledger = ledgerPath(QStringLiteral("张三"));
    QStringList asked;
    QPointer<LayoutWindow> window = createBackupWindow(nullptr, ledger, {{}, [&](const QString &path) {
                                                                                  asked << path;
                                                                                  return opened;
                                                                              }});
    window->show();
    PromptAnswerer answerer;
    unitOf<GraphicButton>(window, "打开文件夹按钮")->click();
    const QString copies = automaticBackupFolder(ledger);
    QCOMPARE(asked, QStringList{copies});
    QVERIFY(QFileInfo(copies).isDir());
    QCoreApplication::processEvents();
    if (opened) {
        QVERIFY(answerer.seen.isEmpty());
    } else {
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].window, QStringLiteral("message"));
        QCOMPARE(answerer.seen[0].text, "打开文件夹失败！自动备份保存在：\n" + copies);
    }
    delete window;
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
