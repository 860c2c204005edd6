// The bill window as the person meets it: the file dialog's kinds, the entry page's lookup lists
// beside the type and name boxes, the account of a payment method chosen for all its rows, and a
// cancelled import that says so.
#include "sessionfixture.h"

#include "accounts/accounts.h"
#include "appearance/skinfile.h"
#include "dataaccess/instances.h"
#include "shell/billimportwindow.h"
#include "support/scriptedprompter.h"
#include "testpaths.h"
#include "ui/layoutwindow.h"
#include "ui/listview.h"
#include "ui/unit.h"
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
    void accountFollowsThePaymentMethod();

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
    for (const char *button : {"取消按钮", "关闭按钮"}) {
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

void TestPayBillsWindow::accountFollowsThePaymentMethod()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 4, 2), QTime(9, 0)), session, prompter);
    // Dressed and lettered as in the program.
    QVERIFY(loadSkinFile(dir->filePath("Skin/Green.cskn"), applicationTitle));
    useProgramFont();
    Account salary;
    salary.name = "工资卡";
    salary.kind = "储蓄卡";
    QVERIFY(saveAccount(userConnection, userRecordset, &salary, prompter));
    prompter = ScriptedPrompter();
    LayoutWindow *window = createBillImportWindow(nullptr, prompter, billDir + "wechat-accounts.csv", "张三", {});
    QVERIFY(window);
    window->show();
    auto *rows = window->requiredUnit<ListView>("账单列表框");
    auto *accounts = window->requiredUnit<ComboBox>("账户组合框");
    auto *drop = window->requiredUnit<GraphicButton>("账户下拉按钮");
    const auto column = [rows](int c) {
        QStringList texts;
        for (int i = 0; i < rows->rowCount(); ++i)
            texts << rows->cellText(i, c);
        return texts;
    };
    const auto select = [rows](int row) {
        rows->selectRow(row);
        emit rows->clicked(rows->model()->index(row, 0));
    };
    enum { Type = 4, Name = 5, Account = 6, Mark = 7 };
    QCOMPARE(column(Account), QStringList({"招商银行 9876", "微信零钱", "招商银行 9876", "招商银行信用卡 1234", "微信零钱", "零钱通",
                                           "微信零钱", "微信零钱", "微信零钱", "", "微信零钱"}));
    QCOMPARE(rows->cellText(0, Type), QString("转账"));
    QCOMPARE(rows->cellText(0, Name), QString("招商银行 9876 → 微信零钱"));
    QCOMPARE(rows->cellText(0, Mark), QString("导入（本人账户间转账）"));
    QCOMPARE(rows->cellText(9, Mark), QString("不导入（本人转账，看不出转出账户）"));

    // The supermarket was paid by card: the card's account goes to every row of the card, the
    // transfers' sides included.
    select(2);
    drop->click();
    QCOMPARE(itemsOf(accounts), QStringList({"（无）", "工资卡", "招商银行 9876（新建）", "微信零钱（新建）", "招商银行信用卡 1234（新建）",
                                             "零钱通（新建）"}));
    QCOMPARE(accounts->currentText(), QString("招商银行 9876（新建）"));
    accounts->hidePopup();
    emit accounts->activated(accounts->findData("工资卡"));
    QCOMPARE(column(Account), QStringList({"工资卡", "微信零钱", "工资卡", "招商银行信用卡 1234", "微信零钱", "零钱通", "微信零钱",
                                           "微信零钱", "微信零钱", "", "微信零钱"}));
    QCOMPARE(column(Name).mid(4, 3), QStringList({"微信零钱 → 零钱通", "零钱通 → 工资卡", "微信零钱 → 工资卡"}));
    QCOMPARE(window->requiredUnit<Label>("账户名标签")->text(), QString("工资卡"));
    QVERIFY(window->requiredUnit<TransparentLabel>("支付方式标签")->text().contains("招商银行(9876)"));

    // The savings fund kept out: its transfers have no account on one side and stay out.
    select(5);
    drop->click();
    accounts->hidePopup();
    emit accounts->activated(0);
    QCOMPARE(column(Mark).mid(4, 2), QStringList({"不导入（转账缺少账户）", "不导入（转账缺少账户）"}));
    QCOMPARE(column(Name).mid(4, 2), QStringList({"微信零钱 → （无）", "（无） → 工资卡"}));
    // A trade without a payment method has no account to choose.
    select(9);
    drop->click();
    QCOMPARE(prompter.messages, QStringList{"账单没有写这笔交易的支付方式，不能选择账户！"});

    if (const QString shots = qEnvironmentVariable("KELM_SHOT_DIR"); !shots.isEmpty()) {
        select(2);
        drop->click();
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/bill-accounts.png");
        accounts->hidePopup();
    }

    prompter = ScriptedPrompter();
    QPointer<LayoutWindow> closing = window;
    window->requiredUnit<GraphicButton>("保存按钮")->click();
    QCOMPARE(prompter.messages, QStringList{"导入账单成功！共 5 个记录，3 笔转账"});
    QTRY_VERIFY(!closing);
    QCOMPARE(rememberedMethods(userRecordset).value("招商银行(9876)"), salary.id);
    userRecordset.Open("select count(*) from zhsj where zhmc='招商银行 9876' or zhmc='零钱通'");
    QCOMPARE(userRecordset.GetInteger(0), 0);
    // The card's top-up, purchase and withdrawal; nothing from the fund.
    QCOMPARE(balanceOn(userRecordset, salary.id, QDate(2024, 4, 2)), -48800);
}

QTEST_MAIN(TestPayBillsWindow)
#include "tst_paybillswindow.moc"
