#pragma once
// Where the money is: the person's accounts (cash, cards, Alipay, WeChat, …) with their opening
// balances, the records paid from or into them, transfers between them, balances on any day, an
// account's register with its running balance, and checking a balance against the bank's.
//
// The accounts live in the user's own ledger beside the records and leave the records' table as
// it is: a record names its account through a table of its own (lczh), so a ledger without
// accounts, and a record without one, read exactly as before. A transfer is one row (zzsj) that
// takes money out of one account and puts it into another, so it changes both at once, and it is
// neither income nor expense. An adjustment from checking a balance is a transfer with one side.
#include "common/prompter.h"
#include "ledger/schema.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;
class DbRecordset;

namespace AccountTable {
inline const QString accounts = QStringLiteral("zhsj");  // 账户数据
inline const QString transfers = QStringLiteral("zzsj"); // 转账数据
inline const QString links = QStringLiteral("lczh");     // 理财数据的账户: record id → account id, its day and amount
inline const QString methods = QStringLiteral("zffssj"); // 支付方式: a bill's payment method → account id
} // namespace AccountTable

// The kinds of account, in the order the lists offer them.
QStringList accountKinds();
// Whether an account of the kind is a debt by default (a credit card; 花呗 is one by its name).
bool kindIsDebt(const QString &kind, const QString &name = {});

struct Account
{
    qint64 id = 0;
    QString name;
    QString kind = QStringLiteral("现金");
    bool debt = false;          // a credit card, 花呗: its balance is what is owed, below zero
    qint64 openingCents = 0;    // the balance on the opening day, signed: a debt's is below zero
    QDate openingDay;
    int order = 0;
    bool closed = false;        // keeps its history, leaves the lists
    QString remark;
};

inline constexpr int accountNameLongest = 50;

// The accounts, in their order (then by name); closed ones only when asked for.
QList<Account> listAccounts(DbRecordset &recordset, bool withClosed = false);
// Adds the account (id 0) or rewrites it; refuses an empty or taken name with a message.
// The new id is written back.
bool saveAccount(DbConnection &connection, DbRecordset &recordset, Account *account, Prompter &prompter);
// Deletes an account nothing names; one with records or transfers is closed instead, after asking.
bool deleteAccount(DbConnection &connection, DbRecordset &recordset, qint64 id, Prompter &prompter);

// The account a record names; 0 when none.
qint64 recordAccount(DbRecordset &recordset, qint64 recordId);
// Names the account of a record (0: none), inside the caller's transaction when there is one. A
// record just added has no line to replace yet (newRecord): one statement instead of two.
bool setRecordAccount(DbConnection &connection, qint64 recordId, qint64 accountId, bool newRecord = false);

struct Transfer
{
    qint64 id = 0;
    QDate day;
    qint64 from = 0; // 0: none (an adjustment that puts money into `to`)
    qint64 to = 0;   // 0: none (an adjustment that takes money out of `from`)
    qint64 cents = 0; // above zero
    QString remark;
    QString tradeNumber; // of a bill's trade; empty otherwise
    bool adjustment = false;
};

// Checks and writes a transfer (id 0: a new one, whose id is written back), one row, all or
// nothing; tells the person what is wrong with it.
bool saveTransfer(DbConnection &connection, DbRecordset &recordset, Transfer *transfer, Prompter &prompter);
bool deleteTransfer(DbConnection &connection, qint64 id, Prompter &prompter);
bool loadTransfer(DbRecordset &recordset, qint64 id, Transfer *transfer);
// Inserts a transfer without checks or messages, inside the caller's transaction: the bill import
// and the exchange. One with a trade number the ledger holds already is skipped (inserted false).
bool insertTransfer(DbRecordset &recordset, const Transfer &transfer, bool *inserted = nullptr);

// Balances of every account at the end of the day, in cents, by account id (every account,
// closed ones too); false when the ledger could not be read.
bool accountBalances(DbRecordset &recordset, const QDate &day, QHash<qint64, qint64> *balances);
// Assets minus debts: the sum of the balances.
qint64 netWorth(const QHash<qint64, qint64> &balances);
qint64 balanceOn(DbRecordset &recordset, qint64 accountId, const QDate &day, bool *ok = nullptr);

// One line of an account's register.
struct RegisterLine
{
    enum Kind { Opening, Record, Transfer, Adjustment } kind = Record;
    qint64 id = 0; // of the record or transfer
    QDate day;
    QString what;   // type/name of a record, "转入：从账户" or "转出：到账户" of a transfer, 余额调整
    QString person;
    QString remark;
    qint64 inCents = 0, outCents = 0;
    qint64 balanceCents = 0; // after this line
};

// The account's register from `from` to `to` (either may be invalid: open-ended), by day, records
// before transfers on a day, each by id; the first line carries the balance brought forward. The
// lines are handed to `line` as they are read.
bool readRegister(DbRecordset &recordset, qint64 accountId, const QDate &from, const QDate &to,
                  const std::function<void(const RegisterLine &)> &line);

// The register as a list shows it, filled straight from the stored bytes (no string per cell):
// the columns 日期, 摘要, 人员, 收入, 支出, 余额, 备注 (an amount of zero left blank, the balance always
// shown); each row's value tells the line's kind and id (registerRowKind, registerRowId).
class TextTable;
inline constexpr int registerColumns = 7;
bool fillRegister(DbRecordset &recordset, qint64 accountId, const QDate &from, const QDate &to, TextTable *rows);
qint64 registerRowValue(RegisterLine::Kind kind, qint64 id);
RegisterLine::Kind registerRowKind(qint64 value);
qint64 registerRowId(qint64 value);

// Checking a balance against the one the bank or app shows for a day: the difference, theirs
// minus ours.
qint64 reconcileDifference(DbRecordset &recordset, qint64 accountId, const QDate &day, qint64 statedCents, bool *ok = nullptr);
// Books the difference as an adjustment labelled as such ("对账调整") on that day; tells when the
// balances agree already.
bool bookAdjustment(DbConnection &connection, DbRecordset &recordset, qint64 accountId, const QDate &day,
                    qint64 statedCents, Prompter &prompter);
inline const QString adjustmentLabel = QStringLiteral("对账调整");

// Month-end balances from `first` to `last` (months, by their first day): of one account, or the
// net worth (accountId 0).
struct BalancePoint
{
    QDate day;
    qint64 cents = 0;
};
QList<BalancePoint> balanceSeries(DbRecordset &recordset, qint64 accountId, const QDate &first, const QDate &last);

// The account that a payment method of a bill ("招商银行(9876)", "零钱", "花呗") proposes: its name
// and kind, found from the text.
Account proposedAccount(const QString &method);
// The accounts the person chose for payment methods before, by method text (0: no account).
QHash<QString, qint64> rememberedMethods(DbRecordset &recordset);
// Remembers the choices, inside the caller's transaction.
bool rememberMethods(DbConnection &connection, const QHash<QString, qint64> &methods);
// The account of that name, made (with the kind proposed for it) when the ledger has none yet,
// inside the caller's transaction; 0 on failure.
qint64 accountNamed(DbRecordset &recordset, const Account &wanted);
// Inserts the account as it stands, without checks or messages, inside the caller's transaction;
// the new id is written back. The import of an exported ledger's accounts.
bool addAccount(DbRecordset &recordset, Account *account);
// The id of the account of that name (as the ledger compares names); 0 when there is none.
qint64 accountIdNamed(DbRecordset &recordset, const QString &name);

// Money in cents as the pages show it.
QString centsAmount(qint64 cents);
// A typed amount in cents; false with nothing written when it is no amount.
bool typedCents(const QString &text, qint64 *cents);

// The first day the account (0: any account) holds money: the earliest of its opening day, its
// first record and its first transfer; invalid when it has none of them.
QDate firstAccountDay(DbRecordset &recordset, qint64 accountId);
