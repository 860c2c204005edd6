#include "schema.h"

#include "common/log.h"
#include "common/sqltext.h"
#include "dataaccess/dbconnection.h"
#include "dataaccess/dbrecordset.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

QStringList userDirectorySchema()
{
    return {QStringLiteral("create table yhlbsj (id counter primary key, yhmc text(50), yhsjkmc text(50))")};
}

QStringList ledgerSchema()
{
    return QStringList{
        QStringLiteral("create table lcsj (id counter primary key, xmlx text(30), xmmc text(50), zcje double, "
                       "srje double, ry text(20), rq datetime, tjrq datetime, gxrq datetime, bz memo, jyh text(255))"),
        // Day ranges and month sums read the day column; the index changes no result.
        QStringLiteral("create index lcsj_rq on lcsj (rq)"),
        // A trade of a payment bill enters a ledger once, however many computers import it.
        QStringLiteral("create unique index lcsj_jyh on lcsj (jyh)"),
        QStringLiteral("create table xmlxsj (id counter primary key, xmlx text(50))"),
        QStringLiteral("create table xmmcsj (id counter primary key, xmmc text(50), xmlx text(50))"),
        QStringLiteral("create table rysj (id counter primary key, ry text(50))"),
        QStringLiteral("create table yhsj (id counter primary key, yhmc text(50), yhmm text(50), tjrq datetime, "
                       "gxrq datetime, mbwt text(50), mbda text(50))"),
    } + accountSchema();
}

QStringList accountSchema()
{
    return {
        QStringLiteral("create table zhsj (id counter primary key, zhmc text(50), zhlx text(10), fz long, qcye double, "
                       "qcrq datetime, px long, gb long, bz memo)"),
        QStringLiteral("create unique index zhsj_zhmc on zhsj (zhmc)"),
        QStringLiteral("create table zzsj (id counter primary key, rq datetime, zczh long, zrzh long, je double, bz memo, "
                       "jyh text(255), tz long, tjrq datetime, gxrq datetime)"),
        QStringLiteral("create index zzsj_rq on zzsj (rq)"),
        // A trade of a bill that moved money between two accounts enters the ledger once.
        QStringLiteral("create unique index zzsj_jyh on zzsj (jyh)"),
        // The account of a record, with the record's day and signed amount (srje - zcje) beside it:
        // balances and registers are read from the account lines and their index alone.
        QStringLiteral("create table lczh (lcid long primary key, zhid long, rq datetime, je double)"),
        QStringLiteral("create index lczh_zhid on lczh (zhid, rq, je)"),
        QStringLiteral("create table zffssj (id counter primary key, zffs text(255), zhid long)"),
        QStringLiteral("create unique index zffssj_zffs on zffssj (zffs)"),
    };
}

QString tradeNumberKey(const QString &tradeNumber)
{
    QString key;
    key.reserve(tradeNumber.size());
    for (const QChar c : tradeNumber)
        if (!c.isSpace())
            key.append(c);
    return key.left(255);
}

QString tradeNumberInRemark(const QString &remark)
{
    const qsizetype at = remark.lastIndexOf(tradeLabel);
    if (at < 0)
        return {};
    // The number is the run of Latin letters, digits, "_", "-" and blanks after the label; what a
    // person wrote on after it is no part of it.
    qsizetype end = at + tradeLabel.size();
    while (end < remark.size()) {
        const QChar c = remark[end];
        if (!(c.isSpace() || (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'-'))))
            break;
        ++end;
    }
    return tradeNumberKey(remark.mid(at + tradeLabel.size(), end - at - tradeLabel.size()));
}

namespace {

bool hasTradeColumn(DbConnection &connection)
{
    DbRecordset probe;
    probe.SetConnection(connection);
    return probe.Open(QStringLiteral("select * from lcsj where id=0")) && !probe.FieldMissing(RecordColumn::trade);
}

// The column added to a ledger of an earlier version, declared as a new ledger declares it, with
// its index.
bool addTradeColumn(DbConnection &connection)
{
    const QString index = ledgerSchema().filter(QStringLiteral("lcsj_jyh")).value(0);
    return connection.Execute(QStringLiteral("alter table lcsj add column ") + RecordColumn::trade + QStringLiteral(" text(255)"))
        && connection.Execute(index);
}

// The table a statement of a layout makes, or makes an index on.
QString tableOfStatement(const QString &statement)
{
    static const QRegularExpression table(QStringLiteral("^create table (\\w+)|^create (?:unique )?index \\w+ on (\\w+)"));
    const auto m = table.match(statement);
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

// The statements of the account tables a ledger of an earlier version lacks.
QStringList missingAccountStatements(DbConnection &connection)
{
    QStringList missing;
    QHash<QString, bool> there;
    for (const QString &statement : accountSchema()) {
        const QString table = tableOfStatement(statement);
        if (!there.contains(table)) {
            DbRecordset probe;
            probe.SetConnection(connection);
            there.insert(table, probe.Open(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where 1=0")));
        }
        if (!there.value(table))
            missing.append(statement);
    }
    return missing;
}

} // namespace

bool upgradeLedger(DbConnection &connection)
{
    if (!connection.IsOpen())
        return false;
    const bool current = hasTradeColumn(connection);
    DbRecordset rows;
    rows.SetConnection(connection);
    QSet<QString> taken;
    if (current)
        rows.OpenEach(QStringLiteral("select jyh from lcsj where jyh is not null"), [&] { taken.insert(rows.GetText(0)); });
    QList<std::pair<qint64, QString>> fills;
    const bool read = rows.OpenEach(QStringLiteral("select id,bz from lcsj where ") + (current ? QStringLiteral("jyh is null and ") : QString())
                                        + QStringLiteral("instr(bz,") + quoteText(tradeLabel) + QStringLiteral(")>0 order by id"),
                                    [&] {
                                        const QString number = tradeNumberInRemark(rows.GetText(1));
                                        if (!number.isEmpty() && !taken.contains(number)) {
                                            taken.insert(number);
                                            fills.append({rows.GetText(0).toLongLong(), number});
                                        }
                                    });
    rows.Close();
    if (!read)
        return false;
    const QStringList accountTables = missingAccountStatements(connection);
    if (current && fills.isEmpty() && accountTables.isEmpty())
        return true;
    if (connection.BeginTrans() == 0)
        return false;
    // Everything in one transaction: a kill at any moment leaves the ledger as it was or current.
    bool ok = current || addTradeColumn(connection);
    for (qsizetype i = 0; ok && i < accountTables.size(); ++i)
        ok = connection.Execute(accountTables[i]);
    // A database on the server keeps the statements of a new ledger from then on.
    if (ok && (!current || !accountTables.isEmpty()))
        ok = connection.KeepDefinition(ledgerSchema());
    for (qsizetype i = 0; ok && i < fills.size(); ++i)
        ok = connection.Execute(QStringLiteral("update lcsj set jyh=") + quoteText(fills[i].second) + QStringLiteral(" where id=")
                                + QString::number(fills[i].first) + QStringLiteral(" and jyh is null"));
    if (ok && connection.CommitTrans())
        return true;
    const QString why = connection.LastError();
    connection.RollbackTrans();
    qCWarning(logData).noquote() << "the ledger could not be brought to the current layout:" << why;
    // Another computer may have brought it there at the same moment.
    DbRecordset check;
    check.SetConnection(connection);
    return check.Open(QStringLiteral("select count(jyh) from lcsj where id=0")) && missingAccountStatements(connection).isEmpty();
}
