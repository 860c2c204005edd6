// The bill window as the person meets it: the file dialog's kinds, the entry page's lookup lists
// beside the type and name boxes, and a cancelled import that says so.
#include "sessionfixture.h"

#include "dataaccess/instances.h"
#include "shell/billimportwindow.h"
#include "support/scriptedprompter.h"
#include "testpaths.h"
#include "ui/layoutwindow.h"
#include "ui/listview.h"
#include "ui/units.h"

#include <QApplication>
#include <QScreen>

namespace {

const QString billDir = QStringLiteral(KELM_TEST_DATA_DIR "/exchange/bills/");
const QString nothingImported = QStringLiteral("已取消导入，没有导入任何记录！");

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestPayBillsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        dir = new QTemporaryDir;
        QDir(dir->path()).mkpath("Skin");
        QFile::copy(QStringLiteral(KELM_BIN_DIR "/Skin/Green.cskn"), dir->filePath("Skin/Green.cskn"));
    }
    void cleanup()
    {
        closeFixtureSession();
        delete dir;
    }
    void cancellingSaysNothingCameIn();
    void boxesOfferTheLookupLists();

private:
    QTemporaryDir *dir = nullptr;
};

void TestPayBillsWindow::cancellingSaysNothingCameIn()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    prompter = ScriptedPrompter();
    prompter.files = {QString()};
    QCOMPARE(openBillImport(nullptr, prompter, "张三", {}), nullptr);
    QVERIFY2(prompter.fileFilters.value(0).startsWith("所有账单(*.csv *.xlsx *.xls)|*.csv;*.xlsx;*.xls|"),
             qPrintable(prompter.fileFilters.value(0)));
    QCOMPARE(prompter.messages, QStringList{nothingImported});

    prompter = ScriptedPrompter();
    for (const QString &button : {"取消按钮", "关闭按钮"}) {
        QPointer<LayoutWindow> window = createBillImportWindow(nullptr, prompter, billDir + "wechat.csv", "张三", {});
        QVERIFY(window);
        window->show();
        window->requiredUnit<GraphicButton>(button)->click();
        QTRY_VERIFY(!window);
    }
    QCOMPARE(prompter.messages, QStringList({nothingImported, nothingImported}));
    userRecordset.Open("select count(*) from lcsj");
    QCOMPARE(userRecordset.GetText(0), QString("0"));
}

void TestPayBillsWindow::boxesOfferTheLookupLists()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    for (const char *statement : {"insert into xmlxsj(xmlx) values ('餐饮')", "insert into xmlxsj(xmlx) values ('交通')",
                                  "insert into xmmcsj(xmmc,xmlx) values ('早点','餐饮')",
                                  "insert into xmmcsj(xmmc,xmlx) values ('午餐','餐饮')",
                                  "insert into xmmcsj(xmmc,xmlx) values ('地铁','交通')"})
        QVERIFY(userConnection.Execute(statement));
    LayoutWindow *window = createBillImportWindow(nullptr, prompter, billDir + "wechat-refunds.csv", "张三", {});
    QVERIFY(window);
    window->show();
    auto *types = window->requiredUnit<ComboBox>("类型组合框");
    auto *names = window->requiredUnit<ComboBox>("名称组合框");
    auto *type = window->requiredUnit<EditBox>("类型框");
    auto *name = window->requiredUnit<EditBox>("名称框");
    QVERIFY(itemsOf(types).contains("餐饮") && itemsOf(types).contains("交通"));

    // Choosing a type offers its names, as on the entry page.
    types->setCurrentIndex(types->findText("交通"));
    emit types->textActivated("交通");
    QCOMPARE(type->text(), QString("交通"));
    QCOMPARE(itemsOf(names), QStringList{"地铁"});
    QCOMPARE(name->text(), QString("地铁"));
    // A type the person gives a row joins the list.
    auto *rows = window->requiredUnit<ListView>("账单列表框");
    rows->selectRow(3);
    type->setText("外出吃饭");
    name->setText("面馆");
    window->requiredUnit<GraphicButton>("改本行按钮")->click();
    QVERIFY(itemsOf(types).contains("外出吃饭"));
    QCOMPARE(rows->cellText(3, 4), QString("外出吃饭"));

    if (const QString shots = qEnvironmentVariable("KELM_SHOT_DIR"); !shots.isEmpty()) {
        type->setText("餐饮");
        window->requiredUnit<GraphicButton>("名称下拉按钮")->click();
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/bill-names.png");
        names->hidePopup();
        window->requiredUnit<GraphicButton>("类型下拉按钮")->click();
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/bill-types.png");
        types->hidePopup();
    }
    window->close();
}

QTEST_MAIN(TestPayBillsWindow)
#include "tst_paybillswindow.moc"
