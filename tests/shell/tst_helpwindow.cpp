#include "shellfixture.h"

#include "appearance/skinfile.h"
#include "common/program.h"
#include "shell/helpwindow.h"
#include "shell/shelldressing.h"
#include "ui/animationbox.h"
#include "ui/unit.h"

class TestHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnTheWelcomeTab();
    void tabs_data();
    void tabs();
    void guideStaysAfterRedressing();
    void guideComesBackAfterEveryWindowIsDressedAgain();
    void closeButtonCloses();
    void textsFitTheirLabel();
    void tabsStandInOneColumn();
    void welcomeNamesTheFeatures_data();
    void welcomeNamesTheFeatures();
    void movedOnlyFromTheBareBackground_data();
    void movedOnlyFromTheBareBackground();

private:
    std::unique_ptr<ProgramFolder> folder;
};

namespace {

bool guideShown(HelpWindow &help)
{
    auto *canvas = help.unit<AnimationBox>("背景动画框");
    const int id = canvas->findObject("操作指南");
    return id > 0 && canvas->objectVisible(id);
}

void pressTab(HelpWindow &help, int number)
{
    auto *tab = help.unit<TransparentLabel>(QStringLiteral("透明标签%1").arg(number));
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

void TestHelpWindow::initTestCase()
{
    folder = std::make_unique<ProgramFolder>();
    QVERIFY(loadSkinFile(programPath("Skin/Green.cskn"), applicationTitle));
    // The texts are measured in the face and size the program shows them in.
    useProgramFont();
}

void TestHelpWindow::opensOnTheWelcomeTab()
{
    HelpWindow help;
    help.show();
    QCOMPARE(help.size(), QSize(800, 560));
    QCOMPARE(help.currentTab(), QStringLiteral("欢迎使用"));
    auto *text = help.unit<TransparentLabel>("说明标签");
    QVERIFY(text->isVisible());
    QVERIFY(text->text().startsWith("欢迎使用Varnel家庭理财"));
    QVERIFY(!guideShown(help));
    // The tab captions are the five of the window, whatever the layout first wrote.
    const QStringList captions{"欢迎使用", "许可协议", "操作指南", "更新说明", "旧版数据恢复"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(help.unit<TransparentLabel>(QStringLiteral("透明标签%1").arg(i + 1))->text(), captions[i]);
}

void TestHelpWindow::tabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("beginning");
    QTest::newRow("licence") << 2 << "许可协议" << "最终用户许可协议";
    // The notes begin with the version the program is.
    QTest::newRow("release notes") << 4 << "更新说明" << "更新说明(" + versionText + ")：";
    QTest::newRow("old data") << 5 << "旧版数据恢复" << "旧版数据库恢复：";
    QTest::newRow("welcome") << 1 << "欢迎使用" << "欢迎使用";
}

void TestHelpWindow::tabs()
{
    QFETCH(int, tab);
    QFETCH(QString, caption);
    QFETCH(QString, beginning);
    HelpWindow help;
    help.show();
    auto *text = help.unit<TransparentLabel>("说明标签");
    pressTab(help, 3);
    QCOMPARE(help.currentTab(), QStringLiteral("操作指南"));
    QVERIFY(!text->isVisible());
    QVERIFY(guideShown(help));
    auto *canvas = help.unit<AnimationBox>("背景动画框");
    QCOMPARE(canvas->objectPosition(canvas->findObject("操作指南")), QPoint(0, 50));
    QCOMPARE(canvas->displaySize(canvas->findObject("操作指南")), QSize(796, 488));

    pressTab(help, tab);
    QCOMPARE(help.currentTab(), caption);
    QVERIFY(text->isVisible());
    QVERIFY2(text->text().startsWith(beginning), qPrintable(text->text().left(30)));
    QVERIFY(!guideShown(help));
}

void TestHelpWindow::guideStaysAfterRedressing()
{
    HelpWindow help;
    help.show();
    pressTab(help, 3);
    help.redressHelpWindow();
    QVERIFY(guideShown(help));
    QCOMPARE(help.unit<AnimationBox>("背景动画框")->findObject("操作指南"), help.guideSprite());
    pressTab(help, 1);
    help.redressHelpWindow();
    QVERIFY(!guideShown(help));
}

void TestHelpWindow::guideComesBackAfterEveryWindowIsDressedAgain()
{
    HelpWindow help;
    help.show();
    pressTab(help, 3);
    QVERIFY(guideShown(help));
    // What the re-dressing of every window does to a loaded help window.
    dressDialogWindow(&help);
    help.update();
    QTRY_VERIFY(guideShown(help));
    pressTab(help, 4);
    QVERIFY(!guideShown(help));
    pressTab(help, 3);
    QVERIFY(guideShown(help));
}

void TestHelpWindow::closeButtonCloses()
{
    HelpWindow help;
    help.show();
    help.unit<GraphicButton>("关闭按钮")->click();
    QVERIFY(!help.isVisible());
}

// Every tab's text is shown whole: wrapped at the label's width, all its lines lie above the
// window's bottom bar, where the content area (0, 50, 800, 486) ends.
void TestHelpWindow::textsFitTheirLabel()
{
    HelpWindow help;
    help.show();
    auto *text = help.unit<TransparentLabel>("说明标签");
    const int room = qMin(text->geometry().bottom() + 1, 50 + 486) - text->y();
    for (int tab : {1, 2, 4, 5}) {
        pressTab(help, tab);
        const int needed = text->heightForWidth(text->width());
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 needs %2 of %3 pixels").arg(help.currentTab()).arg(needed).arg(room)));
    }
}

// The tab captions line up at one left edge and each fits its label, left of the text and within
// the plain edge of the guide picture.
void TestHelpWindow::tabsStandInOneColumn()
{
    HelpWindow help;
    help.show();
    const int textLeft = help.unit<TransparentLabel>("说明标签")->x();
    const int left = help.unit<TransparentLabel>("透明标签1")->x();
    for (int i = 1; i <= 5; ++i) {
        auto *tab = help.unit<TransparentLabel>(QStringLiteral("透明标签%1").arg(i));
        QCOMPARE(tab->x(), left);
        QVERIFY2(tab->fontMetrics().horizontalAdvance(tab->text()) <= tab->width(), qPrintable(tab->text()));
        QVERIFY(tab->geometry().right() < qMin(textLeft, 96));
    }
}

void TestHelpWindow::welcomeNamesTheFeatures_data()
{
    QTest::addColumn<QString>("feature");
    for (const char *feature : {"收支图表", "账单", ".xlsx", "CSV", "自动备份", "数据库服务器"})
        QTest::newRow(feature) << QString::fromUtf8(feature);
}

void TestHelpWindow::welcomeNamesTheFeatures()
{
    QFETCH(QString, feature);
    QVERIFY(HelpWindow::tabText("欢迎使用").contains(feature));
}

void TestHelpWindow::movedOnlyFromTheBareBackground_data()
{
    QTest::addColumn<bool>("onTheGuide");
    QTest::newRow("bare background") << false;
    QTest::newRow("guide picture") << true;
}

void TestHelpWindow::movedOnlyFromTheBareBackground()
{
    QFETCH(bool, onTheGuide);
    HelpWindow help;
    help.move(100, 100);
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    pressTab(help, 3);
    auto *canvas = help.unit<AnimationBox>("背景动画框");
    const int guide = canvas->findObject("操作指南");
    // A point of the guide picture, or a corner of the canvas that no sprite covers.
    QPoint at = canvas->objectPosition(guide) + QPoint(20, 20);
    if (!onTheGuide) {
        at = QPoint(canvas->width() - 3, canvas->height() - 3);
        QCOMPARE(canvas->objectAt(at), 0);
    } else {
        QCOMPARE(canvas->objectAt(at), guide);
    }
    const QPoint before = help.pos();
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    QTest::mouseMove(canvas, at + QPoint(40, 30));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(40, 30));
    if (onTheGuide) {
        QTest::qWait(20);
        QCOMPARE(help.pos(), before);
    } else {
        QTRY_COMPARE(help.pos(), before + QPoint(40, 30));
    }
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
