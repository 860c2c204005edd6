// The account box of the entry page and the account filter of the view page, through the real main
// window and the logged-in user's ledger (on the server in the server run).
#include "shellfixture.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "dataaccess/instances.h"
#include "dataaccess/ledgerfixture.h"
#include "shell/entrypage.h"
#include "shell/mainwindow.h"
#include "shell/sessionpages.h"
#include "shell/viewpage.h"
#include "support/scriptedprompter.h"
#include "ui/listview.h"
#include "ui/printgrid.h"
#include "ui/units.h"

#include <QAbstractItemView>
#include <QSettings>

class TestAccountBoxes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aLedgerWithoutAccountsKeepsItsPages();
    void entriesSaveAndChangeTheirAccount();
    void theViewNarrowsToAnAccount();

private:
    // Registers 张三 and logs in; the view shows 2012-11-01 to 2012-11-30.
    void logIn();
    qint64 newAccount(const QString &name);
    // Chooses the item as a click in the opened list does.
    void choose(ComboBox *list, const QString &text);
    // The records' account lines, "record|account" by record id.
    QStringList accountLines() { return rowsOf(userRecordset, "select * from lczh order by lcid", {"lcid", "zhid"}); }
    void type(const char *box, const QString &text) { unitOf<EditBox>(entry(), box)->setText(text); }
    void click(LayoutWindow *on, const char *button) { unitOf<GraphicButton>(on, button)->click(); }
    LayoutWindow *entry() const { return window->page("entry"); }
    LayoutWindow *view() const { return window->page("view"); }
    QStringList totals() const;

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<SessionPages> pages;
    ScriptedPrompter prompter;
};

void TestAccountBoxes::init()
{
    Clock::setFixed(QDateTime(QDate(2012, 11, 30), QTime(10, 0)));
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrix", "kelm").clear();
    folder = std::make_unique<ProgramFolder>();
    window = std::make_unique<MainWindow>();
    QCOMPARE(window->start(), StartupResult::Started);
    // The window shows at the third tick, or at the first with the ledgers on a server, whose user
    // directory opens once the window shows.
    for (int i = 0; i < 3 && !window->isVisible(); ++i)
        window->splashTick();
    QTRY_VERIFY(directoryConnection.IsOpen());
    prompter = ScriptedPrompter();
    pages = std::make_unique<SessionPages>(window.get(), prompter);
}

void TestAccountBoxes::cleanup()
{
    pages.reset();
    window.reset();
    closeSessionData();
    folder.reset();
    Clock::useSystemTime();
}

void TestAccountBoxes::logIn()
{
    pages->openRegistration();
    LayoutWindow *registration = pages->registrationWindow();
    unitOf<EditBox>(registration, "用户名框")->setText("张三");
    unitOf<EditBox>(registration, "新的密码框")->setText("pw");
    unitOf<EditBox>(registration, "确认密码框")->setText("pw");
    click(registration, "图形按钮3");
    unitOf<DateBox>(view(), "开始日期框")->setDateTime(QDateTime(QDate(2012, 11, 1), QTime(0, 0)));
    unitOf<EditBox>(view(), "登录用户名框")->setText("张三");
    unitOf<EditBox>(view(), "登录密码框")->setText("pw");
    click(view(), "登录按钮");
    QVERIFY(window->loggedIn());
    prompter = ScriptedPrompter();
}

qint64 TestAccountBoxes::newAccount(const QString &name)
{
    Account account;
    account.name = name;
    return saveAccount(userConnection, userRecordset, &account, prompter) ? account.id : 0;
}

void TestAccountBoxes::choose(ComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text + " is not listed"));
    list->setCurrentIndex(index);
    emit list->activated(index);
}

QStringList TestAccountBoxes::totals() const
{
    QStringList shown;
    for (const char *label : {"支出标签", "收入标签", "剩余标签", "日均支出标签", "日均收入标签"})
        shown << unitOf<TransparentLabel>(view(), label)->text();
    return shown;
}

void TestAccountBoxes::aLedgerWithoutAccountsKeepsItsPages()
{
    logIn();
    click(window.get(), "添加按钮");
    for (const char *unit : {"账户标题标签", "账户外形框"})
        QVERIFY2(unitOf<QWidget>(entry(), unit)->isHidden(), unit);
    QVERIFY(unitOf<QWidget>(view(), "账户筛选外形框")->isHidden());
    type("项目类型框", "生活");
    type("项目名称框", "早餐");
    type("人员名称框", "张三");
    type("收支金额框", "12.5");
    click(entry(), "添加按钮");
    click(entry(), "保存按钮");
    QCOMPARE(prompter.messages, QStringList());
    QCOMPARE(unitOf<ListView>(view(), "理财列表框")->rowCount(), 1);
    QCOMPARE(accountLines(), QStringList());

    // The first account shows both; logging out hides them again.
    QVERIFY(newAccount("现金"));
    pages->findChild<EntryPage *>()->refreshAccounts();
    pages->findChild<ViewPage *>()->refreshAccounts();
    QVERIFY(!unitOf<QWidget>(entry(), "账户外形框")->isHidden());
    QVERIFY(!unitOf<QWidget>(entry(), "账户标题标签")->isHidden());
    QVERIFY(!unitOf<QWidget>(view(), "账户筛选外形框")->isHidden());
    window->logOut();
    QVERIFY(unitOf<QWidget>(entry(), "账户外形框")->isHidden());
    QVERIFY(unitOf<QWidget>(view(), "账户筛选外形框")->isHidden());
}

void TestAccountBoxes::entriesSaveAndChangeTheirAccount()
{
    logIn();
    const qint64 cash = newAccount("现金"), card = newAccount("招商银行");
    QVERIFY(cash && card);
    EntryPage *entryPage = pages->findChild<EntryPage *>();
    entryPage->refreshAccounts();
    click(window.get(), "添加按钮");
    auto *accounts = unitOf<ComboBox>(entry(), "账户组合框");
    auto *shown = unitOf<Label>(entry(), "账户标签");
    QStringList items;
    for (int i = 0; i < accounts->count(); ++i)
        items << accounts->itemText(i);
    QCOMPARE(items, (QStringList{"（无）", "现金", "招商银行"}));
    QCOMPARE(shown->text(), QStringLiteral("（无）"));
    click(entry(), "账户下拉按钮");
    QVERIFY(accounts->view()->isVisible());
    accounts->hidePopup();

    // Three pending rows, each with the account chosen when it was added.
    type("项目类型框", "生活");
    type("项目名称框", "早餐");
    type("人员名称框", "张三");
    const QList<std::pair<QString, QString>> rows = {{"现金", "1"}, {"（无）", "2"}, {"招商银行", "3"}};
    for (const auto &[account, amount] : rows) {
        choose(accounts, account);
        QCOMPARE(shown->text(), account);
        type("收支金额框", amount);
        click(entry(), "添加按钮");
    }
    QCOMPARE(shown->text(), QStringLiteral("招商银行")); // the choice stays for the next entry
    QCOMPARE(unitOf<ListView>(entry(), "添加理财列表框")->rowCount(), 3);
    click(entry(), "保存按钮");
    QCOMPARE(prompter.messages, QStringList());
    auto *list = unitOf<ListView>(view(), "理财列表框");
    QCOMPARE(list->rowCount(), 3);
    QList<qint64> ids;
    for (int r = 0; r < 3; ++r)
        ids << list->itemValue(r);
    const auto line = [](qint64 record, qint64 account) { return QString::number(record) + '|' + QString::number(account); };
    QCOMPARE(accountLines(), (QStringList{line(ids[0], cash), line(ids[2], card)}));

    // Modifying shows the record's account; another choice is saved with the record.
    list->selectRow(0);
    click(window.get(), "修改按钮");
    QCOMPARE(shown->text(), QStringLiteral("现金"));
    choose(accounts, "招商银行");
    click(entry(), "保存按钮");
    list->selectRow(1);
    click(window.get(), "修改按钮");
    QCOMPARE(shown->text(), QStringLiteral("（无）"));
    choose(accounts, "现金");
    click(entry(), "保存按钮");
    QCOMPARE(accountLines(), (QStringList{line(ids[0], card), line(ids[1], cash), line(ids[2], card)}));

    // A closed account leaves the list, yet a record of it shows it when modified, and keeps it.
    prompter.answers = {true};
    QVERIFY(deleteAccount(userConnection, userRecordset, cash, prompter));
    entryPage->refreshAccounts();
    QCOMPARE(accounts->findText("现金"), -1);
    list->selectRow(1);
    click(window.get(), "修改按钮");
    QCOMPARE(shown->text(), QStringLiteral("现金（已关闭）"));
    type("备注框", "改过");
    click(entry(), "保存按钮");
    QCOMPARE(accountLines(), (QStringList{line(ids[0], card), line(ids[1], cash), line(ids[2], card)}));
    // A new entry after it offers the open accounts only.
    click(window.get(), "添加按钮");
    QCOMPARE(accounts->count(), 2);
    QCOMPARE(shown->text(), QStringLiteral("（无）"));
    QCOMPARE(prompter.messages, QStringList());
}

void TestAccountBoxes::theViewNarrowsToAnAccount()
{
    logIn();
    const qint64 cash = newAccount("现金"), card = newAccount("招商银行"), wallet = newAccount("微信");
    QVERIFY(cash && card && wallet);
    QVERIFY(saveNewRecords(userConnection,
                           {{"生活", "早餐", "12.50", "0.00", "张三", "2012-11-01", "", cash},
                            {"生活", "午餐", "20.00", "0.00", "李四", "2012-11-30", ""},
                            {"工资", "月薪", "0.00", "5000.00", "张三", "2012-11-15", "", card},
                            {"生活", "晚餐", "7.25", "0.00", "张三", "2012-11-15", "", cash}},
                           prompter));
    ViewPage *viewPage = pages->findChild<ViewPage *>();
    viewPage->refreshAccounts();
    click(view(), "详细查看按钮");
    auto *list = unitOf<ListView>(view(), "理财列表框");
    const auto rows = [list] {
        QStringList shown;
        for (int r = 0; r < list->rowCount(); ++r)
            shown << list->cellText(r, 1) + '|' + list->cellText(r, 2) + '|' + list->cellText(r, 3);
        return shown;
    };
    const QStringList everything = rows();
    const QStringList everyTotal = totals();
    QCOMPARE(everything.size(), 4);
    QCOMPARE(everyTotal, (QStringList{"39.75", "5000.00", "4960.25", "1.33", "166.67"}));

    auto *filter = unitOf<ComboBox>(view(), "账户筛选组合框");
    auto *shown = unitOf<Label>(view(), "账户筛选标签");
    QStringList items;
    for (int i = 0; i < filter->count(); ++i)
        items << filter->itemText(i);
    QCOMPARE(items, (QStringList{"全部账户", "微信", "现金", "招商银行", "（无账户）"})); // in the accounts' order
    QCOMPARE(shown->text(), QStringLiteral("全部账户"));

    // Each choice reads the view again, with the totals and daily averages of its records.
    choose(filter, "现金");
    QCOMPARE(shown->text(), QStringLiteral("现金"));
    QCOMPARE(rows(), (QStringList{"早餐|12.50|0.00", "晚餐|7.25|0.00"}));
    QCOMPARE(totals(), (QStringList{"19.75", "0.00", "-19.75", "0.66", "0.00"}));
    // Its printout names the account after the range.
    click(view(), "打印列表按钮");
    QVERIFY(pages->printout()->previewOpen());
    QCOMPARE(pages->printout()->cellText(2, 1), QStringLiteral("自 [2012-11-01] 至 [2012-11-30]　账户：现金"));
    QCOMPARE(pages->printout()->cellText(5, 2), QStringLiteral("晚餐"));
    choose(filter, "（无账户）");
    QCOMPARE(rows(), QStringList{"午餐|20.00|0.00"});
    QCOMPARE(totals(), (QStringList{"20.00", "0.00", "-20.00", "0.67", "0.00"}));
    // The summary keeps the filter.
    choose(filter, "招商银行");
    click(view(), "合计查看按钮");
    QCOMPARE(rows(), QStringList{"|0.00|5000.00"});
    QCOMPARE(list->cellText(0, 0), QStringLiteral("月薪"));
    QCOMPARE(totals(), (QStringList{"0.00", "5000.00", "5000.00", "0.00", "166.67"}));
    click(view(), "详细查看按钮");
    choose(filter, "全部账户");
    QCOMPARE(rows(), everything);
    QCOMPARE(totals(), everyTotal);
    click(view(), "打印列表按钮");
    QCOMPARE(pages->printout()->cellText(2, 1), QStringLiteral("自 [2012-11-01] 至 [2012-11-30]"));

    // An account that goes away while it is chosen takes the filter back to all accounts.
    choose(filter, "微信");
    QCOMPARE(list->rowCount(), 0);
    prompter.answers = {true};
    QVERIFY(deleteAccount(userConnection, userRecordset, wallet, prompter));
    viewPage->refreshAccounts();
    QCOMPARE(shown->text(), QStringLiteral("全部账户"));
    QCOMPARE(rows(), everything);
    QCOMPARE(filter->findText("微信"), -1);

    // An account made elsewhere (an import, another computer) is listed at the next view.
    const QString longName = QStringLiteral("招商银行信用卡白金卡");
    QVERIFY(newAccount(longName));
    click(view(), "详细查看按钮");
    choose(filter, longName);
    // A name longer than the narrow box is cut short with "…" and shows whole as a tip.
    QVERIFY2(shown->text().endsWith(u'…') && shown->text().size() < longName.size(), qPrintable(shown->text()));
    QCOMPARE(shown->toolTip(), longName);

    // A new session starts with all accounts.
    choose(filter, "（无账户）");
    window->logOut();
    unitOf<DateBox>(view(), "开始日期框")->setDateTime(QDateTime(QDate(2012, 11, 1), QTime(0, 0)));
    unitOf<EditBox>(view(), "登录用户名框")->setText("张三");
    unitOf<EditBox>(view(), "登录密码框")->setText("pw");
    click(view(), "登录按钮");
    QVERIFY(window->loggedIn());
    QCOMPARE(shown->text(), QStringLiteral("全部账户"));
    QCOMPARE(rows(), everything);
    QCOMPARE(prompter.questions, QStringList{"是否真的要删除选中的账户？"});
    QCOMPARE(prompter.messages, QStringList());
}

QTEST_MAIN(TestAccountBoxes)
#include "tst_accountboxes.moc"
