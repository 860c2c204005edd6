#pragma once
// A ledger with accounts of every sort (a debt, a closed one, one whose name a CSV file must
// quote), records paid from them, transfers between them and adjustments of one side; and the
// whole of it as a person would compare it, by account names, with the balances at a day.
#include "accounts/accounts.h"
#include "common/numbers.h"
#include "dataaccess/dbconnection.h"
#include "dataaccess/dbrecordset.h"
#include "support/scriptedprompter.h"

#include <QTest>

namespace accountsfixture {

inline const QString quotedName = QStringLiteral("微信\"零钱\",备用");

inline qint64 addAccount(DbConnection &db, DbRecordset &rows, const QString &name, const QString &kind, bool debt,
                         qint64 openingCents, const QDate &openingDay, int order, bool closed = false,
                         const QString &remark = {})
{
    ScriptedPrompter prompter;
    Account a;
    a.name = name;
    a.kind = kind;
    a.debt = debt;
    a.openingCents = openingCents;
    a.openingDay = openingDay;
    a.order = order;
    a.closed = closed;
    a.remark = remark;
    return saveAccount(db, rows, &a, prompter) ? a.id : 0;
}

inline bool addRecord(DbConnection &db, DbRecordset &rows, const QString &values, qint64 account)
{
    if (!rows.Open(QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz) values (") + values + QStringLiteral(") returning id"))
        || rows.RecordCount() != 1)
        return false;
    const qint64 id = rows.GetInteger(0);
    rows.Close();
    return account == 0 || setRecordAccount(db, id, account);
}

inline bool addTransfer(DbConnection &db, DbRecordset &rows, const QDate &day, qint64 from, qint64 to, qint64 cents,
                        const QString &remark, const QString &trade = {}, bool adjustment = false)
{
    ScriptedPrompter prompter;
    Transfer t;
    t.day = day;
    t.from = from;
    t.to = to;
    t.cents = cents;
    t.remark = remark;
    t.adjustment = adjustment;
    if (trade.isEmpty())
        return saveTransfer(db, rows, &t, prompter);
    t.tradeNumber = trade;
    return insertTransfer(rows, t);
}

// Six accounts, six records (two alike but for their accounts, one of no account), six
// transfers (two alike, one with a trade number, two adjustments) and a remembered payment
// method.
inline void addAccountsAndTransfers(DbConnection &db, DbRecordset &rows)
{
    const qint64 cash = addAccount(db, rows, QStringLiteral("现金"), QStringLiteral("现金"), false, 10000, QDate(2024, 1, 1), 1);
    const qint64 bank = addAccount(db, rows, QStringLiteral("招商银行 6222"), QStringLiteral("储蓄卡"), false, 500000, QDate(), 2,
                                   false, QStringLiteral("工资卡"));
    const qint64 card = addAccount(db, rows, QStringLiteral("招行信用卡"), QStringLiteral("信用卡"), true, -120050, QDate(2023, 12, 31), 3);
    const qint64 huabei = addAccount(db, rows, QStringLiteral("花呗"), QStringLiteral("支付宝"), true, 0, QDate(), 4);
    const qint64 wechat = addAccount(db, rows, quotedName, QStringLiteral("微信"), false, 2000, QDate(2024, 1, 1), 5);
    const qint64 old = addAccount(db, rows, QStringLiteral("旧钱包"), QStringLiteral("现金"), false, 1234, QDate(2020, 5, 6), 9, true,
                                  QStringLiteral("不用了"));
    QVERIFY(cash && bank && card && huabei && wechat && old);
    QVERIFY(addRecord(db, rows, QStringLiteral("'生活','早餐',12.5,0,'张三','2024-01-02','豆浆'"), cash));
    QVERIFY(addRecord(db, rows, QStringLiteral("'工资','月薪',0,8000,'张三','2024-01-03',''"), bank));
    QVERIFY(addRecord(db, rows, QStringLiteral("'生活','超市',356.78,0,'李四','2024-01-04','信用卡'"), card));
    QVERIFY(addRecord(db, rows, QStringLiteral("'生活','午餐',25,0,'张三','2024-01-05','同事,聚餐'"), wechat));
    QVERIFY(addRecord(db, rows, QStringLiteral("'生活','午餐',25,0,'张三','2024-01-05','同事,聚餐'"), huabei));
    QVERIFY(addRecord(db, rows, QStringLiteral("'其他','红包',0,88.88,'李四','2024-01-06',''"), 0));
    QVERIFY(addTransfer(db, rows, QDate(2024, 1, 10), bank, cash, 50000, QStringLiteral("取现")));
    QVERIFY(addTransfer(db, rows, QDate(2024, 1, 10), bank, cash, 50000, QStringLiteral("取现")));
    QVERIFY(addTransfer(db, rows, QDate(2024, 1, 15), bank, card, 120050, QStringLiteral("还款"), QStringLiteral("T20240115001")));
    QVERIFY(addTransfer(db, rows, QDate(2024, 1, 20), 0, cash, 320, adjustmentLabel, {}, true));
    QVERIFY(addTransfer(db, rows, QDate(2024, 1, 21), huabei, 0, 1, adjustmentLabel, {}, true));
    QVERIFY(addTransfer(db, rows, QDate(2024, 1, 22), huabei, wechat, 5000, QString()));
    QVERIFY(rememberMethods(db, {{QStringLiteral("招商银行(6222)"), bank}}));
}

inline qint64 cents(DbRecordset &rows, int column)
{
    qint64 c = 0;
    amountCents(rows.GetNumber(column), &c);
    return c;
}

// The accounts, the transfers, each record with its account and the balances at the day, by
// names; the remembered payment methods too when asked.
inline QStringList accountsView(DbRecordset &rows, const QDate &day, bool withMethods = false)
{
    QStringList view;
    QHash<qint64, QString> names;
    for (const Account &a : listAccounts(rows, true)) {
        names.insert(a.id, a.name);
        view.append(QStringLiteral("账户|%1|%2|%3|%4|%5|%6|%7|%8")
                        .arg(a.name, a.kind)
                        .arg(a.debt)
                        .arg(centsText(a.openingCents), a.openingDay.toString(Qt::ISODate))
                        .arg(a.order)
                        .arg(a.closed)
                        .arg(a.remark));
    }
    QStringList lines;
    rows.OpenEach(QStringLiteral("select rq, zczh, zrzh, je, bz, jyh, tz from zzsj order by rq, id"), [&] {
        lines.append(QStringLiteral("转账|%1|%2|%3|%4|%5|%6|%7")
                         .arg(rows.GetText(0), names.value(rows.GetInteger(1)), names.value(rows.GetInteger(2)),
                              centsText(cents(rows, 3)), rows.GetText(4), rows.GetText(5))
                         .arg(rows.GetInteger(6)));
    });
    lines.sort();
    view += lines;
    lines.clear();
    rows.OpenEach(QStringLiteral("select r.rq, r.xmmc, r.zcje, r.srje, r.bz, (select zhid from lczh where lcid=r.id) from lcsj as r"), [&] {
        lines.append(QStringLiteral("记录|%1|%2|%3|%4|%5|%6")
                         .arg(rows.GetText(0), rows.GetText(1), centsText(cents(rows, 2)), centsText(cents(rows, 3)),
                              rows.GetText(4), names.value(rows.GetInteger(5), QStringLiteral("-"))));
    });
    lines.sort();
    view += lines;
    lines.clear();
    QHash<qint64, qint64> balances;
    if (!accountBalances(rows, day, &balances))
        view.append(QStringLiteral("<balances unread>"));
    for (auto b = balances.cbegin(); b != balances.cend(); ++b)
        lines.append(QStringLiteral("余额|%1|%2").arg(names.value(b.key()), centsText(b.value())));
    lines.sort();
    view += lines;
    view.append(QStringLiteral("净资产|") + centsText(netWorth(balances)));
    if (withMethods) {
        const QHash<QString, qint64> methods = rememberedMethods(rows);
        for (auto m = methods.cbegin(); m != methods.cend(); ++m)
            view.append(QStringLiteral("方式|%1|%2").arg(m.key(), names.value(m.value())));
    }
    return view;
}

inline bool emptyLedger(DbConnection &db)
{
    for (const char *table : {"lczh", "zzsj", "zffssj", "zhsj", "lcsj"})
        if (!db.Execute(QStringLiteral("delete from ") + QString::fromLatin1(table)))
            return false;
    return true;
}

} // namespace accountsfixture
