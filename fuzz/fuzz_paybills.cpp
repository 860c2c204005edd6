// The Alipay and WeChat Pay bill import. The input is a bill file as a person downloads it (a CSV,
// or a WeChat Pay .xlsx bill when its bytes are a zip), imported into a real ledger as 导入账单 does:
// read, propose, save, with a counterparty's type and name chosen by hand.
//
// - Reading either gives trades or fails with a message for the person and the bill handed in
//   untouched. Every trade has a day, an amount that is a number of at least 0, and is an
//   expense, an income (a refund always is) or moves no money for one of the listed reasons.
// - Each trade becomes one record: a type and a name that the ledger's fields take, the user as
//   its person, its amount as expense or income, its trade number in the remark; it is offered for
//   import exactly when it moves money, or when it moves money between two own accounts the bill
//   tells, as a transfer.
// - A bill that reads is saved with the accounts its methods propose: the ledger gains as many
//   records and transfers as the save reports, no more than were offered; afterwards the ledger
//   holds the trade number of every record and transfer offered, so the window shows them as held;
//   the choice made is remembered; transfers move money without changing what the household owns,
//   which is the sum of the records that name an account.
// - Saving the same bill again, as the window offers it and with every row chosen again by hand,
//   adds 0 records and 0 transfers and leaves the ledger as it was.
#include "registeredledger.h"

#include "common/clock.h"
#include "common/numbers.h"
#include "dataaccess/instances.h"
#include "exchange/paybills.h"
#include "ledger/entry.h"
#include "users/administration.h"
#include "users/session.h"
#include "users/userdirectory.h"

#include <cmath>

namespace {

using fuzz::QuietPrompter;
const QString &user = fuzz::ledgerUser;
const QDateTime registered(QDate(2024, 3, 2), QTime(9, 0));

void openLedger(Session &session)
{
    fuzz::logInToRegisteredLedger(registered, session);
}

qint64 recordCount()
{
    FUZZ_CHECK(userRecordset.Open(QStringLiteral("select count(*) from lcsj")), QStringLiteral("count"));
    return userRecordset.GetText(0).toLongLong();
}

// The ledger's records, with their accounts, then its transfers and accounts, as text in the
// order of their ids.
QStringList ledgerRecords()
{
    QStringList records;
    const auto read = [&](const QString &query, int columns) {
        userRecordset.OpenEach(query, [&] {
            QStringList fields;
            for (int i = 0; i < columns; ++i)
                fields.append(userRecordset.GetText(i));
            records.append(fields.join(u'|'));
        });
    };
    read(QStringLiteral("select l.xmlx,l.xmmc,l.zcje,l.srje,l.ry,l.rq,l.bz,k.zhid from lcsj as l left join lczh as k on k.lcid=l.id order by l.id"), 8);
    read(QStringLiteral("select rq,zczh,zrzh,je,bz,jyh from zzsj order by id"), 6);
    read(QStringLiteral("select zhmc,zhlx,fz from zhsj order by id"), 3);
    return records;
}

qint64 transferCount()
{
    FUZZ_CHECK(userRecordset.Open(QStringLiteral("select count(*) from zzsj")), QStringLiteral("count"));
    return userRecordset.GetInteger(0);
}

// What the household owns by its accounts' balances after the bill's last day, and by the records
// that name an account.
void checkNetWorth(const PayBill &bill, const QString &what)
{
    QDate last(2000, 1, 1);
    for (const BillRow &r : bill.rows)
        last = std::max(last, r.day);
    QHash<qint64, qint64> balances;
    FUZZ_CHECK(accountBalances(userRecordset, last, &balances), what + QStringLiteral(": balances unreadable"));
    qint64 records = 0;
    userRecordset.OpenEach(QStringLiteral("select l.srje,l.zcje from lcsj as l, lczh as k where k.lcid=l.id"), [&] {
        qint64 in = 0, out = 0;
        amountCents(userRecordset.GetNumber(0), &in);
        amountCents(userRecordset.GetNumber(1), &out);
        records += in - out;
    });
    FUZZ_CHECK(netWorth(balances) == records,
               what + QStringLiteral(": accounts hold %1 cents, their records %2").arg(netWorth(balances)).arg(records));
}

void checkRows(const PayBill &bill)
{
    static const QStringList noMoneyReasons{QStringLiteral("交易关闭"), QStringLiteral("不计收支"), QStringLiteral("本人账户间转账")};
    for (const BillRow &r : bill.rows) {
        const QString what = r.tradeNumber + u' ' + r.counterparty;
        FUZZ_CHECK(r.day.isValid(), what);
        FUZZ_CHECK(std::isfinite(r.amount) && r.amount >= 0, what + QStringLiteral(" amount %1").arg(r.amount));
        FUZZ_CHECK(!r.refund || r.income, what + QStringLiteral(" a refund that is no income"));
        FUZZ_CHECK(r.noMoney.isEmpty() || noMoneyReasons.contains(r.noMoney), what + u' ' + r.noMoney);
        FUZZ_CHECK(bill.kind != BillKind::AlipayOlder || r.method.isEmpty(), what + QStringLiteral(" a method in the older bill"));
        for (const QString *text : {&r.category, &r.counterparty, &r.goods, &r.note, &r.status, &r.tradeNumber, &r.method})
            FUZZ_CHECK(*text == text->trimmed(), what + QStringLiteral(" untrimmed: \"") + *text + u'"');
    }
}

void checkRecords(const PayBill &bill, const QList<BillRecord> &records, const CounterpartyChoices &choices)
{
    FUZZ_CHECK(records.size() == bill.rows.size(), QStringLiteral("%1 records of %2 trades").arg(records.size()).arg(bill.rows.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const BillRow &row = bill.rows[i];
        const BillRecord &r = records[i];
        const QString what = row.tradeNumber + u' ' + row.counterparty;
        FUZZ_CHECK(!r.type.isEmpty() && r.type.size() <= typeLongest, what + QStringLiteral(" type ") + r.type);
        FUZZ_CHECK(!r.name.isEmpty() && r.name.size() <= nameLongest, what + QStringLiteral(" name ") + r.name);
        FUZZ_CHECK(r.person == user, what + QStringLiteral(" person ") + r.person);
        FUZZ_CHECK(r.day == row.day, what);
        FUZZ_CHECK(row.income ? r.income == row.amount && r.expense == 0 : r.expense == row.amount && r.income == 0, what);
        FUZZ_CHECK(r.import == (row.noMoney.isEmpty() || r.transfer), what);
        if (r.transfer)
            FUZZ_CHECK(row.noMoney == QStringLiteral("本人账户间转账") && !r.from.isEmpty() && !r.to.isEmpty() && r.unknownSide.isEmpty()
                           && (r.method == r.from || r.method == r.to),
                       what + QStringLiteral(" transfer ") + r.from + QStringLiteral(" → ") + r.to);
        else
            FUZZ_CHECK(r.from.isEmpty() && r.to.isEmpty(), what);
        FUZZ_CHECK(r.tradeNumber == row.tradeNumber, what);
        FUZZ_CHECK(row.tradeNumber.isEmpty() || r.remark.contains(QStringLiteral("交易号：") + row.tradeNumber),
                   what + QStringLiteral(" remark ") + r.remark);
        if (const auto chosen = choices.constFind(row.counterparty); chosen != choices.cend())
            FUZZ_CHECK(r.type == chosen->type && r.name == chosen->name, what);
    }
}

// Saves the records with the accounts their methods propose; the records added, and the
// transfers in *transfers.
qint64 save(const QString &billPath, const QList<BillRecord> &records, const CounterpartyChoices &choices, const QString &what,
            qint64 *transfers)
{
    QuietPrompter prompter;
    qint64 added = -1;
    const BillAccounts accounts = proposedAccounts(records, userRecordset);
    FUZZ_CHECK(saveBillRecords(userConnection, userRecordset, billPath, records, choices, accounts, prompter, &added, transfers),
               what + QStringLiteral(": a bill that reads is not saved: ") + prompter.messages.join(u'|'));
    const QString expected = QStringLiteral("导入账单成功！共 %1 个记录").arg(added)
        + (*transfers > 0 ? QStringLiteral("，%1 笔转账").arg(*transfers) : QString());
    FUZZ_CHECK(prompter.messages == QStringList{expected}, what + u' ' + prompter.messages.join(u'|'));
    return added;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = fuzz::programFolder();
    fuzz::registeredLedger(registered);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString billPath = folder + (bytes.startsWith("PK\x03\x04") ? QStringLiteral("/bill.xlsx") : QStringLiteral("/bill.csv"));
    QFile::remove(folder + QStringLiteral("/bill.xlsx"));
    QFile::remove(folder + QStringLiteral("/bill.csv"));
    FUZZ_CHECK(fuzz::writeBytes(billPath, bytes), billPath);

    PayBill bill;
    bill.rows.append(BillRow());
    bill.rows.first().counterparty = QStringLiteral("handed in");
    QString error;
    if (!readPayBill(billPath, &bill, &error)) {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("a bill refused without a message"));
        FUZZ_CHECK(bill.rows.size() == 1 && bill.rows.first().counterparty == QStringLiteral("handed in"),
                   QStringLiteral("a refused bill changed the bill handed in"));
        return 0;
    }
    FUZZ_CHECK(error.isEmpty(), error);
    checkRows(bill);

    // The person sorts the first counterparty by hand, as 按对方修改 does.
    CounterpartyChoices choices;
    if (!bill.rows.isEmpty())
        choices.insert(bill.rows.first().counterparty, {QStringLiteral("餐饮"), QStringLiteral("早点")});
    const QString defaultType = bill.kind == BillKind::WeChat ? QStringLiteral("微信支付") : QStringLiteral("支付宝");
    const QList<BillRecord> records = proposedRecords(bill, defaultType, user, choices);
    checkRecords(bill, records, choices);

    Session session;
    openLedger(session);
    QList<BillRecord> offered = records;
    FUZZ_CHECK(markHeldRecords(userRecordset, &offered) == 0, QStringLiteral("an empty ledger holds a trade"));
    const qsizetype chosen = std::count_if(records.begin(), records.end(), [](const BillRecord &r) { return r.import && !r.transfer; });
    const qsizetype moves = std::count_if(records.begin(), records.end(), [](const BillRecord &r) { return r.import && r.transfer; });
    qint64 transfers = -1;
    const qint64 added = save(billPath, offered, choices, QStringLiteral("first save"), &transfers);
    FUZZ_CHECK(added >= 0 && added <= chosen, QStringLiteral("%1 records added of %2 offered").arg(added).arg(chosen));
    FUZZ_CHECK(transfers >= 0 && transfers <= moves, QStringLiteral("%1 transfers added of %2 offered").arg(transfers).arg(moves));
    FUZZ_CHECK(recordCount() == added, QStringLiteral("%1 records in the ledger, %2 reported").arg(recordCount()).arg(added));
    FUZZ_CHECK(transferCount() == transfers, QStringLiteral("%1 transfers in the ledger, %2 reported").arg(transferCount()).arg(transfers));
    checkNetWorth(bill, QStringLiteral("first save"));
    const QStringList ledger = ledgerRecords();

    // The next time the bill is opened: the choice is remembered, every trade saved is held.
    const CounterpartyChoices remembered = rememberedChoices(userRecordset);
    for (auto c = choices.cbegin(); c != choices.cend(); ++c)
        FUZZ_CHECK(remembered.value(c.key()).type == c->type && remembered.value(c.key()).name == c->name,
                   QStringLiteral("the choice for ") + c.key() + QStringLiteral(" is not remembered"));
    QList<BillRecord> again = proposedRecords(bill, defaultType, user, remembered);
    markHeldRecords(userRecordset, &again);
    for (qsizetype i = 0; i < again.size(); ++i)
        if (records[i].import && !records[i].tradeNumber.isEmpty())
            FUZZ_CHECK(again[i].held && !again[i].import,
                       QStringLiteral("trade ") + records[i].tradeNumber + QStringLiteral(" saved but not known as held"));

    // Saved again as the window offers it, then with every row chosen again by hand: nothing new.
    FUZZ_CHECK(save(billPath, again, remembered, QStringLiteral("second save"), &transfers) == 0 && transfers == 0,
               QStringLiteral("a second save added records or transfers"));
    FUZZ_CHECK(save(billPath, records, remembered, QStringLiteral("every row again"), &transfers) == 0 && transfers == 0,
               QStringLiteral("the rows chosen again by hand were added again"));
    FUZZ_CHECK(ledgerRecords() == ledger, QStringLiteral("a save that added nothing changed the ledger"));

    logOutSession(session);
    userRecordset.Close();
    userConnection.Close();
    return 0;
}
