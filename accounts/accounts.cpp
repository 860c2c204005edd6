#include "accounts.h"

#include "common/clock.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "common/sqltext.h"
#include "common/texttable.h"
#include "dataaccess/dbconnection.h"
#include "dataaccess/dbrecordset.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include <algorithm>

QStringList accountKinds()
{
    return {QStringLiteral("现金"), QStringLiteral("储蓄卡"), QStringLiteral("信用卡"), QStringLiteral("支付宝"),
            QStringLiteral("微信"), QStringLiteral("投资"), QStringLiteral("其他")};
}

bool kindIsDebt(const QString &kind, const QString &name)
{
    return kind == QStringLiteral("信用卡") || name.contains(QStringLiteral("花呗")) || name.contains(QStringLiteral("白条"))
        || name.contains(QStringLiteral("信用卡"));
}

QString centsAmount(qint64 cents)
{
    return centsText(cents);
}

bool typedCents(const QString &text, qint64 *cents)
{
    const QString folded = foldFullWidth(text).trimmed().remove(u',');
    static const QRegularExpression shape(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!shape.match(folded).hasMatch())
        return false;
    double value = 0;
    return textToAmount(folded, &value) && amountCents(value, cents);
}

namespace {

QString dayText(const QDate &day)
{
    return quoteText(dateText(day, 1));
}

qint64 cellCents(DbRecordset &recordset, const DbField &field)
{
    qint64 cents = 0;
    amountCents(recordset.GetNumber(field), &cents);
    return cents;
}

// The day of a stored date, read from its text: a QDateTime would look up the time zone per row.
QDate storedDay(DbRecordset &recordset, const DbField &field)
{
    QByteArrayView bytes;
    QDate day;
    QTime time;
    if (recordset.GetTextBytes(field, &bytes) && parseStoredDate(bytes.data(), int(bytes.size()), &day, &time))
        return day;
    return recordset.GetDateTime(field).date();
}

// "type/name" of the current record, made in one piece from the stored bytes.
QString typeAndName(DbRecordset &recordset, QByteArray &joined)
{
    QByteArrayView type, name;
    if (!recordset.GetTextBytes(2, &type) || !recordset.GetTextBytes(3, &name))
        return recordset.GetText(2) % u'/' % recordset.GetText(3);
    joined.resize(0);
    joined.append(type).append('/').append(name);
    return QString::fromUtf8(joined);
}

QString idOrNull(qint64 id)
{
    return id > 0 ? QString::number(id) : QStringLiteral("null");
}

Account accountOfRow(DbRecordset &recordset)
{
    Account a;
    a.id = recordset.GetInteger(QStringLiteral("id"));
    a.name = recordset.GetText(QStringLiteral("zhmc"));
    a.kind = recordset.GetText(QStringLiteral("zhlx"));
    a.debt = recordset.GetInteger(QStringLiteral("fz")) != 0;
    a.openingCents = cellCents(recordset, QStringLiteral("qcye"));
    if (!recordset.GetText(QStringLiteral("qcrq")).isEmpty())
        a.openingDay = recordset.GetDateTime(QStringLiteral("qcrq")).date();
    a.order = int(recordset.GetInteger(QStringLiteral("px")));
    a.closed = recordset.GetInteger(QStringLiteral("gb")) != 0;
    a.remark = recordset.GetText(QStringLiteral("bz"));
    return a;
}

// Runs an insert and reads the id it made.
bool insertReturningId(DbRecordset &recordset, const QString &insert, qint64 *id, bool onceByTrade = false)
{
    if (!recordset.Open(insert + (onceByTrade ? QStringLiteral(" on conflict do nothing") : QString()) + QStringLiteral(" returning id")))
        return false;
    *id = recordset.RecordCount() > 0 ? recordset.GetInteger(0) : 0;
    recordset.Close();
    return true;
}

bool failWith(DbConnection &connection, Prompter &prompter, const QString &message, bool inTransaction = true)
{
    const bool cutOff = connection.ConnectionCutOff();
    if (inTransaction)
        connection.RollbackTrans();
    prompter.showMessage(withCutOffReason(cutOff, message));
    return false;
}

} // namespace

namespace {

// The columns of an account's row and its values in them, for the statements that write it.
const QStringList accountColumns{QStringLiteral("zhmc"), QStringLiteral("zhlx"), QStringLiteral("fz"), QStringLiteral("qcye"),
                                 QStringLiteral("qcrq"), QStringLiteral("px"),   QStringLiteral("gb"), QStringLiteral("bz")};

QStringList accountValues(const Account &a)
{
    return {quoteText(a.name), quoteText(a.kind), QString::number(a.debt ? 1 : 0), centsText(a.openingCents),
            a.openingDay.isValid() ? dayText(a.openingDay) : QStringLiteral("null"), QString::number(a.order),
            QString::number(a.closed ? 1 : 0), quoteText(a.remark)};
}

} // namespace

bool addAccount(DbRecordset &recordset, Account *account)
{
    return insertReturningId(recordset, QStringLiteral("insert into zhsj(") + accountColumns.join(u',') + QStringLiteral(") values (")
                                            + accountValues(*account).join(u',') + u')',
                             &account->id)
        && account->id > 0;
}

qint64 accountIdNamed(DbRecordset &recordset, const QString &name)
{
    return recordset.Open(QStringLiteral("select id from zhsj where zhmc=") + quoteText(name)) && recordset.RecordCount() > 0
        ? recordset.GetInteger(0)
        : 0;
}

QList<Account> listAccounts(DbRecordset &recordset, bool withClosed)
{
    QList<Account> accounts;
    recordset.OpenEach(QStringLiteral("select * from zhsj") + (withClosed ? QString() : QStringLiteral(" where gb=0"))
                           + QStringLiteral(" order by px, zhmc, id"),
                       [&] { accounts.append(accountOfRow(recordset)); });
    return accounts;
}

bool saveAccount(DbConnection &connection, DbRecordset &recordset, Account *account, Prompter &prompter)
{
    account->name = account->name.trimmed();
    if (account->name.isEmpty()) {
        prompter.showMessage(QStringLiteral("请输入账户名称！"));
        return false;
    }
    if (account->name.size() > accountNameLongest) {
        prompter.showMessage(QStringLiteral("账户名称不能超过%1个字！").arg(accountNameLongest));
        return false;
    }
    if (!accountKinds().contains(account->kind)) {
        prompter.showMessage(QStringLiteral("请选择账户类型！"));
        return false;
    }
    recordset.Open(QStringLiteral("select count(*) from zhsj where zhmc=") + quoteText(account->name)
                   + QStringLiteral(" and id<>") + QString::number(account->id));
    if (recordset.GetInteger(0) > 0) {
        prompter.showMessage(QStringLiteral("已经有一个叫“%1”的账户了！").arg(account->name));
        return false;
    }
    bool ok = false;
    if (account->id == 0) {
        ok = addAccount(recordset, account);
    } else {
        const QStringList values = accountValues(*account);
        QStringList sets;
        for (qsizetype i = 0; i < accountColumns.size(); ++i)
            sets.append(accountColumns[i] + u'=' + values[i]);
        ok = connection.Execute(QStringLiteral("update zhsj set ") + sets.join(u',') + QStringLiteral(" where id=")
                                + QString::number(account->id));
    }
    if (!ok)
        return failWith(connection, prompter, QStringLiteral("保存账户失败！"), false);
    return true;
}

bool deleteAccount(DbConnection &connection, DbRecordset &recordset, qint64 id, Prompter &prompter)
{
    recordset.Open(QStringLiteral("select (select count(*) from lczh where zhid=") + QString::number(id)
                   + QStringLiteral(") + (select count(*) from zzsj where zczh=") + QString::number(id)
                   + QStringLiteral(" or zrzh=") + QString::number(id) + QStringLiteral(")"));
    const qint64 uses = recordset.GetInteger(0);
    if (uses > 0) {
        if (!prompter.askConfirm(QStringLiteral("这个账户已经有%1笔记录或转账，不能删除！\n是否关闭这个账户？关闭后它保留全部历史，不再出现在列表中。")
                                     .arg(uses)))
            return false;
        if (!connection.Execute(QStringLiteral("update zhsj set gb=1 where id=") + QString::number(id)))
            return failWith(connection, prompter, QStringLiteral("关闭账户失败！"), false);
        return true;
    }
    if (!prompter.askConfirm(QStringLiteral("是否真的要删除选中的账户？")))
        return false;
    if (connection.BeginTrans() == 0)
        return failWith(connection, prompter, QStringLiteral("删除账户失败！"), false);
    if (!connection.Execute(QStringLiteral("delete from zffssj where zhid=") + QString::number(id))
        || !connection.Execute(QStringLiteral("delete from zhsj where id=") + QString::number(id)) || !connection.CommitTrans())
        return failWith(connection, prompter, QStringLiteral("删除账户失败！"));
    return true;
}

qint64 recordAccount(DbRecordset &recordset, qint64 recordId)
{
    if (!recordset.Open(QStringLiteral("select zhid from lczh where lcid=") + QString::number(recordId)) || recordset.RecordCount() == 0)
        return 0;
    return recordset.GetInteger(0);
}

bool setRecordAccount(DbConnection &connection, qint64 recordId, qint64 accountId, bool newRecord)
{
    if (!newRecord && !connection.Execute(QStringLiteral("delete from lczh where lcid=") + QString::number(recordId)))
        return false;
    // The line carries the record's day and signed amount as they are now, so that balances and
    // registers read the account lines alone; every change of a record writes its line again.
    return accountId <= 0
        || connection.Execute(QStringLiteral("insert into lczh(lcid,zhid,rq,je) select id,") + QString::number(accountId)
                              + QStringLiteral(",rq,srje-zcje from lcsj where id=") + QString::number(recordId));
}

namespace {

QString transferInsert(const Transfer &t)
{
    const QString now = quoteText(dateText(Clock::now(), 0));
    return QStringLiteral("insert into zzsj(rq,zczh,zrzh,je,bz,jyh,tz,tjrq,gxrq) values (") + dayText(t.day) + u','
        + idOrNull(t.from) + u',' + idOrNull(t.to) + u',' + centsText(t.cents) + u',' + quoteText(t.remark) + u','
        + (t.tradeNumber.isEmpty() ? QStringLiteral("null") : quoteText(t.tradeNumber)) + u','
        + QString::number(t.adjustment ? 1 : 0) + u',' + now + u',' + now + u')';
}

bool accountExists(DbRecordset &recordset, qint64 id)
{
    return id > 0 && recordset.Open(QStringLiteral("select count(*) from zhsj where id=") + QString::number(id))
        && recordset.GetInteger(0) > 0;
}

} // namespace

bool insertTransfer(DbRecordset &recordset, const Transfer &transfer, bool *inserted)
{
    qint64 id = 0;
    if (!insertReturningId(recordset, transferInsert(transfer), &id, !transfer.tradeNumber.isEmpty()))
        return false;
    if (inserted)
        *inserted = id > 0;
    return true;
}

bool saveTransfer(DbConnection &connection, DbRecordset &recordset, Transfer *t, Prompter &prompter)
{
    if (!t->day.isValid()) {
        prompter.showMessage(QStringLiteral("请选择转账日期！"));
        return false;
    }
    if (!t->adjustment && t->from <= 0) {
        prompter.showMessage(QStringLiteral("请选择转出账户！"));
        return false;
    }
    if (!t->adjustment && t->to <= 0) {
        prompter.showMessage(QStringLiteral("请选择转入账户！"));
        return false;
    }
    if (t->from == t->to) {
        prompter.showMessage(QStringLiteral("转出账户和转入账户不能是同一个账户！"));
        return false;
    }
    if (t->cents <= 0) {
        prompter.showMessage(QStringLiteral("请输入转账金额，金额必须大于0！"));
        return false;
    }
    if (t->cents > amountLimitCents) {
        prompter.showMessage(QStringLiteral("金额超出范围，不能超过") + amountLimitText + QStringLiteral("！"));
        return false;
    }
    if ((t->from > 0 && !accountExists(recordset, t->from)) || (t->to > 0 && !accountExists(recordset, t->to))) {
        prompter.showMessage(QStringLiteral("所选账户已经不存在，可能已在另一台电脑上删除！"));
        return false;
    }
    if (t->id == 0) {
        if (!insertReturningId(recordset, transferInsert(*t), &t->id) || t->id == 0)
            return failWith(connection, prompter, QStringLiteral("保存转账失败！"), false);
        return true;
    }
    const QString statement = QStringLiteral("update zzsj set rq=") + dayText(t->day) + QStringLiteral(",zczh=") + idOrNull(t->from)
        + QStringLiteral(",zrzh=") + idOrNull(t->to) + QStringLiteral(",je=") + centsText(t->cents) + QStringLiteral(",bz=")
        + quoteText(t->remark) + QStringLiteral(",gxrq=") + quoteText(dateText(Clock::now(), 0)) + QStringLiteral(" where id=")
        + QString::number(t->id);
    if (!connection.Execute(statement))
        return failWith(connection, prompter, QStringLiteral("保存转账失败！"), false);
    if (connection.RowsChanged() == 0) {
        prompter.showMessage(QStringLiteral("这笔转账已经在另一台电脑上删除了！"));
        return false;
    }
    return true;
}

bool deleteTransfer(DbConnection &connection, qint64 id, Prompter &prompter)
{
    if (!prompter.askConfirm(QStringLiteral("是否真的要删除选中的转账？")))
        return false;
    if (!connection.Execute(QStringLiteral("delete from zzsj where id=") + QString::number(id)))
        return failWith(connection, prompter, QStringLiteral("删除转账失败！"), false);
    if (connection.RowsChanged() == 0) {
        prompter.showMessage(QStringLiteral("这笔转账已经在另一台电脑上删除了！"));
        return false;
    }
    return true;
}

bool loadTransfer(DbRecordset &recordset, qint64 id, Transfer *t)
{
    if (!recordset.Open(QStringLiteral("select * from zzsj where id=") + QString::number(id)) || recordset.RecordCount() == 0)
        return false;
    t->id = id;
    t->day = recordset.GetDateTime(QStringLiteral("rq")).date();
    t->from = recordset.GetInteger(QStringLiteral("zczh"));
    t->to = recordset.GetInteger(QStringLiteral("zrzh"));
    t->cents = cellCents(recordset, QStringLiteral("je"));
    t->remark = recordset.GetText(QStringLiteral("bz"));
    t->tradeNumber = recordset.GetText(QStringLiteral("jyh"));
    t->adjustment = recordset.GetInteger(QStringLiteral("tz")) != 0;
    return true;
}

namespace {

// Sums by account of the records and the transfers before the day (or all, invalid day); the
// opening balances of the accounts opened by then come on top.
bool addMovements(DbRecordset &recordset, const QString &recordCondition, const QString &transferCondition,
                  QHash<qint64, qint64> *balances)
{
    const auto add = [&](qint64 id, qint64 cents) { (*balances)[id] += cents; };
    bool ok = recordset.OpenEach(QStringLiteral("select zhid, sum(je) from lczh where zhid is not null") + recordCondition
                                     + QStringLiteral(" group by zhid"),
                                 [&] { add(recordset.GetInteger(0), cellCents(recordset, 1)); });
    ok = ok && recordset.OpenEach(QStringLiteral("select zrzh, sum(je) from zzsj where zrzh is not null") + transferCondition
                                      + QStringLiteral(" group by zrzh"),
                                  [&] { add(recordset.GetInteger(0), cellCents(recordset, 1)); });
    ok = ok && recordset.OpenEach(QStringLiteral("select zczh, sum(je) from zzsj where zczh is not null") + transferCondition
                                      + QStringLiteral(" group by zczh"),
                                  [&] { add(recordset.GetInteger(0), -cellCents(recordset, 1)); });
    return ok;
}

QString beforeCondition(const QString &column, const QDate &dayAfter)
{
    // Up to the last day there is: everything.
    return dayAfter.isValid() && dayAfter.year() <= 9999 ? QStringLiteral(" and ") + column + QStringLiteral("<") + dayText(dayAfter)
                                                         : QString();
}

} // namespace

bool accountBalances(DbRecordset &recordset, const QDate &day, QHash<qint64, qint64> *balances)
{
    balances->clear();
    const QList<Account> accounts = listAccounts(recordset, true);
    for (const Account &a : accounts)
        balances->insert(a.id, !a.openingDay.isValid() || a.openingDay <= day ? a.openingCents : 0);
    const QDate after = day.addDays(1);
    if (!addMovements(recordset, beforeCondition(QStringLiteral("rq"), after), beforeCondition(QStringLiteral("rq"), after), balances))
        return false;
    // Movements of an account deleted meanwhile on another computer count nowhere.
    balances->removeIf([&](const QHash<qint64, qint64>::iterator &i) {
        return std::none_of(accounts.begin(), accounts.end(), [&](const Account &a) { return a.id == i.key(); });
    });
    return true;
}

qint64 netWorth(const QHash<qint64, qint64> &balances)
{
    qint64 sum = 0;
    for (const qint64 cents : balances)
        sum += cents;
    return sum;
}

qint64 balanceOn(DbRecordset &recordset, qint64 accountId, const QDate &day, bool *ok)
{
    const QDate after = day.addDays(1);
    qint64 cents = 0;
    bool read = recordset.Open(QStringLiteral("select * from zhsj where id=") + QString::number(accountId)) && recordset.RecordCount() > 0;
    if (read) {
        const Account a = accountOfRow(recordset);
        if (!a.openingDay.isValid() || a.openingDay <= day)
            cents = a.openingCents;
        const QString id = QString::number(accountId);
        read = recordset.Open(QStringLiteral("select sum(je) from lczh where zhid=") + id + beforeCondition(QStringLiteral("rq"), after));
        cents += read ? cellCents(recordset, 0) : 0;
        for (const auto &[column, sign] : {std::pair{QStringLiteral("zrzh"), 1}, std::pair{QStringLiteral("zczh"), -1}}) {
            read = read
                && recordset.Open(QStringLiteral("select sum(je) from zzsj where ") + column + u'=' + id
                                  + beforeCondition(QStringLiteral("rq"), after));
            cents += read ? sign * cellCents(recordset, 0) : 0;
        }
    }
    if (ok)
        *ok = read;
    return cents;
}

namespace {

// The register's walk: the lines that are not records (opening, transfers, adjustments) handed to
// `other` as lines, each record to `record` with the recordset standing on its row (id, day,
// type, name, expense, income, person, remark), both with the balance after them.
template<typename OtherLine, typename RecordRow>
bool walkRegister(DbRecordset &recordset, qint64 accountId, const QDate &from, const QDate &to, OtherLine &&other,
                  RecordRow &&record)
{
    QHash<qint64, QString> names;
    Account account;
    for (const Account &a : listAccounts(recordset, true)) {
        names.insert(a.id, a.name);
        if (a.id == accountId)
            account = a;
    }
    if (account.id == 0)
        return false;
    const QString id = QString::number(accountId);
    const auto range = [&](const QString &column) {
        QString condition;
        if (from.isValid())
            condition += QStringLiteral(" and ") + column + QStringLiteral(">=") + dayText(from);
        if (to.isValid())
            condition += QStringLiteral(" and ") + column + QStringLiteral("<") + dayText(to.addDays(1));
        return condition;
    };

    // Lines that are not records (the opening balance, transfers, adjustments): few beside the
    // records, read first and merged into the records as those stream by.
    struct Other
    {
        RegisterLine line;
        int rank; // on one day: the opening before the records, transfers after them
    };
    QList<Other> others;
    const bool openingInRange = (!from.isValid() || (account.openingDay.isValid() && account.openingDay >= from))
        && (!to.isValid() || !account.openingDay.isValid() || account.openingDay <= to);
    if (openingInRange && (account.openingCents != 0 || account.openingDay.isValid())) {
        RegisterLine l;
        l.kind = RegisterLine::Opening;
        l.day = account.openingDay;
        l.what = QStringLiteral("期初余额");
        (account.openingCents >= 0 ? l.inCents : l.outCents) = std::abs(account.openingCents);
        others.append({l, 0});
    }
    bool ok = recordset.OpenEach(QStringLiteral("select id,rq,zczh,zrzh,je,bz,tz from zzsj where (zczh=") + id + QStringLiteral(" or zrzh=")
                                     + id + u')' + range(QStringLiteral("rq")) + QStringLiteral(" order by rq, id"),
                                 [&] {
                                     RegisterLine l;
                                     l.id = recordset.GetInteger(0);
                                     l.day = storedDay(recordset, 1);
                                     const qint64 out = recordset.GetInteger(2), in = recordset.GetInteger(3);
                                     const qint64 cents = cellCents(recordset, 4);
                                     l.remark = recordset.GetText(5);
                                     const bool adjustment = recordset.GetInteger(6) != 0;
                                     l.kind = adjustment ? RegisterLine::Adjustment : RegisterLine::Transfer;
                                     if (in == accountId) {
                                         l.inCents = cents;
                                         l.what = adjustment ? QStringLiteral("余额调整") : QStringLiteral("转入：从") + names.value(out, QStringLiteral("（已删除的账户）"));
                                     } else {
                                         l.outCents = cents;
                                         l.what = adjustment ? QStringLiteral("余额调整") : QStringLiteral("转出：到") + names.value(in, QStringLiteral("（已删除的账户）"));
                                     }
                                     others.append({l, 2});
                                 });
    if (!ok)
        return false;
    std::stable_sort(others.begin(), others.end(), [](const Other &a, const Other &b) {
        if (a.line.day != b.line.day)
            return !a.line.day.isValid() || (b.line.day.isValid() && a.line.day < b.line.day);
        return a.rank < b.rank;
    });

    qint64 balance = 0;
    if (from.isValid()) {
        balance = balanceOn(recordset, accountId, from.addDays(-1), &ok);
        if (!ok)
            return false;
    }
    qsizetype next = 0;
    const auto emitOther = [&](RegisterLine &l) {
        balance += l.inCents - l.outCents;
        l.balanceCents = balance;
        other(l);
    };
    const auto othersUpTo = [&](const QDate &day) {
        while (next < others.size()
               && (!others[next].line.day.isValid() || others[next].line.day < day || (others[next].line.day == day && others[next].rank == 0)))
            emitOther(others[next++].line);
    };
    // In the order of the account lines' own index: no sort of the register before its first line.
    ok = recordset.OpenEach(QStringLiteral("select r.id,r.rq,r.xmlx,r.xmmc,r.zcje,r.srje,r.ry,r.bz from lczh as k, lcsj as r where k.zhid=") + id
                                + QStringLiteral(" and r.id=k.lcid") + range(QStringLiteral("k.rq")) + QStringLiteral(" order by k.rq, k.lcid"),
                            [&] {
                                const QDate day = storedDay(recordset, 1);
                                othersUpTo(day);
                                const qint64 out = cellCents(recordset, 4), in = cellCents(recordset, 5);
                                balance += in - out;
                                record(day, in, out, balance);
                            });
    if (!ok)
        return false;
    while (next < others.size())
        emitOther(others[next++].line);
    return true;
}

} // namespace

bool readRegister(DbRecordset &recordset, qint64 accountId, const QDate &from, const QDate &to,
                  const std::function<void(const RegisterLine &)> &line)
{
    QByteArray joined;
    return walkRegister(recordset, accountId, from, to, line, [&](const QDate &day, qint64 in, qint64 out, qint64 balance) {
        RegisterLine l;
        l.kind = RegisterLine::Record;
        l.id = recordset.GetInteger(0);
        l.day = day;
        l.what = typeAndName(recordset, joined);
        l.outCents = out;
        l.inCents = in;
        l.person = recordset.GetText(6);
        l.remark = recordset.GetText(7);
        l.balanceCents = balance;
        line(l);
    });
}

namespace {

// Two decimals of a count of cents, written into the buffer: no string per amount.
QByteArrayView centsBytes(qint64 cents, char (&buffer)[32])
{
    char *end = buffer + sizeof buffer;
    char *at = end;
    const bool negative = cents < 0;
    quint64 n = negative ? 0 - quint64(cents) : quint64(cents);
    for (int digit = 0; digit < 3 || n > 0; ++digit) {
        if (digit == 2)
            *--at = '.';
        *--at = char('0' + n % 10);
        n /= 10;
    }
    if (negative)
        *--at = '-';
    return QByteArrayView(at, end - at);
}

// Stored text bytes of a column, or its text made bytes where the engine lends none.
QByteArrayView cellBytes(DbRecordset &recordset, int column, QByteArray &spare)
{
    QByteArrayView bytes;
    if (recordset.GetTextBytes(column, &bytes))
        return bytes;
    spare = recordset.GetText(column).toUtf8();
    return spare;
}

} // namespace

qint64 registerRowValue(RegisterLine::Kind kind, qint64 id)
{
    return id * 4 + kind;
}

RegisterLine::Kind registerRowKind(qint64 value)
{
    return RegisterLine::Kind(value & 3);
}

qint64 registerRowId(qint64 value)
{
    return value >> 2;
}

bool fillRegister(DbRecordset &recordset, qint64 accountId, const QDate &from, const QDate &to, TextTable *rows)
{
    rows->reset(registerColumns);
    char amount[32];
    QByteArray joined, spare;
    const auto addAmount = [&](qint64 cents, bool blankZero) {
        if (blankZero && cents == 0)
            rows->addCell(QByteArrayView());
        else
            rows->addCell(centsBytes(cents, amount));
    };
    const auto other = [&](const RegisterLine &l) {
        rows->beginRow(registerRowValue(l.kind, l.id));
        rows->addCell(l.day.isValid() ? dateText(l.day, 1) : QString());
        rows->addCell(l.what);
        rows->addCell(l.person);
        addAmount(l.inCents, true);
        addAmount(l.outCents, true);
        addAmount(l.balanceCents, false);
        rows->addCell(l.remark);
    };
    return walkRegister(recordset, accountId, from, to, other, [&](const QDate &day, qint64 in, qint64 out, qint64 balance) {
        rows->beginRow(registerRowValue(RegisterLine::Record, recordset.GetInteger(0)));
        QByteArrayView stored;
        if (recordset.GetTextBytes(1, &stored) && stored.size() >= 10)
            rows->addCell(stored.first(10)); // the day as stored, without a time of day
        else
            rows->addCell(dateText(day, 1));
        joined.resize(0);
        joined.append(cellBytes(recordset, 2, spare));
        joined.append('/').append(cellBytes(recordset, 3, spare));
        rows->addCell(QByteArrayView(joined));
        rows->addCell(cellBytes(recordset, 6, spare));
        addAmount(in, true);
        addAmount(out, true);
        addAmount(balance, false);
        rows->addCell(cellBytes(recordset, 7, spare));
    });
}

qint64 reconcileDifference(DbRecordset &recordset, qint64 accountId, const QDate &day, qint64 statedCents, bool *ok)
{
    return statedCents - balanceOn(recordset, accountId, day, ok);
}

bool bookAdjustment(DbConnection &connection, DbRecordset &recordset, qint64 accountId, const QDate &day, qint64 statedCents,
                    Prompter &prompter)
{
    bool ok = false;
    const qint64 difference = reconcileDifference(recordset, accountId, day, statedCents, &ok);
    if (!ok)
        return failWith(connection, prompter, QStringLiteral("读取账户余额失败！"), false);
    if (difference == 0) {
        prompter.showMessage(QStringLiteral("余额一致，不需要调整！"));
        return false;
    }
    // Both balances as the accounts page shows them (a debt below zero), so the question reads the
    // same for a card as for cash.
    if (!prompter.askConfirm(QStringLiteral("账上余额为 %1，您输入的余额为 %2，相差 %3。\n是否记一笔“%4”，使账上余额等于您输入的余额？")
                                 .arg(centsAmount(statedCents - difference), centsAmount(statedCents), centsAmount(difference),
                                      adjustmentLabel)))
        return false;
    Transfer t;
    t.adjustment = true;
    t.day = day;
    (difference > 0 ? t.to : t.from) = accountId;
    t.cents = std::abs(difference);
    t.remark = adjustmentLabel;
    return saveTransfer(connection, recordset, &t, prompter);
}

QList<BalancePoint> balanceSeries(DbRecordset &recordset, qint64 accountId, const QDate &first, const QDate &last)
{
    QList<BalancePoint> points;
    const QDate start(first.year(), first.month(), 1);
    const QDate end = QDate(last.year(), last.month(), 1).addMonths(1);
    if (!start.isValid() || end <= start)
        return points;
    qint64 base = 0;
    QHash<qint64, qint64> monthly; // month number (year * 12 + month - 1) → movement in it
    const auto monthOf = [](const QDate &d) { return qint64(d.year()) * 12 + d.month() - 1; };
    QList<Account> accounts;
    for (const Account &a : listAccounts(recordset, true))
        if (accountId == 0 || a.id == accountId)
            accounts.append(a);
    if (accounts.isEmpty())
        return points;
    if (accountId == 0) {
        QHash<qint64, qint64> balances;
        if (!accountBalances(recordset, start.addDays(-1), &balances))
            return points;
        base = netWorth(balances);
    } else {
        bool ok = false;
        base = balanceOn(recordset, accountId, start.addDays(-1), &ok);
        if (!ok)
            return points;
    }
    for (const Account &a : accounts)
        if (a.openingDay.isValid() && a.openingDay >= start && a.openingDay < end)
            monthly[monthOf(a.openingDay)] += a.openingCents;
    const QString id = QString::number(accountId);
    const QString range = QStringLiteral(" and %1>=") + dayText(start) + QStringLiteral(" and %1<") + dayText(end);
    const QString recordsOf = accountId == 0 ? QStringLiteral("zhid in (select id from zhsj)") : QStringLiteral("zhid=") + id;
    const auto addRows = [&](qint64 sign) {
        return [&, sign] { monthly[recordset.GetInteger(0) * 12 + recordset.GetInteger(1) - 1] += sign * cellCents(recordset, 2); };
    };
    bool ok = recordset.OpenEach(QStringLiteral("select year(rq), month(rq), sum(je) from lczh where ") + recordsOf
                                     + range.arg(QStringLiteral("rq")) + QStringLiteral(" group by year(rq), month(rq)"),
                                 addRows(1));
    // A transfer between two accounts leaves the net worth as it is; only adjustments move it.
    const QString in = accountId == 0 ? QStringLiteral("zrzh in (select id from zhsj) and (zczh is null or zczh not in (select id from zhsj))")
                                      : QStringLiteral("zrzh=") + id;
    const QString out = accountId == 0 ? QStringLiteral("zczh in (select id from zhsj) and (zrzh is null or zrzh not in (select id from zhsj))")
                                       : QStringLiteral("zczh=") + id;
    ok = ok
        && recordset.OpenEach(QStringLiteral("select year(rq), month(rq), sum(je) from zzsj where ") + in + range.arg(QStringLiteral("rq"))
                                  + QStringLiteral(" group by year(rq), month(rq)"),
                              addRows(1));
    ok = ok
        && recordset.OpenEach(QStringLiteral("select year(rq), month(rq), sum(je) from zzsj where ") + out + range.arg(QStringLiteral("rq"))
                                  + QStringLiteral(" group by year(rq), month(rq)"),
                              addRows(-1));
    if (!ok)
        return points;
    qint64 running = base;
    for (QDate m = start; m < end; m = m.addMonths(1)) {
        running += monthly.value(monthOf(m));
        points.append({m.addMonths(1).addDays(-1), running});
    }
    return points;
}

Account proposedAccount(const QString &method)
{
    Account a;
    QString text = method.trimmed();
    if (const qsizetype amp = text.indexOf(u'&'); amp > 0)
        text = text.left(amp).trimmed(); // "零钱&红包": the first way paid
    if (text.isEmpty() || text == QStringLiteral("/"))
        return a;
    static const QRegularExpression card(QStringLiteral("^(.+?)\\s*[（(]\\s*(\\d{3,4})\\s*[)）]$"));
    if (const auto m = card.match(text); m.hasMatch()) {
        QString bank = m.captured(1).trimmed();
        a.kind = bank.contains(QStringLiteral("信用卡")) || bank.contains(QStringLiteral("贷记卡")) ? QStringLiteral("信用卡")
                                                                                                  : QStringLiteral("储蓄卡");
        // WeChat Pay writes "招商银行(9876)" where Alipay writes "招商银行储蓄卡(9876)": one card, one account.
        if (a.kind == QStringLiteral("储蓄卡"))
            bank = bank.remove(QStringLiteral("储蓄卡")).remove(QStringLiteral("借记卡")).trimmed();
        a.name = (bank + u' ' + m.captured(2)).left(accountNameLongest);
    } else if (text.contains(QStringLiteral("花呗"))) {
        a.kind = QStringLiteral("支付宝");
        a.name = QStringLiteral("花呗");
    } else if (text.contains(QStringLiteral("余额宝"))) {
        a.kind = QStringLiteral("支付宝");
        a.name = QStringLiteral("余额宝");
    } else if (text.contains(QStringLiteral("零钱通"))) {
        a.kind = QStringLiteral("微信");
        a.name = QStringLiteral("零钱通");
    } else if (text.contains(QStringLiteral("零钱"))) {
        a.kind = QStringLiteral("微信");
        a.name = QStringLiteral("微信零钱");
    } else if (text == QStringLiteral("余额") || text == QStringLiteral("账户余额") || text == QStringLiteral("支付宝余额")) {
        a.kind = QStringLiteral("支付宝");
        a.name = QStringLiteral("支付宝余额");
    } else if (text.contains(QStringLiteral("信用卡"))) {
        a.kind = QStringLiteral("信用卡");
        a.name = text.left(accountNameLongest);
    } else if (text.contains(QStringLiteral("银行"))) {
        a.kind = QStringLiteral("储蓄卡");
        a.name = text.left(accountNameLongest);
    } else {
        a.kind = QStringLiteral("其他");
        a.name = text.left(accountNameLongest);
    }
    a.debt = kindIsDebt(a.kind, a.name);
    return a;
}

QHash<QString, qint64> rememberedMethods(DbRecordset &recordset)
{
    QHash<QString, qint64> methods;
    // A method the person booked to no account is remembered so (0), as one booked to an account.
    recordset.OpenEach(QStringLiteral("select zffs, zhid from zffssj where zhid=0 or zhid in (select id from zhsj)"),
                       [&] { methods.insert(recordset.GetText(0), recordset.GetInteger(1)); });
    return methods;
}

bool rememberMethods(DbConnection &connection, const QHash<QString, qint64> &methods)
{
    for (auto m = methods.cbegin(); m != methods.cend(); ++m) {
        const QString method = m.key().left(255);
        if (method.isEmpty())
            continue;
        if (!connection.Execute(QStringLiteral("delete from zffssj where zffs=") + quoteText(method))
            || !connection.Execute(QStringLiteral("insert into zffssj(zffs,zhid) values (") + quoteText(method) + u','
                                   + QString::number(std::max<qint64>(m.value(), 0)) + u')'))
            return false;
    }
    return true;
}

qint64 accountNamed(DbRecordset &recordset, const Account &wanted)
{
    Account made;
    made.name = wanted.name.trimmed().left(accountNameLongest);
    if (made.name.isEmpty())
        return 0;
    if (const qint64 id = accountIdNamed(recordset, made.name); id > 0)
        return id;
    made.kind = accountKinds().contains(wanted.kind) ? wanted.kind : QStringLiteral("其他");
    made.debt = wanted.debt;
    made.order = wanted.order;
    made.remark = wanted.remark;
    return addAccount(recordset, &made) ? made.id : 0;
}

QDate firstAccountDay(DbRecordset &recordset, qint64 accountId)
{
    QDate first;
    const auto take = [&first](const QDate &day) {
        if (day.isValid() && (!first.isValid() || day < first))
            first = day;
    };
    for (const Account &a : listAccounts(recordset, true))
        if (accountId == 0 || a.id == accountId)
            take(a.openingDay);
    const QString id = QString::number(accountId);
    const QString statements[] = {
        QStringLiteral("select min(rq) from lczh where ")
            + (accountId == 0 ? QStringLiteral("zhid in (select id from zhsj)") : QStringLiteral("zhid=") + id),
        QStringLiteral("select min(rq) from zzsj where ")
            + (accountId == 0 ? QStringLiteral("zczh in (select id from zhsj) or zrzh in (select id from zhsj)")
                              : QStringLiteral("zczh=") + id + QStringLiteral(" or zrzh=") + id)};
    for (const QString &statement : statements)
        if (recordset.Open(statement) && recordset.RecordCount() > 0 && !recordset.GetText(0).isEmpty())
            take(recordset.GetDateTime(0).date());
    return first;
}
