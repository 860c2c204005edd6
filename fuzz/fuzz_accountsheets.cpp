// The accounts and transfers a CSV export writes beside its records ("<name>_账户.csv" and
// "<name>_转账.csv"), as 导入数据 brings them in. The input is the two files' bytes, the accounts
// file first, the two parted by a line of four dashes (without that line, the input is the
// accounts file and the transfers file is the one the export wrote). The records file beside
// them is always the export of a small household: three records paid from two accounts.
//
// - An import either says it succeeded, or says why not and leaves the ledger exactly as it was:
//   records, their accounts, transfers and accounts.
// - An import that succeeded, run again with the same files, adds nothing: the ledger stays as it
//   is, transfers and accounts included.
// - What it brought in goes out again: the ledger exported as CSV and imported into an empty
//   ledger gives every account the same balance, and the same records and transfers.
#include "registeredledger.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "dataaccess/instances.h"
#include "exchange/excelexchange.h"
#include "ledger/entry.h"
#include "users/administration.h"
#include "users/session.h"
#include "users/userdirectory.h"

namespace {

using fuzz::QuietPrompter;
const QString &user = fuzz::ledgerUser;

QString scratch(const QString &name)
{
    return fuzz::programFolder() + u'/' + name;
}

void openEmptyLedger()
{
    Session session;
    fuzz::logInToRegisteredLedger(QDateTime(QDate(2024, 3, 9), QTime(10, 0)), session);
}

// Everything the import may touch, as text in the order of the ids.
QStringList ledgerContent()
{
    QStringList rows;
    const auto read = [&](const QString &query, int columns) {
        const bool ok = userRecordset.OpenEach(query, [&] {
            QStringList fields;
            for (int i = 0; i < columns; ++i)
                fields.append(userRecordset.GetText(i));
            rows.append(fields.join(u'|'));
        });
        FUZZ_CHECK(ok, query);
    };
    read(QStringLiteral("select l.xmlx,l.xmmc,l.zcje,l.srje,l.ry,l.rq,l.bz,a.zhmc,k.rq,k.je from lcsj as l left join lczh as k on "
                        "k.lcid=l.id left join zhsj as a on a.id=k.zhid order by l.id"),
         10);
    read(QStringLiteral("select t.rq,f.zhmc,o.zhmc,t.je,t.bz,t.jyh,t.tz from zzsj as t left join zhsj as f on f.id=t.zczh "
                        "left join zhsj as o on o.id=t.zrzh order by t.id"),
         7);
    read(QStringLiteral("select zhmc,zhlx,fz,qcye,qcrq,px,gb,bz from zhsj order by id"), 8);
    return rows;
}

// Every account's balance after the last day there is, by name.
QMap<QString, qint64> balancesByName()
{
    QHash<qint64, qint64> balances;
    FUZZ_CHECK(accountBalances(userRecordset, QDate(9999, 12, 31), &balances), QStringLiteral("balances unreadable"));
    QMap<QString, qint64> byName;
    for (const Account &a : listAccounts(userRecordset, true))
        byName.insert(a.name, balances.value(a.id));
    return byName;
}

QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

bool succeeded(const QuietPrompter &prompter)
{
    return !prompter.messages.isEmpty() && prompter.messages.last().startsWith(QStringLiteral("导入理财数据成功"));
}

QString importFile(const QString &path)
{
    QuietPrompter prompter;
    prompter.file = path;
    prompter.filter = 2;
    importLedger(userConnection, userRecordset, prompter, {});
    return succeeded(prompter) ? QString() : prompter.messages.join(u'|') + u'.';
}

// The household's export: its records file, accounts file and transfers file, written once.
struct Export
{
    QByteArray records, accounts, transfers;
};

Export householdExport()
{
    static const Export written = [] {
        openEmptyLedger();
        QuietPrompter prompter;
        prompter.filter = 2; // CSV UTF-8
        Account cash, card;
        cash.name = QStringLiteral("现金");
        cash.openingCents = 10000;
        cash.openingDay = QDate(2024, 1, 1);
        card.name = QStringLiteral("招商银行信用卡 1234");
        card.kind = QStringLiteral("信用卡");
        card.debt = true;
        card.openingCents = -20000;
        FUZZ_CHECK(saveAccount(userConnection, userRecordset, &cash, prompter) && saveAccount(userConnection, userRecordset, &card, prompter),
                   prompter.messages.join(u'|'));
        const QList<PendingRow> rows{{QStringLiteral("生活"), QStringLiteral("早餐"), QStringLiteral("12.50"), QStringLiteral("0.00"), user,
                                      QStringLiteral("2024-03-01"), QStringLiteral("豆浆"), cash.id},
                                     {QStringLiteral("交通"), QStringLiteral("加油"), QStringLiteral("300.00"), QStringLiteral("0.00"), user,
                                      QStringLiteral("2024-03-02"), {}, card.id},
                                     {QStringLiteral("工资"), QStringLiteral("月薪"), QStringLiteral("0.00"), QStringLiteral("8000.00"), user,
                                      QStringLiteral("2024-03-05"), {}, cash.id}};
        FUZZ_CHECK(saveNewRecords(userConnection, rows, prompter), prompter.messages.join(u'|'));
        Transfer repay;
        repay.day = QDate(2024, 3, 8);
        repay.from = cash.id;
        repay.to = card.id;
        repay.cents = 30000;
        repay.remark = QStringLiteral("还信用卡");
        FUZZ_CHECK(saveTransfer(userConnection, userRecordset, &repay, prompter), prompter.messages.join(u'|'));
        prompter.file = scratch(QStringLiteral("家.csv"));
        exportLedger(userConnection, userRecordset, prompter);
        FUZZ_CHECK(prompter.messages.value(0) == QStringLiteral("导出数据成功！"), prompter.messages.join(u'|'));
        return Export{fuzz::readBytes(scratch(QStringLiteral("家.csv"))), fuzz::readBytes(scratch(QStringLiteral("家_账户.csv"))),
                      fuzz::readBytes(scratch(QStringLiteral("家_转账.csv")))};
    }();
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Export household = householdExport();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype parting = input.indexOf("\n----\n");
    const QByteArray accounts = parting < 0 ? input : input.left(parting + 1);
    const QByteArray transfers = parting < 0 ? household.transfers : input.mid(parting + 6);

    const QString in = scratch(QStringLiteral("入.csv"));
    FUZZ_CHECK(fuzz::writeBytes(in, household.records) && fuzz::writeBytes(scratch(QStringLiteral("入_账户.csv")), accounts)
                   && fuzz::writeBytes(scratch(QStringLiteral("入_转账.csv")), transfers),
               in);
    openEmptyLedger();
    const QStringList before = ledgerContent();
    const QString refused = importFile(in);
    const QStringList after = ledgerContent();
    if (!refused.isEmpty()) {
        FUZZ_CHECK(after == before, QStringLiteral("refused (%1) but the ledger changed").arg(refused));
        return 0;
    }

    // The same files again add nothing.
    const QString again = importFile(in);
    FUZZ_CHECK(again.isEmpty(), QStringLiteral("the second import failed: ") + again);
    FUZZ_CHECK(ledgerContent() == after, QStringLiteral("the second import changed the ledger"));

    // Out and into an empty ledger: the same balances, records and transfers.
    const QMap<QString, qint64> balances = balancesByName();
    const QString out = scratch(QStringLiteral("出.csv"));
    QuietPrompter exporting;
    exporting.file = out;
    exporting.filter = 2;
    exportLedger(userConnection, userRecordset, exporting);
    FUZZ_CHECK(exporting.messages.value(0) == QStringLiteral("导出数据成功！"), exporting.messages.join(u'|'));
    openEmptyLedger();
    const QString back = importFile(out);
    FUZZ_CHECK(back.isEmpty(), QStringLiteral("the ledger's own export was refused: ") + back);
    FUZZ_CHECK(balancesByName() == balances, QStringLiteral("the balances changed on the way out and back"));
    const auto recordsAndTransfers = [](const QStringList &content) {
        QStringList kept;
        for (const QString &row : content)
            if (row.count(u'|') != 7) // the accounts' own rows may come back in another order
                kept.append(row);
        return sorted(kept);
    };
    FUZZ_CHECK(recordsAndTransfers(ledgerContent()) == recordsAndTransfers(after), QStringLiteral("the records or transfers changed on the way out and back"));
    return 0;
}
