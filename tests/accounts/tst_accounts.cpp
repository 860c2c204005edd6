// Accounts, transfers, balances, registers and checking a balance, on a real ledger (a file, or
// the server's database in the server run).
#include "dataaccess/ledgerfixture.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "common/datetext.h"
#include "common/texttable.h"
#include "dataaccess/instances.h"
#include "dataaccess/pg/serverstore.h"
#include "ledger/entry.h"
#include "ledger/lookups.h"
#include "ledger/schema.h"
#include "support/scriptedprompter.h"

class TestAccounts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void accountChecks_data();
    void accountChecks();
    void balancesThroughEverything();
    void registerRunsTheBalance();
    void checkingABalance();
    void transferChecks_data();
    void transferChecks();
    void balanceSeries();
    void proposedAccounts_data();
    void proposedAccounts();
    void olderLedgerGainsTheTables();

private:
    qint64 account(const QString &name, const QString &kind, qint64 openingCents = 0, const QDate &openingDay = {});
    qint64 record(const QString &day, const QString &expense, const QString &income, qint64 accountId);
    QHash<qint64, qint64> balances(const QDate &day);

    LedgerFolder *folder = nullptr;
    ScriptedPrompter prompter;
};

void TestAccounts::init()
{
    Clock::setFixed(QDateTime(QDate(2026, 3, 31), QTime(20, 0)));
    folder = new LedgerFolder;
    QVERIFY(folder->openLedger("张三", userConnection, userRecordset));
    prompter = ScriptedPrompter();
}

void TestAccounts::cleanup()
{
    userRecordset.Close();
    userConnection.Close();
    delete folder;
    Clock::useSystemTime();
}

qint64 TestAccounts::account(const QString &name, const QString &kind, qint64 openingCents, const QDate &openingDay)
{
    Account a;
    a.name = name;
    a.kind = kind;
    a.debt = kindIsDebt(kind, name);
    a.openingCents = openingCents;
    a.openingDay = openingDay;
    if (!saveAccount(userConnection, userRecordset, &a, prompter))
        return 0;
    return a.id;
}

qint64 TestAccounts::record(const QString &day, const QString &expense, const QString &income, qint64 accountId)
{
    PendingRow row{"生活", "早餐", expense, income, "张三", day, {}, accountId};
    if (!saveNewRecords(userConnection, {row}, prompter))
        return 0;
    userRecordset.Open("select max(id) from lcsj");
    return userRecordset.GetInteger(0);
}

static Transfer transfer(const QDate &day, qint64 from, qint64 to, qint64 cents, const QString &remark = {}, bool adjustment = false)
{
    Transfer t;
    t.day = day;
    t.from = from;
    t.to = to;
    t.cents = cents;
    t.remark = remark;
    t.adjustment = adjustment;
    return t;
}

QHash<qint64, qint64> TestAccounts::balances(const QDate &day)
{
    QHash<qint64, qint64> b;
    if (!accountBalances(userRecordset, day, &b))
        b.insert(-1, -1);
    return b;
}

void TestAccounts::accountChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved") << "现金" << "现金" << "";
    QTest::newRow("blank name") << "  " << "现金" << "请输入账户名称！";
    QTest::newRow("too long") << QString(51, u'钱') << "现金" << "账户名称不能超过50个字！";
    QTest::newRow("unknown kind") << "钱包" << "宝箱" << "请选择账户类型！";
    QTest::newRow("taken, in another letter case") << "WALLET" << "现金" << "已经有一个叫“WALLET”的账户了！";
}

void TestAccounts::accountChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QVERIFY(account("wallet", "现金") > 0);
    const qint64 id = account(name, kind);
    QCOMPARE(prompter.messages.value(0), message);
    QCOMPARE(id > 0, message.isEmpty());
    QCOMPARE(listAccounts(userRecordset).size(), message.isEmpty() ? 2 : 1);
}

void TestAccounts::balancesThroughEverything()
{
    const qint64 cash = account("现金", "现金", 10000, QDate(2026, 1, 1));
    const qint64 card = account("招商银行 9876", "储蓄卡", 500000);
    const qint64 credit = account("招商银行信用卡 1234", "信用卡", -20000, QDate(2026, 1, 1));
    QVERIFY(cash && card && credit);
    QVERIFY(listAccounts(userRecordset)[2].debt);

    // Spending on the credit card deepens the debt; a salary on the card; cash for breakfast.
    QVERIFY(record("2026-02-01", "300.00", "0.00", credit));
    QVERIFY(record("2026-02-05", "0.00", "8000.00", card));
    const qint64 breakfast = record("2026-02-06", "12.50", "0.00", cash);
    QVERIFY(record("2026-02-07", "99.00", "0.00", 0)); // a record without an account counts nowhere
    // Repaying the card and taking cash out move money between accounts.
    Transfer repay = transfer(QDate(2026, 2, 10), card, credit, 50000, "还信用卡");
    QVERIFY(saveTransfer(userConnection, userRecordset, &repay, prompter));
    Transfer cashOut = transfer(QDate(2026, 2, 11), card, cash, 20000, "取现");
    QVERIFY(saveTransfer(userConnection, userRecordset, &cashOut, prompter));
    QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.messages.join('\n')));

    QHash<qint64, qint64> b = balances(QDate(2026, 2, 28));
    QCOMPARE(b.value(cash), 10000 - 1250 + 20000);
    QCOMPARE(b.value(card), 500000 + 800000 - 50000 - 20000);
    QCOMPARE(b.value(credit), -20000 - 30000 + 50000);
    // Transfers leave the net worth as it is: income minus expenses plus the opening balances.
    QCOMPARE(netWorth(b), 10000 + 500000 - 20000 - 30000 + 800000 - 1250);
    QCOMPARE(balances(QDate(9999, 12, 31)), b); // the last day there is
    // Before the opening day of the cash, its opening balance does not count yet.
    QCOMPARE(balances(QDate(2025, 12, 31)).value(cash), 0);
    QCOMPARE(balanceOn(userRecordset, card, QDate(2026, 2, 10)), 500000 + 800000 - 50000);

    // Editing a transfer changes both sides at once; so does deleting it.
    repay.cents = 30000;
    QVERIFY(saveTransfer(userConnection, userRecordset, &repay, prompter));
    b = balances(QDate(2026, 2, 28));
    QCOMPARE(b.value(card), 500000 + 800000 - 30000 - 20000);
    QCOMPARE(b.value(credit), -20000 - 30000 + 30000);
    prompter.answers = {true};
    QVERIFY(deleteTransfer(userConnection, cashOut.id, prompter));
    b = balances(QDate(2026, 2, 28));
    QCOMPARE(b.value(cash), 10000 - 1250);
    QCOMPARE(b.value(card), 500000 + 800000 - 30000);

    // Moving a record to another account, and deleting one.
    RecordForm loaded;
    QVERIFY(loadRecord(userConnection, userRecordset, breakfast, &loaded));
    QCOMPARE(loaded.account, cash);
    EntryForm form{loaded.type, loaded.name, loaded.person, loaded.remark, loaded.day, "20", expenseKind, card};
    CheckedEntry checked;
    QVERIFY(checkEntry(form, prompter, &checked));
    RecordForm theirs;
    QCOMPARE(saveModifiedRecord(userConnection, userRecordset, breakfast, loaded, form, checked, prompter, &theirs), ModifyOutcome::Saved);
    b = balances(QDate(2026, 2, 28));
    QCOMPARE(b.value(cash), 10000);
    QCOMPARE(b.value(card), 500000 + 800000 - 30000 - 2000);
    prompter.answers = {true};
    QVERIFY(deleteRecord(userConnection, breakfast, prompter, {}));
    QCOMPARE(balances(QDate(2026, 2, 28)).value(card), 500000 + 800000 - 30000);
    userRecordset.Open("select count(*) from lczh");
    QCOMPARE(userRecordset.GetInteger(0), 2); // the deleted record's line went with it

    // A closed account keeps its history, and its balance counts; it leaves the lists.
    prompter.answers = {true};
    QVERIFY(deleteAccount(userConnection, userRecordset, credit, prompter));
    QCOMPARE(listAccounts(userRecordset).size(), 2);
    QCOMPARE(listAccounts(userRecordset, true).size(), 3);
    QCOMPARE(balances(QDate(2026, 2, 28)).value(credit), -20000 - 30000 + 30000);
}

void TestAccounts::registerRunsTheBalance()
{
    const qint64 card = account("工商银行 1111", "储蓄卡", 100000, QDate(2026, 1, 1));
    const qint64 cash = account("现金", "现金");
    QVERIFY(record("2026-01-05", "0.00", "5000.00", card));
    QVERIFY(record("2026-01-03", "200.00", "0.00", card));
    Transfer out = transfer(QDate(2026, 1, 3), card, cash, 30000, "取现");
    QVERIFY(saveTransfer(userConnection, userRecordset, &out, prompter));

    const auto lines = [&](const QDate &from, const QDate &to) {
        QStringList shown;
        const bool ok = readRegister(userRecordset, card, from, to, [&](const RegisterLine &l) {
            shown.append(QStringLiteral("%1 %2 +%3 -%4 =%5").arg(dateText(l.day, 1), l.what, centsAmount(l.inCents), centsAmount(l.outCents),
                                                                    centsAmount(l.balanceCents)));
        });
        return ok ? shown : QStringList{"<failed>"};
    };
    QCOMPARE(lines({}, {}), (QStringList{
                                "2026-01-01 期初余额 +1000.00 -0.00 =1000.00",
                                "2026-01-03 生活/早餐 +0.00 -200.00 =800.00",
                                "2026-01-03 转出：到现金 +0.00 -300.00 =500.00",
                                "2026-01-05 生活/早餐 +5000.00 -0.00 =5500.00",
                            }));
    // The list's table holds the same lines, amounts of zero left blank, each row naming its line.
    TextTable table;
    QVERIFY(fillRegister(userRecordset, card, {}, {}, &table));
    QStringList rows;
    for (qsizetype r = 0; r < table.rowCount(); ++r)
        rows.append(table.rowTexts(r).join(u'|') + u'#' + QString::number(registerRowKind(table.value(r))));
    QCOMPARE(rows, (QStringList{"2026-01-01|期初余额||1000.00||1000.00|#0", "2026-01-03|生活/早餐|张三||200.00|800.00|#1",
                                "2026-01-03|转出：到现金|||300.00|500.00|取现#2", "2026-01-05|生活/早餐|张三|5000.00||5500.00|#1"}));
    QCOMPARE(registerRowId(table.value(2)), out.id);
    // A range starts from the balance brought forward.
    QCOMPARE(lines(QDate(2026, 1, 4), QDate(2026, 1, 31)), QStringList{"2026-01-05 生活/早餐 +5000.00 -0.00 =5500.00"});
    QCOMPARE(lines(QDate(2026, 1, 1), QDate(2026, 1, 2)), QStringList{"2026-01-01 期初余额 +1000.00 -0.00 =1000.00"});
    // Amounts below a yuan, and below zero, as the lists write them.
    Transfer small = transfer(QDate(2026, 1, 6), card, cash, 550035);
    QVERIFY(saveTransfer(userConnection, userRecordset, &small, prompter));
    QVERIFY(fillRegister(userRecordset, card, QDate(2026, 1, 6), QDate(2026, 1, 6), &table));
    QCOMPARE(table.rowTexts(0).join(u'|'), QStringLiteral("2026-01-06|转出：到现金|||5500.35|-0.35|"));
}

void TestAccounts::checkingABalance()
{
    const qint64 alipay = account("支付宝余额", "支付宝", 5000);
    QVERIFY(record("2026-03-01", "20.00", "0.00", alipay));
    QCOMPARE(reconcileDifference(userRecordset, alipay, QDate(2026, 3, 31), 2500), -500);

    // The same balance: nothing to book.
    QVERIFY(!bookAdjustment(userConnection, userRecordset, alipay, QDate(2026, 3, 31), 3000, prompter));
    QCOMPARE(prompter.messages.takeLast(), QStringLiteral("余额一致，不需要调整！"));
    // Declined: nothing booked.
    prompter.answers = {false};
    QVERIFY(!bookAdjustment(userConnection, userRecordset, alipay, QDate(2026, 3, 31), 2500, prompter));
    QCOMPARE(balanceOn(userRecordset, alipay, QDate(2026, 3, 31)), 3000);
    // Booked below and above.
    for (const qint64 stated : {2500, 4000}) {
        prompter.answers = {true};
        QVERIFY(bookAdjustment(userConnection, userRecordset, alipay, QDate(2026, 3, 31), stated, prompter));
        QCOMPARE(balanceOn(userRecordset, alipay, QDate(2026, 3, 31)), stated);
    }
    QCOMPARE(prompter.questions.last(), QStringLiteral("账上余额为 25.00，您输入的余额为 40.00，相差 15.00。\n"
                                                       "是否记一笔“对账调整”，使账上余额等于您输入的余额？"));
    QStringList what;
    readRegister(userRecordset, alipay, {}, {}, [&](const RegisterLine &l) {
        if (l.kind == RegisterLine::Adjustment)
            what.append(l.what + u' ' + l.remark);
    });
    QCOMPARE(what, (QStringList{"余额调整 对账调整", "余额调整 对账调整"}));
    // An adjustment is no income or expense: the records hold only the breakfast.
    userRecordset.Open("select count(*) from lcsj");
    QCOMPARE(userRecordset.GetInteger(0), 1);
}

void TestAccounts::transferChecks_data()
{
    QTest::addColumn<int>("from"); // 1, 2: the accounts; 0 none; 9 one that does not exist
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("no source") << 0 << 2 << "10" << "请选择转出账户！";
    QTest::newRow("no target") << 1 << 0 << "10" << "请选择转入账户！";
    QTest::newRow("same account") << 1 << 1 << "10" << "转出账户和转入账户不能是同一个账户！";
    QTest::newRow("zero") << 1 << 2 << "0" << "请输入转账金额，金额必须大于0！";
    QTest::newRow("beyond the limit") << 1 << 2 << "99999999999999" << "金额超出范围，不能超过9999999999999.99！";
    QTest::newRow("gone") << 1 << 9 << "10" << "所选账户已经不存在，可能已在另一台电脑上删除！";
}

void TestAccounts::transferChecks()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    const qint64 ids[] = {0, account("现金", "现金"), account("零钱", "微信")};
    const auto idOf = [&](int n) { return n == 9 ? ids[2] + 100 : ids[n]; };
    Transfer t = transfer(QDate(2026, 3, 1), idOf(from), idOf(to), 0);
    if (amount.size() > 10) {
        t.cents = 9999999999999999;
    } else {
        QVERIFY(typedCents(amount, &t.cents));
    }
    QVERIFY(!saveTransfer(userConnection, userRecordset, &t, prompter));
    QCOMPARE(prompter.messages, QStringList{message});
    userRecordset.Open("select count(*) from zzsj");
    QCOMPARE(userRecordset.GetInteger(0), 0);
}

void TestAccounts::balanceSeries()
{
    const qint64 cash = account("现金", "现金", 1000, QDate(2026, 2, 15));
    const qint64 card = account("储蓄卡", "储蓄卡", 0);
    QVERIFY(record("2026-01-10", "0.00", "100.00", card));
    QVERIFY(record("2026-03-10", "5.00", "0.00", cash));
    Transfer t = transfer(QDate(2026, 2, 1), card, cash, 5000);
    QVERIFY(saveTransfer(userConnection, userRecordset, &t, prompter));
    Transfer adjust = transfer(QDate(2026, 3, 20), 0, card, 700, adjustmentLabel, true);
    QVERIFY(saveTransfer(userConnection, userRecordset, &adjust, prompter));

    const auto series = [&](qint64 id) {
        QStringList points;
        for (const BalancePoint &p : ::balanceSeries(userRecordset, id, QDate(2026, 1, 1), QDate(2026, 3, 1)))
            points.append(dateText(p.day, 1) + u'=' + centsAmount(p.cents));
        return points;
    };
    QCOMPARE(series(0), (QStringList{"2026-01-31=100.00", "2026-02-28=110.00", "2026-03-31=112.00"}));
    QCOMPARE(series(cash), (QStringList{"2026-01-31=0.00", "2026-02-28=60.00", "2026-03-31=55.00"}));
    QCOMPARE(series(card), (QStringList{"2026-01-31=100.00", "2026-02-28=50.00", "2026-03-31=57.00"}));
    // Every month-end point agrees with the balance of that day.
    QHash<qint64, qint64> b;
    QVERIFY(accountBalances(userRecordset, QDate(2026, 2, 28), &b));
    QCOMPARE(netWorth(b), 11000);
}

void TestAccounts::proposedAccounts_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("account"); // name|kind|debt
    QTest::newRow("debit card") << "招商银行(9876)" << "招商银行 9876|储蓄卡|0";
    QTest::newRow("the same card as Alipay names it") << "招商银行储蓄卡(9876)" << "招商银行 9876|储蓄卡|0";
    QTest::newRow("credit card, full-width brackets") << "招商银行信用卡（1234）" << "招商银行信用卡 1234|信用卡|1";
    QTest::newRow("WeChat change") << "零钱" << "微信零钱|微信|0";
    QTest::newRow("WeChat savings") << "零钱通" << "零钱通|微信|0";
    QTest::newRow("Alipay balance") << "账户余额" << "支付宝余额|支付宝|0";
    QTest::newRow("Yu'e Bao") << "余额宝" << "余额宝|支付宝|0";
    QTest::newRow("Huabei is a debt") << "花呗" << "花呗|支付宝|1";
    QTest::newRow("two ways: the first") << "零钱&红包" << "微信零钱|微信|0";
    QTest::newRow("nothing") << "/" << "|现金|0";
    QTest::newRow("anything else") << "亲情卡(妈妈)" << "亲情卡(妈妈)|其他|0";
}

void TestAccounts::proposedAccounts()
{
    QFETCH(QString, method);
    QFETCH(QString, account);
    const Account a = proposedAccount(method);
    QCOMPARE(QStringList({a.name, a.kind, a.debt ? "1" : "0"}).join(u'|'), account);
}

void TestAccounts::olderLedgerGainsTheTables()
{
    // A ledger of the layout before accounts: the tables of its time only.
    userRecordset.Close();
    userConnection.Close();
    const QString path = folder->path("data/李四_lc.dat");
    QVERIFY(writeTemplate(ledgerTemplate(), path));
    QVERIFY(userConnection.OpenJet(path, databasePassword));
    for (const char *table : {"lczh", "zffssj", "zzsj", "zhsj"})
        QVERIFY(userConnection.Execute(QStringLiteral("drop table ") + QString::fromLatin1(table)));
    QVERIFY(userConnection.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values ('生活','早餐',5,0,'李四','2026-01-01')"));
    userRecordset.SetConnection(userConnection);
    QVERIFY(!userRecordset.Open("select count(*) from zhsj"));

    QVERIFY(upgradeLedger(userConnection));
    QVERIFY(listAccounts(userRecordset).isEmpty());
    const qint64 cash = account("现金", "现金", 100);
    QVERIFY(cash > 0);
    QCOMPARE(balances(QDate(2026, 1, 1)).value(cash), 100);
    // The records are untouched; a second upgrade finds nothing to do.
    QCOMPARE(rowsOf(userRecordset, "select * from lcsj", {"xmmc", "zcje"}), QStringList{"早餐|5"});
    QVERIFY(upgradeLedger(userConnection));
    QCOMPARE(listAccounts(userRecordset).size(), 1);
    // On the server the new tables tell the other computers of their changes as the old ones do.
    if (!serverSchemaOf(path).isEmpty()) {
        const QString before = serverDatabaseState(path);
        QVERIFY(!before.isEmpty());
        Transfer in = transfer(QDate(2026, 1, 2), 0, cash, 100, adjustmentLabel, true);
        QVERIFY(saveTransfer(userConnection, userRecordset, &in, prompter));
        QVERIFY(serverDatabaseState(path) != before);
    }
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
