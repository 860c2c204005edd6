// The accounts page and its windows through the real main window, on a ledger of a logged-in
// user (a file, or the server's database in the server run): balances and net worth on a day,
// closed accounts, the account, transfer and reconcile windows, the register and the charts.
#include "shellfixture.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "dataaccess/instances.h"
#include "dataaccess/pg/serverstore.h"
#include "ledger/entry.h"
#include "shell/balancechartwindow.h"
#include "shell/mainwindow.h"
#include "shell/sessionpages.h"
#include "support/scriptedprompter.h"
#include "ui/listview.h"
#include "users/userdirectory.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

class TestAccountsPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pageIsReachedAfterLogin();
    void balancesOnADay_data();
    void balancesOnADay();
    void closedAccountsHiddenAndShown();
    void accountWindowKeepsADebtBelowZero();
    void deletingAnAccount();
    void transferThroughTheWindow();
    void transferWindowRefusesOneAccountOnBothSides();
    void reconcileBooksAnAdjustment_data();
    void reconcileBooksAnAdjustment();
    void chartsOfNetWorthAndOneAccount();
    void anotherComputersChangeIsShown();

private:
    // 现金 500, 招商银行 10000 and a credit card owing 2000 from 1 January; an empty closed wallet;
    // the card pays 120.50 on 10 March, the bank takes a salary of 5000 on 15 March.
    void seedLedger();
    qint64 account(const QString &name, const QString &kind, int order, qint64 openingCents, bool closed = false);
    void record(const QString &day, const QString &expense, const QString &income, qint64 accountId);
    void logIn();
    void openPage();
    void chooseAccount(const QString &name);
    void chooseDay(const char *unit, const QDate &day);
    // The visible window of that layout the page opened.
    LayoutWindow *openedWindow(const QString &layout);
    LayoutWindow *page() { return window->page("accounts"); }
    // The rows of the accounts list as "name|kind|side|balance".
    QStringList accountRows();
    // The rows of the register as "day|what|in|out|balance|remark".
    QStringList registerRows();
    QString netWorthText() { return unitOf<TransparentLabel>(page(), "净资产标签")->text(); }

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<SessionPages> pages;
    ScriptedPrompter prompter;
    ScriptedPrompter seeding;
    qint64 cash = 0, bank = 0, card = 0, wallet = 0;
};

void TestAccountsPage::init()
{
    Clock::setFixed(QDateTime(QDate(2026, 3, 31), QTime(20, 0)));
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tavrix", "kelm").clear();
    folder = std::make_unique<ProgramFolder>();
    window = std::make_unique<MainWindow>();
    QSignalSpy opened(window.get(), &MainWindow::directoryOpened);
    QCOMPARE(window->start(), StartupResult::Started);
    prompter = ScriptedPrompter();
    pages = std::make_unique<SessionPages>(window.get(), prompter);
    // The splash's ticks until the window shows; on the server the user directory is opened then.
    for (int i = 0; i < 3 && !window->isVisible(); ++i)
        window->splashTick();
    QTRY_COMPARE(opened.count(), 1);

    pages->openRegistration();
    LayoutWindow *registration = pages->registrationWindow();
    unitOf<EditBox>(registration, "用户名框")->setText("张三");
    unitOf<EditBox>(registration, "新的密码框")->setText("pw");
    unitOf<EditBox>(registration, "确认密码框")->setText("pw");
    unitOf<GraphicButton>(registration, "图形按钮3")->click();
    logIn();
    QVERIFY(window->loggedIn());
    prompter = ScriptedPrompter();
}

void TestAccountsPage::logIn()
{
    LayoutWindow *view = window->page("view");
    unitOf<EditBox>(view, "登录用户名框")->setText("张三");
    unitOf<EditBox>(view, "登录密码框")->setText("pw");
    unitOf<GraphicButton>(view, "登录按钮")->click();
}

void TestAccountsPage::cleanup()
{
    pages.reset();
    window.reset();
    closeSessionData();
    folder.reset();
    Clock::useSystemTime();
}

qint64 TestAccountsPage::account(const QString &name, const QString &kind, int order, qint64 openingCents, bool closed)
{
    Account a;
    a.name = name;
    a.kind = kind;
    a.debt = kindIsDebt(kind, name);
    a.openingCents = openingCents;
    a.openingDay = QDate(2026, 1, 1);
    a.order = order;
    a.closed = closed;
    if (!saveAccount(userConnection, userRecordset, &a, seeding))
        return 0;
    return a.id;
}

void TestAccountsPage::record(const QString &day, const QString &expense, const QString &income, qint64 accountId)
{
    QVERIFY(saveNewRecords(userConnection, {PendingRow{"生活", "早餐", expense, income, "张三", day, {}, accountId}}, seeding));
}

void TestAccountsPage::seedLedger()
{
    cash = account("现金", "现金", 1, 50000);
    bank = account("招商银行", "储蓄卡", 2, 1000000);
    card = account("信用卡", "信用卡", 3, -200000);
    wallet = account("旧钱包", "现金", 4, 0, true);
    QVERIFY(cash && bank && card && wallet);
    record("2026-03-10", "120.50", "0", card);
    record("2026-03-15", "0", "5000", bank);
    QVERIFY2(seeding.messages.isEmpty(), qPrintable(seeding.messages.join(u'\n')));
}

void TestAccountsPage::openPage()
{
    unitOf<GraphicButton>(window.get(), "账户按钮")->click();
    QVERIFY(page()->isVisible());
}

void TestAccountsPage::chooseAccount(const QString &name)
{
    auto *list = unitOf<ListView>(page(), "账户列表框");
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->cellText(row, 0) == name)
            return list->selectRow(row);
    QFAIL(qPrintable(QStringLiteral("no account %1 in the list").arg(name)));
}

void TestAccountsPage::chooseDay(const char *unit, const QDate &day)
{
    unitOf<DateBox>(page(), unit)->setDateTime(QDateTime(day, QTime(0, 0)));
}

LayoutWindow *TestAccountsPage::openedWindow(const QString &layout)
{
    for (LayoutWindow *each : window->findChildren<LayoutWindow *>())
        if (each->layoutName() == layout && each->isVisible())
            return each;
    return nullptr;
}

QStringList TestAccountsPage::accountRows()
{
    auto *list = unitOf<ListView>(page(), "账户列表框");
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows.append(QStringList{list->cellText(row, 0), list->cellText(row, 1), list->cellText(row, 2), list->cellText(row, 3)}.join(u'|'));
    return rows;
}

QStringList TestAccountsPage::registerRows()
{
    auto *list = unitOf<ListView>(page(), "明细列表框");
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows.append(QStringList{list->cellText(row, 0), list->cellText(row, 1), list->cellText(row, 3), list->cellText(row, 4),
                                list->cellText(row, 5), list->cellText(row, 6)}
                        .join(u'|'));
    return rows;
}

void TestAccountsPage::pageIsReachedAfterLogin()
{
    // Logged out, the gate stops the way in; logged in, the page shows with the highlight under
    // its button and an empty ledger asks for a first account.
    window->logOut();
    {
        PromptAnswerer answerer;
        unitOf<GraphicButton>(window.get(), "账户按钮")->click();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QStringLiteral("请先登录！"));
    }
    QVERIFY(!page()->isVisible());
    logIn();
    QVERIFY(window->loggedIn());
    openPage();
    QVERIFY(window->page("view")->isHidden());
    QVERIFY(window->highlightVisible());
    QCOMPARE(window->highlightPosition(), QPoint(577, 110));
    QCOMPARE(netWorthText(), QStringLiteral("还没有账户，请点击“新建账户”。"));
    QVERIFY(page()->isValid());
}

void TestAccountsPage::balancesOnADay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("netWorth");
    QTest::newRow("today") << QDate(2026, 3, 31)
                           << QStringList{"现金|现金|资产|500.00", "招商银行|储蓄卡|资产|15000.00", "信用卡|信用卡|负债|-2120.50"}
                           << "资产 15500.00 − 负债 2120.50 = 净资产 13379.50 元";
    QTest::newRow("before the salary") << QDate(2026, 3, 14)
                                       << QStringList{"现金|现金|资产|500.00", "招商银行|储蓄卡|资产|10000.00", "信用卡|信用卡|负债|-2120.50"}
                                       << "资产 10500.00 − 负债 2120.50 = 净资产 8379.50 元";
    QTest::newRow("the day the card paid") << QDate(2026, 3, 10)
                                           << QStringList{"现金|现金|资产|500.00", "招商银行|储蓄卡|资产|10000.00", "信用卡|信用卡|负债|-2120.50"}
                                           << "资产 10500.00 − 负债 2120.50 = 净资产 8379.50 元";
    QTest::newRow("before the opening day") << QDate(2025, 12, 31)
                                            << QStringList{"现金|现金|资产|0.00", "招商银行|储蓄卡|资产|0.00", "信用卡|信用卡|负债|0.00"}
                                            << "资产 0.00 − 负债 0.00 = 净资产 0.00 元";
}

void TestAccountsPage::balancesOnADay()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, rows);
    QFETCH(QString, netWorth);
    seedLedger();
    openPage();
    chooseDay("余额日期框", day);
    QCOMPARE(accountRows(), rows);
    QCOMPARE(netWorthText(), netWorth);
    QCOMPARE(unitOf<Label>(page(), "余额日期标签")->text(), day.toString("yyyy-MM-dd"));
    QVERIFY(prompter.messages.isEmpty());
}

void TestAccountsPage::closedAccountsHiddenAndShown()
{
    seedLedger();
    // A closed account that still holds money counts in the net worth while it is hidden.
    Transfer kept{0, QDate(2026, 3, 20), cash, wallet, 10000, {}, {}, false};
    QVERIFY(saveTransfer(userConnection, userRecordset, &kept, seeding));
    openPage();
    QCOMPARE(accountRows().size(), 3);
    QCOMPARE(netWorthText(), QStringLiteral("资产 15500.00 − 负债 2120.50 = 净资产 13379.50 元"));
    auto *showClosed = unitOf<TransparentLabel>(page(), "显示关闭标签");
    QTest::mouseClick(showClosed, Qt::LeftButton);
    QCOMPARE(accountRows().size(), 4);
    QCOMPARE(accountRows().last(), QStringLiteral("旧钱包（已关闭）|现金|资产|100.00"));
    QVERIFY(showClosed->text().startsWith(QStringLiteral("▣")));
    QTest::mouseClick(showClosed, Qt::LeftButton);
    QCOMPARE(accountRows().size(), 3);
    QVERIFY(!accountRows().join(u'\n').contains(QStringLiteral("旧钱包")));
}

void TestAccountsPage::accountWindowKeepsADebtBelowZero()
{
    openPage();
    unitOf<GraphicButton>(page(), "新建账户按钮")->click();
    LayoutWindow *editor = openedWindow("account");
    QVERIFY(editor && editor->isValid());
    QCOMPARE(unitOf<TransparentLabel>(editor, "标题标签")->text(), QStringLiteral("新建账户"));
    // Choosing the kind proposes whether the account is a debt, and the opening is then what is owed.
    unitOf<EditBox>(editor, "名称框")->setText("花呗");
    auto *kinds = unitOf<ComboBox>(editor, "类型组合框");
    kinds->setCurrentIndex(kinds->findText("其他"));
    emit kinds->textActivated("其他");
    QVERIFY(unitOf<TransparentLabel>(editor, "负债标签")->text().startsWith(QStringLiteral("▣")));
    QCOMPARE(unitOf<TransparentLabel>(editor, "期初说明标签")->text(), QStringLiteral("期初欠款："));
    unitOf<EditBox>(editor, "期初余额框")->setText("1,000");
    unitOf<GraphicButton>(editor, "保存按钮")->click();
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.join(u'\n')));
    QTRY_VERIFY(!openedWindow("account"));
    QCOMPARE(accountRows(), QStringList{"花呗|其他|负债|-1000.00"});
    QCOMPARE(netWorthText(), QStringLiteral("资产 0.00 − 负债 1000.00 = 净资产 -1000.00 元"));
    // The entry page's box and the view page's filter offer the new account at once.
    const char *boxes[][3] = {{"entry", "账户组合框", "账户外形框"}, {"view", "账户筛选组合框", "账户筛选外形框"}};
    for (const auto &[pageName, combo, shape] : boxes) {
        QVERIFY2(unitOf<ComboBox>(window->page(pageName), combo)->findText("花呗") >= 0, combo);
        QVERIFY2(!unitOf<QWidget>(window->page(pageName), shape)->isHidden(), shape);
    }

    // Changed, it shows the debt as owed again; closed, it leaves the list.
    chooseAccount("花呗");
    unitOf<GraphicButton>(page(), "修改账户按钮")->click();
    editor = openedWindow("account");
    QVERIFY(editor);
    QCOMPARE(unitOf<EditBox>(editor, "期初余额框")->text(), QStringLiteral("1000.00"));
    QCOMPARE(unitOf<Label>(editor, "类型标签")->text(), QStringLiteral("其他"));
    unitOf<EditBox>(editor, "顺序框")->setText("x");
    unitOf<GraphicButton>(editor, "保存按钮")->click();
    QCOMPARE(prompter.messages, QStringList{"排列顺序必须是整数！"});
    QVERIFY(editor->isVisible());
    unitOf<EditBox>(editor, "顺序框")->setText("3");
    QTest::mouseClick(unitOf<TransparentLabel>(editor, "关闭账户标签"), Qt::LeftButton);
    unitOf<GraphicButton>(editor, "保存按钮")->click();
    QTRY_VERIFY(!openedWindow("account"));
    QVERIFY(accountRows().isEmpty());
    const QList<Account> stored = listAccounts(userRecordset, true);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].openingCents, -100000);
    QVERIFY(stored[0].debt && stored[0].closed);
    QCOMPARE(stored[0].order, 3);
}

void TestAccountsPage::deletingAnAccount()
{
    seedLedger();
    const qint64 spare = account("零钱罐", "现金", 5, 0);
    openPage();
    unitOf<GraphicButton>(page(), "删除账户按钮")->click();
    QCOMPARE(prompter.messages, QStringList{"请先在列表中选择一个账户！"});
    // An unused account goes; a used one is closed after the question.
    prompter.answers = {true, true};
    chooseAccount("零钱罐");
    unitOf<GraphicButton>(page(), "删除账户按钮")->click();
    chooseAccount("信用卡");
    unitOf<GraphicButton>(page(), "删除账户按钮")->click();
    QCOMPARE(prompter.questions.size(), 2);
    QCOMPARE(accountRows(), (QStringList{"现金|现金|资产|500.00", "招商银行|储蓄卡|资产|15000.00"}));
    bool stillThere = false;
    for (const Account &a : listAccounts(userRecordset, true)) {
        QVERIFY(a.id != spare);
        stillThere |= a.id == card && a.closed;
    }
    QVERIFY(stillThere);
}

void TestAccountsPage::transferThroughTheWindow()
{
    seedLedger();
    openPage();
    chooseAccount("招商银行");
    unitOf<GraphicButton>(page(), "转账按钮")->click();
    LayoutWindow *transfer = openedWindow("transfer");
    QVERIFY(transfer && transfer->isValid());
    QCOMPARE(unitOf<Label>(transfer, "转出标签")->text(), QStringLiteral("招商银行"));
    QCOMPARE(unitOf<Label>(transfer, "转入标签")->text(), QStringLiteral("（请选择账户）"));
    QVERIFY(unitOf<GraphicButton>(transfer, "删除按钮")->isHidden());
    auto *to = unitOf<ComboBox>(transfer, "转入组合框");
    QCOMPARE(to->findText("旧钱包"), -1); // closed accounts are not offered
    to->setCurrentIndex(to->findData(cash));
    QCOMPARE(unitOf<Label>(transfer, "转入标签")->text(), QStringLiteral("现金"));
    unitOf<EditBox>(transfer, "金额框")->setText("300");
    unitOf<EditBox>(transfer, "备注框")->setText("取现");
    unitOf<GraphicButton>(transfer, "保存按钮")->click();
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.join(u'\n')));
    QTRY_VERIFY(!openedWindow("transfer"));

    // Both accounts change, the net worth does not; each register shows its side.
    QCOMPARE(accountRows(), (QStringList{"现金|现金|资产|800.00", "招商银行|储蓄卡|资产|14700.00", "信用卡|信用卡|负债|-2120.50"}));
    QCOMPARE(netWorthText(), QStringLiteral("资产 15500.00 − 负债 2120.50 = 净资产 13379.50 元"));
    QCOMPARE(registerRows(), (QStringList{"2026-01-01|期初余额|10000.00||10000.00|", "2026-03-15|生活/早餐|5000.00||15000.00|",
                                          "2026-03-31|转出：到现金||300.00|14700.00|取现"}));
    chooseAccount("现金");
    QCOMPARE(unitOf<TransparentLabel>(page(), "明细标题标签")->text(), QStringLiteral("账户明细：现金"));
    QCOMPARE(registerRows(), (QStringList{"2026-01-01|期初余额|500.00||500.00|", "2026-03-31|转入：从招商银行|300.00||800.00|取现"}));

    // The register's line opens the transfer, which is changed there, then deleted.
    auto *lines = unitOf<ListView>(page(), "明细列表框");
    lines->selectRow(0);
    unitOf<GraphicButton>(page(), "修改本行按钮")->click();
    QCOMPARE(prompter.messages, QStringList{"期初余额请点击“修改账户”修改。"});
    lines->selectRow(1);
    unitOf<GraphicButton>(page(), "修改本行按钮")->click();
    transfer = openedWindow("transfer");
    QVERIFY(transfer);
    QCOMPARE(unitOf<TransparentLabel>(transfer, "标题标签")->text(), QStringLiteral("修改转账"));
    QCOMPARE(unitOf<EditBox>(transfer, "金额框")->text(), QStringLiteral("300.00"));
    unitOf<EditBox>(transfer, "金额框")->setText("200");
    unitOf<GraphicButton>(transfer, "保存按钮")->click();
    QTRY_VERIFY(!openedWindow("transfer"));
    QCOMPARE(registerRows().last(), QStringLiteral("2026-03-31|转入：从招商银行|200.00||700.00|取现"));
    QCOMPARE(accountRows().at(1), QStringLiteral("招商银行|储蓄卡|资产|14800.00"));

    lines->selectRow(1);
    unitOf<GraphicButton>(page(), "修改本行按钮")->click();
    transfer = openedWindow("transfer");
    QVERIFY(transfer);
    prompter.answers = {true};
    unitOf<GraphicButton>(transfer, "删除按钮")->click();
    QCOMPARE(prompter.questions, QStringList{"是否真的要删除选中的转账？"});
    QTRY_VERIFY(!openedWindow("transfer"));
    QCOMPARE(registerRows(), QStringList{"2026-01-01|期初余额|500.00||500.00|"});
    QCOMPARE(accountRows().first(), QStringLiteral("现金|现金|资产|500.00"));

    // A record's line is changed on the view page.
    chooseAccount("信用卡");
    lines->selectRow(1);
    unitOf<GraphicButton>(page(), "修改本行按钮")->click();
    QCOMPARE(prompter.messages.last(), QStringLiteral("这是一笔收支记录，请在“查看”页面修改。"));
    QVERIFY(!openedWindow("transfer"));
}

void TestAccountsPage::transferWindowRefusesOneAccountOnBothSides()
{
    seedLedger();
    openPage();
    chooseAccount("现金");
    unitOf<GraphicButton>(page(), "转账按钮")->click();
    LayoutWindow *transfer = openedWindow("transfer");
    QVERIFY(transfer);
    auto *to = unitOf<ComboBox>(transfer, "转入组合框");
    to->setCurrentIndex(to->findData(cash));
    unitOf<EditBox>(transfer, "金额框")->setText("abc");
    unitOf<GraphicButton>(transfer, "保存按钮")->click();
    unitOf<EditBox>(transfer, "金额框")->setText("10");
    unitOf<GraphicButton>(transfer, "保存按钮")->click();
    QCOMPARE(prompter.messages, (QStringList{"请输入转账金额，金额必须大于0！", "转出账户和转入账户不能是同一个账户！"}));
    QVERIFY(transfer->isVisible());
    userRecordset.Open("select count(*) from zzsj");
    QCOMPARE(userRecordset.GetInteger(0), 0);
    unitOf<GraphicButton>(transfer, "取消按钮")->click();
    QTRY_VERIFY(!openedWindow("transfer"));
}

void TestAccountsPage::reconcileBooksAnAdjustment_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("oursCaption");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("balanceAfter");
    QTest::addColumn<QString>("registerLine");
    QTest::addColumn<qint64>("statedCents");
    QTest::newRow("cash short") << "现金" << "480" << "账上余额：" << "500.00" << "-20.00" << "现金|现金|资产|480.00"
                                << "2026-03-31|余额调整||20.00|480.00|对账调整" << qint64(48000);
    QTest::newRow("bank over") << "招商银行" << "15000.35" << "账上余额：" << "15000.00" << "0.35"
                               << "招商银行|储蓄卡|资产|15000.35" << "2026-03-31|余额调整|0.35||15000.35|对账调整" << qint64(1500035);
    // The card's bill shows what is owed: 2200 owed is a balance of -2200.
    QTest::newRow("card owes more") << "信用卡" << "2200" << "账上欠款：" << "2120.50" << "79.50" << "信用卡|信用卡|负债|-2200.00"
                                    << "2026-03-31|余额调整||79.50|-2200.00|对账调整" << qint64(-220000);
}

void TestAccountsPage::reconcileBooksAnAdjustment()
{
    QFETCH(QString, account);
    QFETCH(QString, typed);
    QFETCH(QString, oursCaption);
    QFETCH(QString, ours);
    QFETCH(QString, difference);
    QFETCH(QString, balanceAfter);
    QFETCH(QString, registerLine);
    QFETCH(qint64, statedCents);
    seedLedger();
    openPage();
    chooseAccount(account);
    unitOf<GraphicButton>(page(), "对账按钮")->click();
    LayoutWindow *reconcile = openedWindow("reconcile");
    QVERIFY(reconcile && reconcile->isValid());
    QCOMPARE(unitOf<TransparentLabel>(reconcile, "账户名称标签")->text(), account);
    QCOMPARE(unitOf<Label>(reconcile, "日期标签")->text(), QStringLiteral("2026-03-31"));
    unitOf<EditBox>(reconcile, "实际余额框")->setText(typed);
    QCOMPARE(unitOf<TransparentLabel>(reconcile, "账上说明标签")->text(), oursCaption);
    QCOMPARE(unitOf<TransparentLabel>(reconcile, "账上余额标签")->text(), ours);
    QCOMPARE(unitOf<TransparentLabel>(reconcile, "差额标签")->text(), difference);
    prompter.answers = {true};
    unitOf<GraphicButton>(reconcile, "记入调整按钮")->click();
    QCOMPARE(prompter.questions.size(), 1);
    QTRY_VERIFY(!openedWindow("reconcile"));
    QVERIFY(accountRows().contains(balanceAfter));
    QCOMPARE(registerRows().last(), registerLine);
    // Checked again on the same day, the balances agree and nothing more is booked.
    const qint64 id = account == "现金" ? cash : account == "信用卡" ? card : bank;
    QCOMPARE(reconcileDifference(userRecordset, id, QDate(2026, 3, 31), statedCents), 0);
}

void TestAccountsPage::chartsOfNetWorthAndOneAccount()
{
    seedLedger();
    openPage();
    unitOf<GraphicButton>(page(), "余额走势按钮")->click();
    QCOMPARE(prompter.messages, QStringList{"请先在列表中选择一个账户！"});
    QVERIFY(!window->findChild<BalanceChartWindow *>());

    unitOf<GraphicButton>(page(), "净资产走势按钮")->click();
    auto *chart = window->findChild<BalanceChartWindow *>();
    QVERIFY(chart && chart->isVisible() && chart->isValid());
    QCOMPARE(chart->accountId(), 0);
    // The last year by month ends: nothing before January, the openings then, March's records.
    auto *line = qobject_cast<QLineSeries *>(chart->chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), 12);
    QCOMPARE(line->at(8).y(), 0.0);
    QCOMPARE(line->at(9).y(), 8500.0);
    QCOMPARE(line->at(11).y(), 13379.5);
    QVERIFY(chart->captionText().contains(QStringLiteral("2025年4月至2026年3月的月末净资产")));
    // Three years name every third month under the line, each month name of every year kept.
    QTest::mouseClick(unitOf<TransparentLabel>(chart, "近三年标签"), Qt::LeftButton);
    line = qobject_cast<QLineSeries *>(chart->chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), 36);
    auto *months = qobject_cast<QCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(months);
    QCOMPARE(months->count(), 12);
    QTest::mouseClick(unitOf<TransparentLabel>(chart, "近一年标签"), Qt::LeftButton);

    // One account's line, and the whole ledger starts at its first month.
    chooseAccount("信用卡");
    unitOf<GraphicButton>(page(), "余额走势按钮")->click();
    QCOMPARE(window->findChildren<BalanceChartWindow *>().size(), 1);
    QCOMPARE(chart->accountId(), card);
    QTest::mouseClick(unitOf<TransparentLabel>(chart, "全部标签"), Qt::LeftButton);
    QCOMPARE(chart->range(), BalanceRange::Whole);
    line = qobject_cast<QLineSeries *>(chart->chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), 3);
    QCOMPARE(line->at(0).y(), -2000.0);
    QCOMPARE(line->at(2).y(), -2120.5);
    QCOMPARE(chart->points().first().day, QDate(2026, 1, 31));

    // A transfer booked on the page is drawn at once: the card paid off from the bank.
    chooseAccount("招商银行");
    unitOf<GraphicButton>(page(), "转账按钮")->click();
    LayoutWindow *transfer = openedWindow("transfer");
    QVERIFY(transfer);
    auto *to = unitOf<ComboBox>(transfer, "转入组合框");
    to->setCurrentIndex(to->findData(card));
    unitOf<EditBox>(transfer, "金额框")->setText("2120.50");
    unitOf<GraphicButton>(transfer, "保存按钮")->click();
    QTRY_VERIFY(!openedWindow("transfer"));
    line = qobject_cast<QLineSeries *>(chart->chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->at(2).y(), 0.0);

    // A saved picture is a PNG of the chart.
    prompter.files = {folder->path("trend.png")};
    chart->savePicture();
    QCOMPARE(prompter.messages.last(), QStringLiteral("保存图片成功！"));
    QImage saved(folder->path("trend.png"));
    QVERIFY(!saved.isNull() && saved.width() > 700);

    // The window goes with the session.
    QPointer<BalanceChartWindow> gone(chart);
    window->logOut();
    QTRY_VERIFY(!gone);
}

void TestAccountsPage::anotherComputersChangeIsShown()
{
    if (!databaseServer())
        QSKIP("the files of one computer need no watch: the server run tells another computer's change");
    seedLedger();
    openPage();
    chooseAccount("现金");
    // Another computer (psql, with the household's login) moves money from the bank into the cash.
    QProcess psql;
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        databaseServer()->connection, QStringLiteral("-c"),
                                        QStringLiteral("insert into %1.zzsj(rq,zczh,zrzh,je,bz,tz) values ('2026-03-30',%2,%3,25,'',0)")
                                            .arg(serverSchemaOf(ledgerPath("张三")))
                                            .arg(bank)
                                            .arg(cash)});
    QVERIFY(psql.waitForFinished(30000));
    QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
    QTRY_COMPARE_WITH_TIMEOUT(accountRows().first(), QStringLiteral("现金|现金|资产|525.00"), 10000);
    QCOMPARE(registerRows().last(), QStringLiteral("2026-03-30|转入：从招商银行|25.00||525.00|"));
    QCOMPARE(unitOf<ListView>(page(), "账户列表框")->cellText(unitOf<ListView>(page(), "账户列表框")->selectedRow(), 0), QStringLiteral("现金"));
}

QTEST_MAIN(TestAccountsPage)
#include "tst_accountspage.moc"
