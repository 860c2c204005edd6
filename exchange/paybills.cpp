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

const QString ownMove = QStringLiteral("本人账户间转账");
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
    QString method;             // the newer bills only
};
const QList<BillColumns> billColumns{
    {BillKind::AlipayNewer, "交易时间", "交易分类", "交易对方", "商品说明", "收/支", "金额", "交易状态", "交易订单号", "备注", {}, {},
     "收/付款方式"},
    {BillKind::AlipayOlder, "交易创建时间", {}, "交易对方", "商品名称", "收/支", "金额（元）", "交易状态", "交易号", "备注",
     "付款时间", "资金状态", {}},
    {BillKind::WeChat, "交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "当前状态", "交易单号", "备注", {}, {}, "支付方式"},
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
    qint64 cents = 0; // an amount the ledger cannot keep is no trade of a household's bill
    return ok && *amount >= 0 && amountCents(*amount, &cents);
}

// Money moved between the person's own accounts: top-ups, withdrawals, savings funds, card repayments.
bool ownTransfer(const BillRow &row, const QString &fundState)
{
    static const QStringList words{"充值", "提现", "余额宝", "零钱通", "理财通", "信用卡还款", "转入零钱"};
    if (fundState == QStringLiteral("资金转移"))
        return true;
    const auto says = [&row](const QString &w) {
        return row.category.contains(w) || row.goods.contains(w) || row.counterparty.contains(w);
    };
    return std::any_of(words.begin(), words.end(), says) || (says(QStringLiteral("花呗")) && says(QStringLiteral("还款")));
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
        row.noMoney = ownTransfer(row, fundState) ? ownMove : QStringLiteral("不计收支");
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
        b.method = field(row, col(columns->method));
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

// The card a text names ("招商银行(1234)", "信用卡还款-招商银行信用卡 尾号1234", "中国工商银行") as a
// payment method writes it, "招商银行信用卡(1234)", so that it proposes the same account; empty
// when the text names no bank. The last digits may stand in the other text.
QString cardIn(const QString &text, const QString &other = {})
{
    static const QRegularExpression bank(QStringLiteral("\\p{Han}*?银行(?:储蓄卡|借记卡|信用卡|贷记卡)?"));
    static const QRegularExpression lead(QStringLiteral("^.*(?:来自|到|还款|提现|充值)"));
    static const QRegularExpression digits(QStringLiteral("(?:尾号|[（(])\\s*(\\d{3,4})"));
    const auto named = bank.match(text);
    if (!named.hasMatch())
        return {};
    QString card = named.captured(0).remove(lead);
    if (card.isEmpty() || card == QStringLiteral("银行"))
        return {};
    auto last = digits.match(text, named.capturedStart());
    if (!last.hasMatch())
        last = digits.match(other);
    if (last.hasMatch())
        card += u'(' + last.captured(1) + u')';
    return card;
}

QString creditCardIn(const BillRow &row)
{
    QString card = cardIn(row.counterparty, row.goods);
    if (card.isEmpty())
        card = cardIn(row.goods, row.counterparty);
    if (card.isEmpty())
        return {};
    if (!card.contains(QStringLiteral("信用卡")) && !card.contains(QStringLiteral("贷记卡"))) {
        static const QRegularExpression debit(QStringLiteral("(?:储蓄卡|借记卡)"));
        card.remove(debit);
        const qsizetype at = card.indexOf(u'(');
        card.insert(at < 0 ? card.size() : at, QStringLiteral("信用卡"));
    }
    return card;
}

// The side a bill names in so many words: "转入零钱通-来自招商银行(9876)", "零钱通转出-到零钱".
QString namedSide(const QString &text, bool source)
{
    static const QRegularExpression from(QStringLiteral("来自\\s*([^\\s,，;；/]+)"));
    static const QRegularExpression to(QStringLiteral("(?:^|[-—\\s])(?:转出)?到\\s*([^\\s,，;；/]+)"));
    const auto m = (source ? from : to).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

struct Sides
{
    QString from, to, unknown;
};

// A move into (or out of) a known account: the other side is the first of the candidates that
// proposes another account.
Sides moveWith(const QString &known, bool into, const QStringList &candidates)
{
    const QString knownName = proposedAccount(known).name;
    for (const QString &c : candidates) {
        const QString name = proposedAccount(c).name;
        if (!name.isEmpty() && name != knownName)
            return into ? Sides{c, known, {}} : Sides{known, c, {}};
    }
    return {{}, {}, into ? QStringLiteral("看不出转出账户") : QStringLiteral("看不出转入账户")};
}

// The two accounts, as methods, that a trade between the person's own accounts moves money
// between, from its category, goods, counterparty and payment method.
Sides ownSides(const BillRow &row, BillKind kind)
{
    if (kind == BillKind::AlipayOlder)
        return {{}, {}, QStringLiteral("账单无付款方式")};
    const QString text = row.category + u' ' + row.goods + u' ' + row.counterparty;
    const auto says = [&text](const char *word) { return text.contains(QString::fromUtf8(word)); };
    const QString wallet = kind == BillKind::WeChat ? QStringLiteral("零钱") : QStringLiteral("账户余额");
    const QStringList cards{cardIn(row.counterparty, row.goods), cardIn(row.goods, row.counterparty)};
    // Repaying a debt: the other side is what paid, never the card the counterparty names.
    if (says("信用卡还款")) {
        const QString card = creditCardIn(row);
        if (card.isEmpty())
            return {{}, {}, QStringLiteral("看不出哪张信用卡")};
        return moveWith(card, true, {namedSide(text, true), row.method});
    }
    if (says("花呗") && says("还款"))
        return moveWith(QStringLiteral("花呗"), true, {namedSide(text, true), row.method});
    // Savings funds: money goes in unless the bill says it came out.
    for (const char *fund : {"零钱通", "余额宝", "理财通"}) {
        if (!says(fund))
            continue;
        const bool out = says("转出") || says("赎回") || says("卖出") || says("提现");
        return moveWith(QString::fromUtf8(fund), !out, QStringList{namedSide(text, !out), row.method} + cards);
    }
    if (says("提现"))
        return moveWith(wallet, false, QStringList{namedSide(text, false), row.method} + cards);
    if (says("充值") || says("转入零钱"))
        return moveWith(wallet, true, QStringList{namedSide(text, true), row.method} + cards);
    return {{}, {}, QStringLiteral("看不出两边账户")};
}

// The payment method whose account a row's record names. WeChat Pay writes none for money that
// came in, which its status tells went into the change (已存入零钱).
QString recordMethod(const BillRow &row, BillKind kind)
{
    if (row.method.isEmpty() && kind == BillKind::WeChat && row.income && row.status.contains(QStringLiteral("零钱")))
        return QStringLiteral("零钱");
    return row.method;
}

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
    // Day and time compared as they stand: both are the bill's local time, and a QDateTime would
    // look the time zone up for every pair of rows.
    const auto later = [](const BillRow &a, const BillRow &b) { return a.day != b.day ? a.day > b.day : a.time > b.time; };
    qsizetype best = -1;
    for (qsizetype i = 0; i < bill.rows.size(); ++i) {
        const BillRow &p = bill.rows[i];
        if (i == refund || p.income || p.refund || !p.noMoney.isEmpty())
            continue;
        if (!named.isEmpty() && tradeNumberKey(p.tradeNumber) == named)
            return i;
        if (r.counterparty.isEmpty() || p.counterparty != r.counterparty || p.amount + 0.005 < r.amount || later(p, r))
            continue;
        if (best < 0 || later(p, bill.rows[best]))
            best = i;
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
        r.method = recordMethod(row, bill.kind);
        if (row.noMoney == ownMove) {
            qint64 cents = 0;
            const Sides sides = amountCents(row.amount, &cents) && cents > 0 ? ownSides(row, bill.kind)
                                                                              : Sides{{}, {}, QStringLiteral("金额为零")};
            r.transfer = sides.unknown.isEmpty();
            r.from = sides.from;
            r.to = sides.to;
            r.unknownSide = sides.unknown;
            r.import = r.transfer;
            // The account column changes the side the bill's payment method names.
            if (r.transfer && r.method != r.to)
                r.method = r.from;
        }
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

// The trade numbers the ledger holds, of records and of transfers: a trade is in once, either way.
QSet<QString> tradeNumbersInLedger(DbRecordset &recordset)
{
    return textsOf(recordset, QStringLiteral("select jyh from lcsj where jyh is not null"))
        + textsOf(recordset, QStringLiteral("select jyh from ") + AccountTable::transfers + QStringLiteral(" where jyh is not null"));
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
// once and both finish. The new record's id, or 0 when the row did not go in.
bool insertOnce(DbConnection &connection, DbRecordset &recordset, const QString &insert, bool trade, bool wantId, qint64 *id)
{
    *id = 0;
    if (!trade && !wantId) {
        if (!connection.Execute(insert))
            return false;
        *id = -1; // in, its id not asked for
        return true;
    }
    if (!recordset.Open(insert + (trade ? QStringLiteral(" on conflict do nothing") : QString()) + QStringLiteral(" returning id")))
        return false;
    if (recordset.RecordCount() > 0)
        *id = recordset.GetInteger(0);
    recordset.Close();
    return true;
}

// The ids of the accounts the bill's rows name, found or made as they are first needed, so that
// an account no saved row names is not made.
class AccountIds
{
public:
    AccountIds(DbConnection &connection, DbRecordset &recordset, const BillAccounts &accounts)
        : connection(connection), recordset(recordset), accounts(accounts)
    {
    }
    // The account of the method: its id, 0 when the method has none; false on failure.
    bool of(const QString &method, qint64 *id)
    {
        const QString name = accounts.accountOf(method);
        *id = 0;
        if (name.isEmpty())
            return true;
        if (const auto known = ids.constFind(name); known != ids.cend()) {
            *id = *known;
            return true;
        }
        Account wanted = proposedAccount(method);
        if (const Account *offered = accounts.named(name))
            wanted = *offered;
        wanted.name = name;
        // Another computer may make the same account at the same moment: then the name is taken
        // once it commits, and the account is found on a second look.
        for (int attempt = 0; attempt < 2 && *id == 0; ++attempt) {
            if (connection.BeginTrans() == 0)
                return false;
            *id = accountNamed(recordset, wanted);
            if (*id > 0 ? !connection.CommitTrans() : !connection.RollbackTrans())
                return false;
        }
        ids.insert(name, *id);
        return *id > 0;
    }
    // The accounts the methods were booked to, and those the person left without one, to be
    // remembered for the next bill.
    QHash<QString, qint64> methods() const
    {
        QHash<QString, qint64> chosen;
        for (auto m = accounts.byMethod.cbegin(); m != accounts.byMethod.cend(); ++m) {
            if (m.value().isEmpty() && accounts.changed.contains(m.key()))
                chosen.insert(m.key(), 0);
            else if (const qint64 id = ids.value(m.value()); id > 0)
                chosen.insert(m.key(), id);
            else if (const Account *a = accounts.named(m.value()); a && a->id > 0)
                chosen.insert(m.key(), a->id);
        }
        return chosen;
    }

private:
    DbConnection &connection;
    DbRecordset &recordset;
    const BillAccounts &accounts;
    QHash<QString, qint64> ids; // by account name
};

bool heldTransfer(DbRecordset &recordset, const Transfer &t)
{
    recordset.Open(QStringLiteral("select count(*) from ") + AccountTable::transfers + QStringLiteral(" where rq=")
                   + quoteText(dateText(t.day, 1)) + QStringLiteral(" and zczh=") + QString::number(t.from)
                   + QStringLiteral(" and zrzh=") + QString::number(t.to) + QStringLiteral(" and je=") + centsText(t.cents));
    return recordset.GetInteger(0) > 0;
}

struct Written
{
    qint64 records = 0, transfers = 0;
};

bool writeTransfer(DbRecordset &recordset, AccountIds &ids, const BillRecord &r,
                   const QString &trade, Written *written)
{
    Transfer t;
    t.day = r.day;
    t.remark = r.remark;
    t.tradeNumber = trade;
    if (!amountCents(r.expense + r.income, &t.cents) || !ids.of(r.from, &t.from) || !ids.of(r.to, &t.to))
        return false;
    if (t.cents <= 0 || (trade.isEmpty() && heldTransfer(recordset, t)))
        return true;
    bool inserted = false;
    if (!insertTransfer(recordset, t, &inserted))
        return false;
    written->transfers += inserted; // not when another computer brought the trade in at the same moment
    return true;
}

bool writeRecords(DbConnection &connection, DbRecordset &recordset, const QList<BillRecord> &records,
                  const CounterpartyChoices &choices, const BillAccounts &accounts, Prompter &prompter, Written *written,
                  bool *stopped)
{
    QSet<QString> trades = tradeNumbersInLedger(recordset);
    if (!recordset.Open(QStringLiteral("select max(id) from lcsj")))
        return false;
    const qint64 lastId = textToInteger(recordset.GetText(0));
    ProgressScope progress(prompter, QStringLiteral("正在导入账单……"), records.size(), true);
    const QString now = quoteText(dateText(Clock::now(), 0));
    AccountIds ids(connection, recordset, accounts);
    qint64 done = 0;
    for (const BillRecord &r : records) {
        if (++done % 200 == 0 && !progress.step(done)) {
            *stopped = true;
            return false;
        }
        // A transfer whose accounts the person took away is not booked at all: as a record it
        // would count a move between own accounts as spending.
        if (!r.import || (r.transfer && !accounts.bookable(r)))
            continue;
        const QString trade = tradeNumberKey(r.tradeNumber);
        if (!trade.isEmpty() && trades.contains(trade))
            continue;
        if (!trade.isEmpty())
            trades.insert(trade);
        if (r.transfer) {
            if (!writeTransfer(recordset, ids, r, trade, written))
                return false;
            continue;
        }
        if (trade.isEmpty() && heldBySixFields(recordset, r))
            continue;
        qint64 account = 0;
        if (!ids.of(r.method, &account))
            return false;
        const QString statement = QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz,tjrq,gxrq,jyh) values (")
            + quoteText(r.type) + u',' + quoteText(r.name) + u',' + amountText(r.expense) + u','
            + amountText(r.income) + u',' + quoteText(r.person) + u',' + quoteText(dateText(r.day, 1)) + u','
            + quoteText(r.remark) + u',' + now + u',' + now + u',' + (trade.isEmpty() ? QStringLiteral("null") : quoteText(trade))
            + u')';
        qint64 id = 0;
        if (!insertOnce(connection, recordset, statement, !trade.isEmpty(), account > 0, &id))
            return false;
        if (id == 0)
            continue; // another computer brought the same trade in at the same moment
        if (account > 0 && !setRecordAccount(connection, id, account, true))
            return false;
        ++written->records;
    }
    // The entry page's lists offer the new types, names and persons from now on.
    if (!learnLookupsSince(connection, lastId) || !saveChoices(connection, recordset, choices))
        return false;
    // Another computer saving a bill of the same methods at the same moment takes a method's line
    // first; once it commits, the line is written over on a second try.
    const QHash<QString, qint64> methods = ids.methods();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (connection.BeginTrans() == 0)
            return false;
        if (rememberMethods(connection, methods))
            return connection.CommitTrans();
        if (!connection.RollbackTrans())
            return false;
    }
    return false;
}

} // namespace

bool saveBillRecords(DbConnection &connection, DbRecordset &recordset, const QString &billPath, const QList<BillRecord> &records,
                     const CounterpartyChoices &choices, const BillAccounts &accounts, Prompter &prompter, qint64 *added,
                     qint64 *transfers)
{
    // A large bill is a large change: the ledger as it was is kept aside first.
    if (!takeSafetyCopyBeforeImport(connection, billPath, prompter))
        return false;
    if (connection.BeginTrans() == 0) {
        prompter.showMessage(QStringLiteral("导入账单失败！"));
        return false;
    }
    bool stopped = false;
    Written written;
    if (!writeRecords(connection, recordset, records, choices, accounts, prompter, &written, &stopped) || !connection.CommitTrans()) {
        connection.RollbackTrans();
        prompter.showMessage(stopped ? QStringLiteral("已取消导入，没有导入任何记录！") : QStringLiteral("导入账单失败！"));
        return false;
    }
    if (added)
        *added = written.records;
    if (transfers)
        *transfers = written.transfers;
    QString message = QStringLiteral("导入账单成功！共 ") + QString::number(written.records) + QStringLiteral(" 个记录");
    if (written.transfers > 0)
        message += QStringLiteral("，") + QString::number(written.transfers) + QStringLiteral(" 笔转账");
    prompter.showMessage(message);
    return true;
}

const Account *BillAccounts::named(const QString &name) const
{
    for (const Account &a : accounts)
        if (a.name == name)
            return &a;
    return nullptr;
}

bool BillAccounts::bookable(const BillRecord &record) const
{
    const QString from = accountOf(record.from), to = accountOf(record.to);
    return record.transfer && !from.isEmpty() && !to.isEmpty() && from != to;
}

void BillAccounts::choose(const QString &method, const QString &name)
{
    if (method.isEmpty())
        return;
    byMethod.insert(method, name);
    changed.insert(method);
}

BillAccounts proposedAccounts(const QList<BillRecord> &records, DbRecordset &recordset)
{
    BillAccounts b;
    b.accounts = listAccounts(recordset, true);
    const QHash<QString, qint64> remembered = rememberedMethods(recordset);
    const auto accountOfMethod = [&](const QString &method) -> QString {
        if (const auto chosen = remembered.constFind(method); chosen != remembered.cend()) {
            if (*chosen == 0)
                return QString(); // booked to no account by choice
            for (const Account &a : std::as_const(b.accounts))
                if (a.id == *chosen && !a.closed)
                    return a.name;
        }
        const Account proposed = proposedAccount(method);
        if (!proposed.name.isEmpty() && !b.named(proposed.name))
            b.accounts.append(proposed);
        return proposed.name;
    };
    for (const BillRecord &r : records)
        for (const QString *method : {&r.method, &r.from, &r.to})
            if (!method->isEmpty() && !b.byMethod.contains(*method))
                b.byMethod.insert(*method, accountOfMethod(*method));
    return b;
}
