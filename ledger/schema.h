#pragma once
// The tables of the program's two kinds of database file, as Jet statements.
#include <QStringList>

class DbConnection;

// data/yhlb.dat: one row per registered user.
QStringList userDirectorySchema();
// data/<name>_lc.dat: the owner's account, the ledger records and the three lookup lists.
QStringList ledgerSchema();
// The accounts of a ledger: accounts, transfers, the account of a record, and the accounts chosen
// for the payment methods of bills. Part of ledgerSchema(); a ledger of an earlier version gains
// them when it is upgraded.
QStringList accountSchema();

// The columns of the ledger's records (lcsj, 理财数据), named by the pinyin initials of their
// Chinese names; the item type and name columns of the lookup tables carry the same names.
namespace RecordColumn {
inline const QString type = QStringLiteral("xmlx");    // 项目类型: the item type
inline const QString name = QStringLiteral("xmmc");    // 项目名称: the item name
inline const QString expense = QStringLiteral("zcje"); // 支出金额: the expense amount
inline const QString income = QStringLiteral("srje");  // 收入金额: the income amount
inline const QString person = QStringLiteral("ry");    // 人员: who spent or earned it
inline const QString day = QStringLiteral("rq");       // 日期: the day of the record
inline const QString remark = QStringLiteral("bz");    // 备注: the remark
// 交易号: the trade number of a record imported from a payment bill, held once in a ledger (a
// unique index); empty (Null) for every other record.
inline const QString trade = QStringLiteral("jyh");
} // namespace RecordColumn

// The label before the trade number in the remark of a record imported from a bill.
inline const QString tradeLabel = QStringLiteral("交易号：");
// A trade number as the ledger keeps it: without blanks (a bill may pad or split it).
QString tradeNumberKey(const QString &tradeNumber);
// The trade number a remark carries after its last label (goods may hold the label as well, and
// a remark may have been written on after the number); empty when it carries none.
QString tradeNumberInRemark(const QString &remark);

// Brings a ledger of an earlier version to the current layout, all or nothing: the account tables
// are made, the trade number column and its unique index are added, and records whose remark carries a trade number get it
// (the first of several records with the same number; the others are earlier double imports).
// Records that came in without the column since (a restore, a copy) get theirs too. True when the
// ledger is current afterwards.
bool upgradeLedger(DbConnection &connection);
