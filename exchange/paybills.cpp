#include "paybills.h"

#include "common/clock.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "common/sqltext.h"
#include "dataaccess/dbconnection.h"
#include "dataaccess/dbrecordset.h"
#include "dataaccess/sheets/xlsfile.h"
#include "dataaccess/sheets/xlsxfile.h"
#include "exchange/autobackup.h"
#include "ledger/entry.h"
#include "ledger/lookups.h"
#include "ledger/schema.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

const QString notABill = QStringLiteral("所选文件不是支付宝或微信支付的账单！");
const QString damaged = QStringLiteral("账单已损坏或不完整，未导入任何记录！");
// A bill is read whole before anything is proposed; a year of a busy household's trades is a
// few thousand, so a file of more lines than this is refused rather than held in memory.
constexpr qsizetype longestBill = 50000;

// The columns a bill's rows are read from; the titles that must all stand in its title row.
struct BillColumns
{
    BillKind kind;
    QString time, category, counterparty, goods, direction, amount, status, trade, note;
    QString payTime, fundState; // the older Alipay bill only
};
const QList<BillColumns> billColumns{
    {BillKind::AlipayNewer, "交易时间", "交易分类", "交易对方", "商品说明", "收/支", "金额", "交易状态", "交易订单号", "备注", {}, {}},
    {BillKind::AlipayOlder, "交易创建时间", {}, "交易对方", "商品名称", "收/支", "金额（元）", "交易状态", "交易号", "备注",
     "付款时间", "资金状态"},
    {BillKind::WeChat, "交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "当前状态", "交易单号", "备注", {}, {}},
};

// A field as the bills write "nothing": empty or a lone slash.
QString field(const QStringList &row, int column)
{
    if (column < 0 || column >= row.size())
        return {};
    const QString text = row[column].trimmed();
    return text == QLatin1String("/") ? QString() : text;
}

QString cellText(const XlsValue &v)
{
    return v.kind == XlsValue::Date ? v.date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : titleText(v);
}

// The trades a preamble or summary line announces ("共23笔记录"); -1 when the line says none.
qint64 announcedCount(const QStringList &row)
{
    static const QRegularExpression count(QStringLiteral("共\\s*(\\d+)\\s*笔记录"));
    for (const QString &cell : row)
        if (const auto m = count.match(cell); m.hasMatch())
            return m.captured(1).toLongLong();
    return -1;
}

bool isDashes(const QStringList &row)
{
    return !row.isEmpty() && row[0].trimmed().startsWith(QLatin1String("---"));
}

bool readAmount(QString text, double *amount)
{
    text.remove(u'¥').remove(u'￥').remove(u',').remove(u' ');
    bool ok = false;
    *amount = text.toDouble(&ok);
    return ok && std::isfinite(*amount) && *amount >= 0;
}

// Money moved between the person's own accounts: top-ups, withdrawals, savings funds, card repayments.
bool ownTransfer(const BillRow &row, const QString &fundState)
{
    static const QStringList words{"充值", "提现", "余额宝", "零钱通", "理财通", "信用卡还款", "转入零钱"};
    if (fundState == QStringLiteral("资金转移"))
        return true;
    for (const QString &w : words)
        if (row.category.contains(w) || row.goods.contains(w) || row.counterparty.contains(w))
            return true;
    return false;
}

// Sorts a row: expense, income, refund (income: money came back), or no money at all.
void classify(BillRow &row, QString direction, const QString &fundState)
{
    if (direction.isEmpty() && fundState == QStringLiteral("已支出"))
        direction = QStringLiteral("支出");
    if (direction.isEmpty() && fundState == QStringLiteral("已收入"))
        direction = QStringLiteral("收入");
    const bool closed = row.status.contains(QStringLiteral("关闭")) || row.status.contains(QStringLiteral("失败"));
    // A transfer or red packet the other side sent back, or that came back unclaimed, moved no
    // money (对方已退还, 已退还, 已全额退还); one returned in part did.
    const bool returned = row.status.contains(QStringLiteral("退还")) && !row.status.contains(QStringLiteral("部分"));
    const bool refundWord = row.status.contains(QStringLiteral("退款")) || row.goods.startsWith(QStringLiteral("退款"))
        || row.category.contains(QStringLiteral("退款"));
    if (closed) {
        row.noMoney = QStringLiteral("交易关闭");
    } else if (returned) {
        row.noMoney = QStringLiteral("已退还");
    } else if (direction == QStringLiteral("支出")) {
        row.income = false;
    } else if (direction == QStringLiteral("收入")) {
        row.income = true;
        row.refund = refundWord;
    } else if (refundWord) {
        // Some bills mark the money a refund brings back as neither income nor expense.
        row.income = true;
        row.refund = true;
    } else {
        row.noMoney = ownTransfer(row, fundState) ? QStringLiteral("本人账户间转账") : QStringLiteral("不计收支");
    }
}

bool readRows(const QString &path, QList<QStringList> *rows, QString *error)
{
    bool tooLong = false;
    const RowSink sink = [rows, &tooLong](QList<XlsValue> &cells) {
        if (rows->size() >= longestBill) {
            tooLong = true;
            return false;
        }
        QStringList row;
        row.reserve(cells.size());
        for (const XlsValue &v : cells)
            row.append(cellText(v));
        rows->append(std::move(row));
        return true;
    };
    QString why;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls")) {
        // A bill saved again from a spreadsheet program as an Excel 97-2003 workbook: its first sheet.
        bool ok = false;
        const QStringList sheets = xlsSheetNames(path, &ok);
        XlsSheet sheet;
        if (ok && !sheets.isEmpty() && readXlsSheet(path, sheets.first(), &sheet, &why)) {
            QList<XlsValue> titles;
            for (const QString &title : std::as_const(sheet.titles))
                titles.append(XlsValue::fromText(title));
            bool taken = sink(titles);
            for (qsizetype r = 0; taken && r < sheet.rows.size(); ++r)
                taken = sink(sheet.rows[r]);
            if (taken)
                return true;
        }
    } else if (suffix == QLatin1String("xlsx") ? readXlsxRows(path, QString(), sink, &why) : readCsvRows(path, sink, &why)) {
        return true;
    }
    if (tooLong)
        *error = QStringLiteral("账单超过%1行，不能一次导入，请分成几段时间下载后分别导入！").arg(longestBill);
    else
        *error = QFileInfo::exists(path) && QFileInfo(path).size() > 0 ? damaged : notABill;
    return false;
}

} // namespace

bool readPayBill(const QString &path, PayBill *bill, QString *error)
{
    QString message;
    if (!error)
        error = &message;
    QList<QStringList> rows;
    if (!readRows(path, &rows, error))
        return false;

    // The title row is found by its titles: the bills put a preamble of varying length above it.
    const BillColumns *columns = nullptr;
    QHash<QString, int> at;
    qsizetype title = 0;
    qint64 announced = -1;
    for (; title < rows.size() && !columns; ++title) {
        QStringList titles = rows[title];
        for (QString &t : titles)
            t = t.trimmed();
        for (const BillColumns &c : billColumns) {
            const QStringList needed{c.time, c.counterparty, c.direction, c.amount, c.status, c.trade};
            if (std::all_of(needed.begin(), needed.end(), [&](const QString &t) { return titles.contains(t); })
                && (c.category.isEmpty() || titles.contains(c.category))) {
                columns = &c;
                for (int i = 0; i < titles.size(); ++i)
                    at.insert(titles[i], i);
                break;
            }
        }
        if (!columns && announcedCount(rows[title]) >= 0)
            announced = announcedCount(rows[title]);
    }
    if (!columns) {
        *error = notABill;
        return false;
    }
    const auto col = [&](const QString &t) { return t.isEmpty() ? -1 : int(at.value(t, -1)); };
    int widest = 0;
    for (const QString &t : {columns->time, columns->counterparty, columns->direction, columns->amount,
                             columns->status, columns->trade})
        widest = std::max(widest, col(t));

    PayBill read;
    read.kind = columns->kind;
    bool closedBySummary = false;
    for (qsizetype r = title; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        if (isDashes(row)) {
            // The older Alipay bill closes its rows with dashes and a summary that counts them.
            closedBySummary = true;
            for (qsizetype s = r + 1; s < rows.size(); ++s)
                if (announcedCount(rows[s]) >= 0)
                    announced = announcedCount(rows[s]);
            break;
        }
        if (std::all_of(row.begin(), row.end(), [](const QString &c) { return c.trimmed().isEmpty(); }))
            continue;
        if (row.size() <= widest) {
            *error = damaged;
            return false;
        }
        BillRow b;
        b.category = field(row, col(columns->category));
        b.counterparty = field(row, col(columns->counterparty));
        b.goods = field(row, col(columns->goods));
        b.note = field(row, col(columns->note));
        b.status = field(row, col(columns->status));
        b.tradeNumber = field(row, col(columns->trade));
        QString when = field(row, col(columns->payTime));
        if (when.isEmpty())
            when = field(row, col(columns->time));
        const QByteArray whenBytes = when.toUtf8();
        if (!parseStoredDate(whenBytes.constData(), int(whenBytes.size()), &b.day, &b.time)
            || !readAmount(field(row, col(columns->amount)), &b.amount)) {
            *error = damaged;
            return false;
        }
        classify(b, field(row, col(columns->direction)), field(row, col(columns->fundState)));
        read.rows.append(b);
    }
    if ((columns->kind == BillKind::AlipayOlder && !closedBySummary)
        || (announced >= 0 && announced != read.rows.size())) {
        *error = damaged;
        return false;
    }
    *bill = std::move(read);
    return true;
}

QString billRemark(const BillRow &row)
{
    QStringList parts;
    for (const QString &p : {row.goods, row.note})
        if (!p.isEmpty())
            parts.append(p);
    if (!row.tradeNumber.isEmpty())
        parts.append(tradeLabel + row.tradeNumber);
    return parts.join(u' ');
}

namespace {

// The trade a refund's number names, when it is the purchase's number with a suffix (Alipay
// numbers a refund "<purchase>_<refund>"); empty otherwise.
QString refundedTradeNumber(const BillRow &refund)
{
    const QString key = tradeNumberKey(refund.tradeNumber);
    const qsizetype at = key.indexOf(u'_');
    return at > 0 ? key.left(at) : QString();
}

// The purchase of the bill a refund row gives money back for: the one its number names, or else
// the latest purchase from the same counterparty, of the same or a larger amount, made before the
// refund; -1 when the bill holds none.
qsizetype purchaseInBill(const PayBill &bill, qsizetype refund)
{
    const BillRow &r = bill.rows[refund];
    const QString named = refundedTradeNumber(r);
    const QDateTime refundTime(r.day, r.time);
    qsizetype best = -1;
    QDateTime bestTime;
    for (qsizetype i = 0; i < bill.rows.size(); ++i) {
        const BillRow &p = bill.rows[i];
        if (i == refund || p.income || p.refund || !p.noMoney.isEmpty())
            continue;
        if (!named.isEmpty() && tradeNumberKey(p.tradeNumber) == named)
            return i;
        const QDateTime when(p.day, p.time);
        if (r.counterparty.isEmpty() || p.counterparty != r.counterparty || p.amount + 0.005 < r.amount || when > refundTime)
            continue;
        if (best < 0 || when > bestTime) {
            best = i;
            bestTime = when;
        }
    }
    return best;
}

// The type and name of the ledger's record of the purchase a refund gives money back for, found
// as in the bill (the name a purchase got from its counterparty stands for the counterparty);
// false when the ledger holds none.
bool purchaseInLedger(DbRecordset &recordset, const BillRow &refund, QString *type, QString *name)
{
    const QString named = refundedTradeNumber(refund);
    bool found = false;
    const auto take = [&] {
        if (!found) {
            *type = recordset.GetText(0);
            *name = recordset.GetText(1);
            found = true;
        }
    };
    if (!named.isEmpty())
        recordset.OpenEach(QStringLiteral("select xmlx,xmmc from lcsj where jyh=") + quoteText(named), take);
    if (!found && !refund.counterparty.isEmpty())
        recordset.OpenEach(QStringLiteral("select xmlx,xmmc from lcsj where xmmc=") + quoteText(refund.counterparty.left(nameLongest))
                               + QStringLiteral(" and zcje>=") + amountText(refund.amount - 0.005) + QStringLiteral(" and rq<=")
                               + quoteText(dateText(refund.day, 1)) + QStringLiteral(" order by rq desc, id desc"),
                           take);
    return found;
}

} // namespace

QList<BillRecord> proposedRecords(const PayBill &bill, const QString &defaultType, const QString &person,
                                  const CounterpartyChoices &choices, DbRecordset *ledger)
{
    QList<BillRecord> records;
    records.reserve(bill.rows.size());
    QList<bool> chosenRows;
    for (const BillRow &row : bill.rows) {
        BillRecord r;
        r.counterparty = row.counterparty;
        // WeChat Pay's trade type names how the money went (商户消费, 扫二维码付款, 转账), not what it
        // went on; Alipay's category is a category.
        r.type = bill.kind == BillKind::WeChat || row.category.isEmpty() ? defaultType : row.category;
        r.name = row.counterparty.isEmpty() ? r.type : row.counterparty;
        const auto chosen = choices.constFind(row.counterparty);
        if (chosen != choices.cend()) {
            r.type = chosen->type;
            r.name = chosen->name;
        }
        chosenRows.append(chosen != choices.cend());
        r.person = person.left(personLongest);
        r.remark = billRemark(row);
        r.day = row.day;
        (row.income ? r.income : r.expense) = row.amount;
        r.tradeNumber = row.tradeNumber;
        r.import = row.noMoney.isEmpty();
        records.append(r);
    }
    // A refund is booked as the purchase it gives money back for, unless the person chose for its
    // counterparty.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const BillRow &row = bill.rows[i];
        if (!row.refund || !row.noMoney.isEmpty() || chosenRows[i])
            continue;
        if (const qsizetype purchase = purchaseInBill(bill, i); purchase >= 0) {
            records[i].type = records[purchase].type;
            records[i].name = records[purchase].name;
        } else if (ledger) {
            purchaseInLedger(*ledger, row, &records[i].type, &records[i].name);
        }
    }
    for (BillRecord &r : records) {
        r.type.truncate(typeLongest);
        r.name.truncate(nameLongest);
    }
    return records;
}

namespace {

const QString choiceTable = QStringLiteral("zdxzsj");

QSet<QString> textsOf(DbRecordset &recordset, const QString &query)
{
    QSet<QString> texts;
    recordset.OpenEach(query, [&] { texts.insert(recordset.GetText(0)); });
    return texts;
}

// The trade numbers the ledger holds.
QSet<QString> tradeNumbersInLedger(DbRecordset &recordset)
{
    return textsOf(recordset, QStringLiteral("select jyh from lcsj where jyh is not null"));
}

bool heldBySixFields(DbRecordset &recordset, const BillRecord &r)
{
    recordset.Open(QStringLiteral("select count(*) from lcsj where xmlx=") + quoteText(r.type)
                       + QStringLiteral(" and xmmc=") + quoteText(r.name) + QStringLiteral(" and zcje=")
                       + amountText(r.expense) + QStringLiteral(" and srje=") + amountText(r.income)
                       + QStringLiteral(" and ry=") + quoteText(r.person) + QStringLiteral(" and rq=")
                       + quoteText(dateText(r.day, 1)));
    return textToNumber(recordset.GetText(0)) > 0;
}

bool saveChoices(DbConnection &connection, DbRecordset &recordset, const CounterpartyChoices &choices)
{
    if (choices.isEmpty())
        return true;
    if (!recordset.Open(QStringLiteral("select count(*) from ") + choiceTable)
        && !connection.Execute(QStringLiteral("create table ") + choiceTable
                                   + QStringLiteral(" (id counter primary key, jydf text(255), xmlx text(50), xmmc text(50))")))
        return false;
    for (auto c = choices.cbegin(); c != choices.cend(); ++c) {
        if (!connection.Execute(QStringLiteral("delete from ") + choiceTable + QStringLiteral(" where jydf=")
                                    + quoteText(c.key()))
            || !connection.Execute(QStringLiteral("insert into ") + choiceTable
                                       + QStringLiteral("(jydf,xmlx,xmmc) values (") + quoteText(c.key()) + u','
                                       + quoteText(c->type) + u',' + quoteText(c->name) + u')'))
            return false;
    }
    return true;
}

} // namespace

qsizetype markHeldRecords(DbRecordset &recordset, QList<BillRecord> *records)
{
    const QSet<QString> trades = tradeNumbersInLedger(recordset);
    qsizetype marked = 0;
    for (BillRecord &r : *records) {
        if (!r.tradeNumber.isEmpty() && trades.contains(tradeNumberKey(r.tradeNumber))) {
            r.held = true;
            r.import = false;
            ++marked;
        }
    }
    return marked;
}

CounterpartyChoices rememberedChoices(DbRecordset &recordset)
{
    CounterpartyChoices choices;
    recordset.OpenEach(QStringLiteral("select jydf,xmlx,xmmc from ") + choiceTable, [&] {
        choices.insert(recordset.GetText(0), {recordset.GetText(1), recordset.GetText(2)});
    });
    return choices;
}

namespace {

// Runs the insert of a record; one of a trade the ledger holds already is skipped by the engine
// rather than refused, so that two computers importing the same bill at once store each trade
// once and both finish. Tells whether the row went in.
bool insertOnce(DbConnection &connection, DbRecordset &recordset, const QString &insert, bool trade, bool *inserted)
{
    if (!trade) {
        *inserted = connection.Execute(insert);
        return *inserted;
    }
    if (!recordset.Open(insert + QStringLiteral(" on conflict do nothing returning id")))
        return false;
    *inserted = recordset.RecordCount() > 0;
    recordset.Close();
    return true;
}

bool writeRecords(DbConnection &connection, DbRecordset &recordset, const QList<BillRecord> &records, const CounterpartyChoices &choices, Prompter &prompter,
                  qint64 *added, bool *stopped)
{
    QSet<QString> trades = tradeNumbersInLedger(recordset);
    if (!recordset.Open(QStringLiteral("select max(id) from lcsj")))
        return false;
    const qint64 lastId = textToInteger(recordset.GetText(0));
    ProgressScope progress(prompter, QStringLiteral("正在导入账单……"), records.size(), true);
    const QString now = quoteText(dateText(Clock::now(), 0));
    qint64 done = 0;
    for (const BillRecord &r : records) {
        if (++done % 200 == 0 && !progress.step(done)) {
            *stopped = true;
            return false;
        }
        if (!r.import)
            continue;
        const QString trade = tradeNumberKey(r.tradeNumber);
        if (trade.isEmpty() ? heldBySixFields(recordset, r) : trades.contains(trade))
            continue;
        const QString statement = QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz,tjrq,gxrq,jyh) values (")
            + quoteText(r.type) + u',' + quoteText(r.name) + u',' + amountText(r.expense) + u','
            + amountText(r.income) + u',' + quoteText(r.person) + u',' + quoteText(dateText(r.day, 1)) + u','
            + quoteText(r.remark) + u',' + now + u',' + now + u',' + (trade.isEmpty() ? QStringLiteral("null") : quoteText(trade))
            + u')';
        bool inserted = false;
        if (!insertOnce(connection, recordset, statement, !trade.isEmpty(), &inserted))
            return false;
        trades.insert(trade);
        if (!inserted)
            continue; // another computer brought the same trade in at the same moment
        ++*added;
    }
    // The entry page's lists offer the new types, names and persons from now on.
    if (!learnLookupsSince(connection, lastId))
        return false;
    return saveChoices(connection, recordset, choices);
}

} // namespace

bool saveBillRecords(DbConnection &connection, DbRecordset &recordset, const QString &billPath, const QList<BillRecord> &records, const CounterpartyChoices &choices,
                     Prompter &prompter, qint64 *added)
{
    qint64 count = 0;
    // A large bill is a large change: the ledger as it was is kept aside first.
    if (!takeSafetyCopyBeforeImport(connection, billPath, prompter))
        return false;
    if (connection.BeginTrans() == 0) {
        prompter.showMessage(QStringLiteral("导入账单失败！"));
        return false;
    }
    bool stopped = false;
    if (!writeRecords(connection, recordset, records, choices, prompter, &count, &stopped) || !connection.CommitTrans()) {
        connection.RollbackTrans();
        prompter.showMessage(stopped ? QStringLiteral("已取消导入，没有导入任何记录！") : QStringLiteral("导入账单失败！"));
        return false;
    }
    if (added)
        *added = count;
    prompter.showMessage(QStringLiteral("导入账单成功！共 ") + QString::number(count) + QStringLiteral(" 个记录"));
    return true;
}
