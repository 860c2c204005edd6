#pragma once
// The bills Alipay and WeChat Pay let a person download (Alipay CSV of the older and the newer
// columns, WeChat Pay CSV and .xlsx), read into rows, proposed as ledger records, and the chosen
// records saved with those the ledger holds already skipped. A trade's payment method names the
// account it was paid from or into; money moved between the person's own accounts (top-ups,
// withdrawals, savings funds, card repayments) is booked as a transfer between two accounts.
#include "accounts/accounts.h"
#include "common/prompter.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

class DbConnection;
class DbRecordset;

enum class BillKind { AlipayOlder, AlipayNewer, WeChat };

// One trade of a bill, its texts trimmed (the bills pad fields with blanks and end numbers with tabs).
struct BillRow
{
    QDate day;
    QTime time; // the bills' times are local; kept apart so that no time-zone lookup is paid per row
    QString category; // 交易分类 or 交易类型; empty in the older Alipay bill
    QString counterparty, goods, note, status, tradeNumber;
    // 收/付款方式 of the newer Alipay bill, 支付方式 of WeChat Pay ("招商银行(9876)", "零钱", "花呗");
    // empty in the older Alipay bill and where the bill writes none.
    QString method;
    double amount = 0;
    bool income = false; // 收入, or money coming back from a refund
    bool refund = false;
    // Why the row moves no money into or out of the household; empty when it does.
    QString noMoney;
};

struct PayBill
{
    BillKind kind = BillKind::WeChat;
    QList<BillRow> rows;
};

// Reads a bill, finding its kind from the column titles wherever they stand. False with a
// message for the person when the file is no bill, is damaged, or is cut short (fewer trades
// than its "共N笔记录" line, a row short of fields, the older Alipay bill without its closing
// summary).
bool readPayBill(const QString &path, PayBill *bill, QString *error);

// What the person chose for a counterparty: the type and name its rows become.
struct CounterpartyChoice
{
    QString type, name;
};
using CounterpartyChoices = QHash<QString, CounterpartyChoice>;

// The record a row would become.
struct BillRecord
{
    QString counterparty;
    QString type, name, person, remark;
    QDate day;
    double expense = 0, income = 0;
    QString tradeNumber;
    bool import = true; // off by default for rows that move no money
    bool held = false;  // the ledger holds the trade already (see markHeldRecords)
    // The payment method whose account the record names, and that the window's account column
    // changes for every row of the method; empty: the record names no account.
    QString method;
    // Money moved between two of the person's own accounts, booked as a transfer rather than a
    // record: the methods whose accounts it leaves and enters (a payment method, or the text the
    // bill names the other side with: "零钱", "招商银行信用卡(1234)").
    bool transfer = false;
    QString from, to;
    // Why a move between own accounts cannot be booked as a transfer: a side the bill does not tell.
    QString unknownSide;
};

// The remark a row's record carries: goods, the bill's note, and the trade number, for the person
// to read. The ledger keeps the trade number in a column of its own.
QString billRemark(const BillRow &row);

// The records of a bill: type from the row's category (an Alipay bill's own, such as 餐饮美食;
// defaultType for WeChat Pay, whose trade types name payment channels, and where there is none),
// name from the counterparty, unless the person chose otherwise for the counterparty before. A
// refund is booked as the purchase it gives money back for (the one its trade number names, or the
// latest from the same counterparty of at least its amount, made before it), found in the bill or
// else in the ledger the recordset reads, when one is given. A record names the payment method of
// its row; a move between own accounts whose two sides the bill tells becomes a transfer row,
// offered for import, and one whose side it does not tell is listed only, with the reason.
QList<BillRecord> proposedRecords(const PayBill &bill, const QString &defaultType, const QString &person,
                                  const CounterpartyChoices &choices, DbRecordset *ledger = nullptr);

// Marks the records and transfers whose trade number the ledger the recordset reads holds already
// (a bill, or an overlapping one, imported before): held, and not to be imported. Returns how many
// were marked.
qsizetype markHeldRecords(DbRecordset &recordset, QList<BillRecord> *records);

// The choices remembered in the ledger the recordset reads (an empty set when it keeps none yet).
CounterpartyChoices rememberedChoices(DbRecordset &recordset);

// The accounts a bill's rows are booked to, by payment method.
struct BillAccounts
{
    // Every account a method may go to: the ledger's (closed ones too, for methods remembered with
    // them), then the new ones the bill's methods propose (id 0), made when a saved row names them.
    QList<Account> accounts;
    QHash<QString, QString> byMethod; // payment method → account name; none when empty or absent
    QSet<QString> changed;            // methods the person gave another account by hand

    QString accountOf(const QString &method) const { return method.isEmpty() ? QString() : byMethod.value(method); }
    const Account *named(const QString &name) const;
    // Whether a transfer row has two distinct accounts to move its money between.
    bool bookable(const BillRecord &record) const;
    // Gives every row of the method the account (an empty name: none), as the person chose.
    void choose(const QString &method, const QString &name);
};

// The account of each method of the records: the one the person chose for it before, else the
// one the method proposes (an account of that name when the ledger has one, else a new one).
BillAccounts proposedAccounts(const QList<BillRecord> &records, DbRecordset &recordset);

// Writes the records marked for import in one transaction, skipping a record the ledger holds
// already: one of the same trade number (so a record the person re-sorted since is still known;
// the ledger's unique index holds each number once, also when two computers import at the same
// moment), or, for a row without a trade number, one of the same type, name, expense, income,
// person and day. Each record names the account of its method, and each transfer row with two
// accounts becomes a transfer (one of a trade the ledger holds is skipped the same way); accounts
// the ledger lacks are made. New types, names and persons join the entry page's lists in the same
// transaction; the choices of counterparties and the accounts of methods are remembered. Tells how
// many records (and transfers, when any) came in, as the Excel import does. A large bill gets a
// safety copy of the ledger first. Nothing is written when any step fails or the person stops.
bool saveBillRecords(DbConnection &connection, DbRecordset &recordset, const QString &billPath,
                     const QList<BillRecord> &records, const CounterpartyChoices &choices, const BillAccounts &accounts,
                     Prompter &prompter, qint64 *added = nullptr, qint64 *transfers = nullptr);
