#include "excelexchange.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "common/datetext.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/sqltext.h"
#include "dataaccess/dbrecordset.h"
#include "dataaccess/sheets/sheetfile.h"
#include "dataaccess/sheets/xlsxfile.h"
#include "exchange/autobackup.h"
#include "ledger/entry.h"
#include "ledger/lookups.h"
#include "ledger/schema.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace {

const QStringList fields{QStringLiteral("xmlx"), QStringLiteral("xmmc"), QStringLiteral("zcje"), QStringLiteral("srje"),
                         QStringLiteral("ry"),   QStringLiteral("rq"),   QStringLiteral("bz")};
const QStringList titles{QStringLiteral("项目类型"), QStringLiteral("项目名称"), QStringLiteral("支出金额"),
                         QStringLiteral("收入金额"), QStringLiteral("人员"),     QStringLiteral("日期"),
                         QStringLiteral("备注")};
// .xlsx and CSV files carry a bill's trade number and the record's account too, in two last
// columns; an Excel 97-2003 workbook keeps the columns above, as the Windows program reads them.
const QString tradeTitle = QStringLiteral("交易号");
const QString accountTitle = QStringLiteral("账户");

// The transfers and the accounts travel beside the records: as two more worksheets of an .xlsx
// workbook, and as two CSV files beside the chosen one, named after it ("a.csv": "a_转账.csv",
// "a_账户.csv"). The flags are 1 or 0; the import takes 是/否 and TRUE/FALSE too.
const QString transferSheet = QStringLiteral("转账");
const QString accountSheet = QStringLiteral("账户");
const QStringList transferTitles{QStringLiteral("日期"), QStringLiteral("转出账户"), QStringLiteral("转入账户"),
                                 QStringLiteral("金额"), QStringLiteral("备注"),     QStringLiteral("交易号"),
                                 QStringLiteral("调整")};
const QStringList accountTitles{QStringLiteral("名称"),     QStringLiteral("类型"),   QStringLiteral("负债"),
                                QStringLiteral("期初余额"), QStringLiteral("期初日期"), QStringLiteral("顺序"),
                                QStringLiteral("已关闭"),   QStringLiteral("备注")};

// The titles of the file's table of records (none for Excel 97-2003 workbooks, which keep their
// seven columns).
QStringList recordTitlesOf(const QString &path)
{
    QStringList found;
    if (sheetFormatOf(path) == SheetFormat::Xls)
        return found;
    readSheetTable(
        path, QStringLiteral("lcsj"),
        [&found](const QStringList &names) {
            found = names;
            return false;
        },
        [](QList<XlsValue> &) { return false; });
    return found;
}

// The CSV file beside the chosen one that holds its transfers or accounts.
QString siblingPath(const QString &path, const QString &sheet)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + u'_' + sheet + u'.' + info.suffix());
}

// Where the file's transfers or accounts are: the workbook itself when it has the sheet, the
// CSV file beside it when there is one; empty when the file carries none.
QString extraTableOf(const QString &path, const QString &sheet)
{
    switch (sheetFormatOf(path)) {
    case SheetFormat::Xlsx:
        return xlsxSheetNames(path).contains(sheet) ? path : QString();
    case SheetFormat::Csv:
        return QFileInfo::exists(siblingPath(path, sheet)) ? siblingPath(path, sheet) : QString();
    default:
        return {};
    }
}

// The kinds of file the ledger is exchanged in, in the order of the dialogs' filters: Excel
// 97-2003 first, as the default; the last, GBK text, only for export (import finds the encoding).
struct ExchangeKind
{
    QString description;
    QString extension;
};
const QList<ExchangeKind> exchangeKinds{{QStringLiteral("理财数据"), QStringLiteral(".xls")},
                                        {QStringLiteral("理财数据 Excel 2007 及以后"), QStringLiteral(".xlsx")},
                                        {QStringLiteral("理财数据 CSV UTF-8"), QStringLiteral(".csv")},
                                        {QStringLiteral("理财数据 CSV GBK"), QStringLiteral(".csv")}};

QString exchangeFilter(bool exporting)
{
    QStringList parts;
    for (qsizetype i = 0; i < exchangeKinds.size() - (exporting ? 0 : 1); ++i) {
        const ExchangeKind &kind = exchangeKinds[i];
        const QString description = !exporting && kind.extension == QLatin1String(".csv")
                                        ? QStringLiteral("理财数据 CSV")
                                        : kind.description;
        parts << description + QStringLiteral("(*") + kind.extension + QStringLiteral(")|*") + kind.extension;
    }
    return parts.join(u'|');
}

qint64 recordCount(DbRecordset &ledgerRows)
{
    ledgerRows.Open(QStringLiteral("select count(*) from lcsj"));
    return textToInteger(ledgerRows.GetText(0));
}

// How many records after lastId hold an amount that does not round to one within the limit (the
// doubles above the limit's cent round up beyond it, the double nearest limit + 0.005 still to
// it); -1 when they cannot be counted.
qint64 tooLargeAmountsSince(DbRecordset &ledgerRows, qint64 lastId)
{
    const QString beyond = QStringLiteral(">") + amountLimitText + QStringLiteral("5");
    if (!ledgerRows.Open(QStringLiteral("select count(*) from lcsj where id>") + QString::number(lastId)
                         + QStringLiteral(" and (abs(zcje)") + beyond + QStringLiteral(" or abs(srje)") + beyond
                         + QStringLiteral(")")))
        return -1;
    return textToInteger(ledgerRows.GetText(0));
}

// How many records after lastId hold a remark longer than a remark may be; -1 when they cannot
// be counted.
qint64 longRemarksSince(DbRecordset &ledgerRows, qint64 lastId)
{
    if (!ledgerRows.Open(QStringLiteral("select count(*) from lcsj where id>") + QString::number(lastId)
                         + QStringLiteral(" and length(bz)>") + QString::number(remarkLongest)))
        return -1;
    return textToInteger(ledgerRows.GetText(0));
}

bool cellIsEmpty(const XlsValue &cell)
{
    return cell.isNull() || (cell.kind == XlsValue::Text && cell.text.trimmed().isEmpty());
}

// A row of nothing but empty cells, as sheets hold between and after their rows: no record.
bool rowIsEmpty(const QList<XlsValue> &cells)
{
    return std::all_of(cells.begin(), cells.end(), cellIsEmpty);
}

// Takes the rows that came in after lastId with nothing in them back out, and counts those left
// without a day; -1 when they cannot be counted.
qint64 daylessSince(DbConnection &ledgerDb, DbRecordset &ledgerRows, qint64 lastId)
{
    const QString since = QStringLiteral(" from lcsj where id>") + QString::number(lastId) + QStringLiteral(" and rq is null");
    if (!ledgerDb.Execute(QStringLiteral("delete") + since
                         + QStringLiteral(" and xmlx='' and xmmc='' and zcje=0 and srje=0 and ry='' and bz=''"))
        || !ledgerRows.Open(QStringLiteral("select count(*)") + since))
        return -1;
    return textToInteger(ledgerRows.GetText(0));
}

// Why an import of the file failed, in the person's words: a file that unpacks past the limits,
// a line too long to read, or the first row without a day or holding a text longer than its
// column takes, by the row of the file (the title row is row 1); empty when the file holds none
// of these.
QString importRefusal(const QString &path)
{
    const auto refusal = [](qint64 row, const QString &what, qint64 longest) {
        return QStringLiteral("导入理财数据失败！第%1行的%2太长，不能超过%3个字符！").arg(row).arg(what).arg(longest);
    };
    SheetFault fault = lastSheetFault();
    QStringList read;
    if (fault.kind != SheetFault::TooLarge) {
        // The statement failed on a text its column cannot take, or the reader on a cell too long
        // for any column: the file is read once more, a row at a time, to find the row.
        const QList<std::pair<QString, int>> widths{{titles[0], typeLongest}, {titles[1], nameLongest},
                                                    {titles[4], personLongest}, {titles[6], remarkLongest}};
        QList<qsizetype> columns;
        qint64 row = 1;
        QString found;
        const auto takeTitles = [&](const QStringList &names) {
            read = names;
            for (const auto &[title, longest] : widths)
                columns.append(names.indexOf(title));
            return true;
        };
        qsizetype dayColumn = -1;
        const RowSink takeRow = [&](QList<XlsValue> &cells) {
            ++row;
            if (dayColumn < 0)
                dayColumn = read.indexOf(titles[5]);
            if (dayColumn >= 0 && !rowIsEmpty(cells) && cellIsEmpty(cells.value(dayColumn))) {
                found = QStringLiteral("导入理财数据失败！第%1行没有日期！").arg(row);
                return false;
            }
            for (qsizetype i = 0; i < widths.size(); ++i) {
                const qsizetype c = columns.at(i);
                if (c >= 0 && c < cells.size() && cells.at(c).kind == XlsValue::Text
                    && cells.at(c).text.size() > widths.at(i).second) {
                    found = refusal(row, widths.at(i).first, widths.at(i).second);
                    return false;
                }
            }
            return true;
        };
        readSheetTable(path, QStringLiteral("lcsj"), takeTitles, takeRow);
        if (!found.isEmpty())
            return found;
        fault = lastSheetFault();
    }
    switch (fault.kind) {
    case SheetFault::LongCell: {
        const QString title = read.value(fault.column);
        const QString what = titles.contains(title) ? title : QStringLiteral("文字");
        return fault.row > 0 ? refusal(fault.row, what, fault.limit)
                             : QStringLiteral("导入理财数据失败！文件中有超过%1个字符的文字！").arg(fault.limit);
    }
    case SheetFault::LongLine:
        return QStringLiteral("导入理财数据失败！第%1行太长，不能超过%2 MB！").arg(fault.row).arg(fault.limit >> 20);
    case SheetFault::TooLarge:
        if (fault.ratio == 0) // a workbook read whole
            return QStringLiteral("导入理财数据失败！Excel 97-2003 文件不能超过%1 MB，更大的数据请用 .xlsx 或 CSV 文件导入！")
                .arg(fault.limit >> 20);
        return QStringLiteral("导入理财数据失败！文件解压后过大，不能超过%1 MB，也不能超过压缩时的%2倍！")
            .arg(fault.limit >> 20)
            .arg(fault.ratio);
    default:
        return QString();
    }
}

// Why an export failed, naming the record whose text the file cannot take.
QString exportRefusal(bool gbk)
{
    const SheetFault fault = lastSheetFault();
    if ((fault.kind != SheetFault::LongCell && fault.kind != SheetFault::NoBytes) || fault.cells.size() < titles.size())
        return QStringLiteral("导出数据失败！");
    const XlsValue &day = fault.cells.at(5);
    const QDateTime when = day.kind == XlsValue::Number ? serialToDate(day.number) : QDateTime();
    const QString record = QStringLiteral("%1的记录“%2 %3”")
                               .arg(when.isValid() ? dateText(when.date(), 1) : QString(),
                                    fault.cells.at(0).text, fault.cells.at(1).text);
    const QString what = titles.value(fault.column, tradeTitle);
    if (fault.kind == SheetFault::LongCell)
        return QStringLiteral("导出数据失败！%1的%2太长，文件中一项文字不能超过%3个字符！").arg(record, what).arg(fault.limit);
    return QStringLiteral("导出数据失败！%1的%2中有%3文件不能保存的字符，请改用 CSV UTF-8 导出！")
        .arg(record, what, gbk ? QStringLiteral("GBK ") : QString());
}

void showImportFailure(Prompter &prompter, const QString &path)
{
    const QString refusal = importRefusal(path);
    prompter.showMessage(refusal.isEmpty() ? QStringLiteral("导入理财数据失败！") : refusal);
}

// Reports the rows a workbook statement has moved to the person, and tells whether they asked
// to stop.
class RowProgress
{
public:
    RowProgress(Prompter &prompter, const QString &what, qint64 total)
        : scope(prompter, what, total, true),
          watch([this](qint64 rows) { return !(stopped = stopped || !scope.step(before + rows)); })
    {
    }
    bool stopped = false;
    qint64 before = 0; // the rows of the statements before this one, of several

private:
    ProgressScope scope;
    SheetProgress watch;
};

qint64 countOf(DbRecordset &ledgerRows, const QString &table)
{
    ledgerRows.Open(QStringLiteral("select count(*) from ") + table);
    return textToInteger(ledgerRows.GetText(0));
}

// "SELECT columns INTO [Excel 8.0;…].sheet FROM source": the table written into the file at path.
QString exportStatement(const QStringList &columns, const QString &path, bool gbk, const QString &sheet, const QString &source)
{
    return QStringLiteral("SELECT ") + columns.join(u',') + QStringLiteral(" INTO [Excel 8.0;")
        + (gbk ? QStringLiteral("CharacterSet=936;") : QString()) + QStringLiteral("DATABASE=")
        + QString(path).replace(u']', QLatin1String("]]")) + QStringLiteral("].") + sheet + QStringLiteral(" FROM ") + source;
}

QStringList titled(const QStringList &columns, const QStringList &titles)
{
    QStringList list;
    for (qsizetype i = 0; i < columns.size(); ++i)
        list.append(columns[i] + QStringLiteral(" as ") + titles[i]);
    return list;
}

// The transfers and the accounts as the export writes them: the accounts by their names.
QString transferExport(const QString &path, bool gbk)
{
    const QString nameOf = QStringLiteral("(select zhmc from zhsj where id=z.%1)");
    return exportStatement(titled({QStringLiteral("z.rq"), nameOf.arg(QStringLiteral("zczh")), nameOf.arg(QStringLiteral("zrzh")),
                                   QStringLiteral("z.je"), QStringLiteral("z.bz"), QStringLiteral("z.jyh"), QStringLiteral("z.tz")},
                                  transferTitles),
                           path, gbk, transferSheet, QStringLiteral("zzsj as z order by z.rq, z.id"));
}

QString accountExport(const QString &path, bool gbk)
{
    return exportStatement(titled({QStringLiteral("zhmc"), QStringLiteral("zhlx"), QStringLiteral("fz"), QStringLiteral("qcye"),
                                   QStringLiteral("qcrq"), QStringLiteral("px"), QStringLiteral("gb"), QStringLiteral("bz")},
                                  accountTitles),
                           path, gbk, accountSheet, QStringLiteral("zhsj order by px, zhmc, id"));
}

// Why the export of the transfers or the accounts failed, naming the column the file cannot take.
QString extraExportRefusal(const QString &sheet, const QStringList &sheetTitles, bool gbk)
{
    const SheetFault fault = lastSheetFault();
    const QString what = sheetTitles.value(fault.column, QStringLiteral("文字"));
    if (fault.kind == SheetFault::LongCell)
        return QStringLiteral("导出数据失败！%1中的%2太长，文件中一项文字不能超过%3个字符！").arg(sheet, what).arg(fault.limit);
    if (fault.kind == SheetFault::NoBytes)
        return QStringLiteral("导出数据失败！%1中的%2有%3文件不能保存的字符，请改用 CSV UTF-8 导出！")
            .arg(sheet, what, gbk ? QStringLiteral("GBK ") : QString());
    return QStringLiteral("导出数据失败！");
}

// The files an export writes first, beside the chosen one (hidden, and keeping the extension that
// says their kind), removed however the export ends.
class PartFiles
{
public:
    explicit PartFiles(const QString &target) : target(target) {}
    ~PartFiles()
    {
        for (const QString &path : std::as_const(paths))
            QFile::remove(path);
    }
    PartFiles(const PartFiles &) = delete;
    PartFiles &operator=(const PartFiles &) = delete;
    QString next()
    {
        const QFileInfo info(target);
        paths.append(info.dir().filePath(QStringLiteral(".%1.part%2-%3.%4")
                                             .arg(info.completeBaseName())
                                             .arg(qint64(::getpid()))
                                             .arg(paths.size() + 1)
                                             .arg(info.suffix())));
        QFile::remove(paths.last());
        return paths.last();
    }

private:
    QString target;
    QStringList paths;
};

// ---- the import's transfers and accounts ----------------------------------------------------

// A cell as text: numbers as a title reads them, a day as YYYY-MM-DD.
QString cellText(const XlsValue &cell)
{
    if (cell.kind == XlsValue::Text)
        return cell.text.trimmed();
    if (cell.kind == XlsValue::Date)
        return dateText(cell.date.date(), 1);
    return cell.isNull() ? QString() : titleText(cell);
}

bool readDay(const XlsValue &cell, QDate *day)
{
    bool ok = false;
    if (cell.kind == XlsValue::Date)
        *day = cell.date.date();
    else if (cell.kind == XlsValue::Number)
        *day = serialToDate(cell.number, &ok).date();
    else
        *day = parseDateText(cell.text.trimmed(), &ok).date();
    return day->isValid();
}

bool readCents(const XlsValue &cell, qint64 *cents)
{
    if (cell.kind == XlsValue::Number)
        return amountCents(cell.number, cents);
    return cell.kind == XlsValue::Text && typedCents(cell.text, cents);
}

// A yes or no: 1/0 (Jet's -1 too), 是/否, TRUE/FALSE; an empty cell is no.
bool readFlag(const XlsValue &cell, bool *flag)
{
    if (cell.kind == XlsValue::Number || cell.kind == XlsValue::Boolean) {
        *flag = cell.number != 0;
        return cell.number == 0 || cell.number == 1 || cell.number == -1;
    }
    const QString text = cellText(cell).toLower();
    static const QStringList yes{QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("是"), QStringLiteral("true")};
    static const QStringList no{QString(), QStringLiteral("0"), QStringLiteral("否"), QStringLiteral("false")};
    *flag = yes.contains(text);
    return *flag || no.contains(text);
}

// One row of the transfers or the accounts, its cells found by their titles; its number as the
// file counts rows, the title row 1.
struct ExtraRow
{
    const QStringList &titles;
    const QList<XlsValue> &cells;
    qint64 number;
    XlsValue cell(const QString &title) const { return cells.value(titles.indexOf(title)); }
    QString text(const QString &title) const { return cellText(cell(title)); }
};

// Reads the table of transfers or accounts a row at a time; `take` answers the refusal of a row,
// empty when it took it. The table needs the titles `needed`. Answers the refusal, the reading's
// failure, or nothing.
QString readExtraTable(const QString &file, const QString &sheet, const QStringList &needed,
                       const std::function<QString(const ExtraRow &)> &take)
{
    QStringList titles;
    QString refusal;
    qint64 number = 1;
    const bool read = readSheetTable(
        file, sheet,
        [&](const QStringList &names) {
            titles = names;
            for (const QString &title : needed)
                if (!titles.contains(title))
                    refusal = QStringLiteral("导入理财数据失败！%1表缺少“%2”列！").arg(sheet, title);
            return refusal.isEmpty();
        },
        [&](QList<XlsValue> &cells) {
            ++number;
            if (rowIsEmpty(cells))
                return true;
            refusal = take({titles, cells, number});
            return refusal.isEmpty();
        });
    if (!refusal.isEmpty())
        return refusal;
    return read ? QString() : QStringLiteral("导入理财数据失败！%1表不能读取！").arg(sheet);
}

// The ids of the ledger's accounts by name, as the ledger compares names, read as they are asked
// for.
class AccountIds
{
public:
    explicit AccountIds(DbRecordset &rows) : rows(rows) {}
    qint64 of(const QString &name)
    {
        if (const auto known = ids.constFind(name); known != ids.constEnd())
            return *known;
        const qint64 id = accountIdNamed(rows, name);
        if (id > 0)
            ids.insert(name, id);
        return id;
    }

private:
    DbRecordset &rows;
    QHash<QString, qint64> ids;
};

// The accounts of the file the ledger has no account of that name for, made as the file
// describes them; an account of the ledger keeps what it is. Answers the refusal or failure.
QString importAccounts(DbRecordset &ledgerRows, const QString &file, AccountIds &ids, qint64 *made)
{
    return readExtraTable(file, accountSheet, {accountTitles[0], accountTitles[1]}, [&](const ExtraRow &row) -> QString {
        const auto refuse = [&row](const QString &title, const QString &why) {
            return QStringLiteral("导入理财数据失败！账户表第%1行的%2“%3”%4").arg(row.number).arg(title, row.text(title), why);
        };
        Account a;
        a.name = row.text(accountTitles[0]);
        if (a.name.isEmpty())
            return QStringLiteral("导入理财数据失败！账户表第%1行没有名称！").arg(row.number);
        if (a.name.size() > accountNameLongest)
            return QStringLiteral("导入理财数据失败！账户表第%1行的名称太长，不能超过%2个字符！").arg(row.number).arg(accountNameLongest);
        a.kind = row.text(accountTitles[1]);
        if (!accountKinds().contains(a.kind))
            return refuse(accountTitles[1], QStringLiteral("不是账户类型，类型是%1之一！").arg(accountKinds().join(u'、')));
        if (row.cell(accountTitles[2]).isNull())
            a.debt = kindIsDebt(a.kind, a.name);
        else if (!readFlag(row.cell(accountTitles[2]), &a.debt))
            return refuse(accountTitles[2], QStringLiteral("不是 1 或 0！"));
        if (!cellIsEmpty(row.cell(accountTitles[3])) && !readCents(row.cell(accountTitles[3]), &a.openingCents))
            return refuse(accountTitles[3], QStringLiteral("不是金额！"));
        if (!cellIsEmpty(row.cell(accountTitles[4])) && !readDay(row.cell(accountTitles[4]), &a.openingDay))
            return refuse(accountTitles[4], QStringLiteral("不是日期！"));
        if (!cellIsEmpty(row.cell(accountTitles[5]))) {
            bool whole = false;
            a.order = row.text(accountTitles[5]).toInt(&whole);
            if (!whole)
                return refuse(accountTitles[5], QStringLiteral("不是整数！"));
        }
        if (!readFlag(row.cell(accountTitles[6]), &a.closed))
            return refuse(accountTitles[6], QStringLiteral("不是 1 或 0！"));
        a.remark = row.text(accountTitles[7]);
        if (ids.of(a.name) > 0)
            return {};
        if (!addAccount(ledgerRows, &a))
            return QStringLiteral("导入理财数据失败！");
        ++*made;
        return {};
    });
}

// A row's account rides in front of its remark through the records' import, behind this
// separator, so that it comes in with the very rows the import adds, as the import reads them.
const QString accountSeparator = QString(QChar(0x1F));
QString separatorAt(const QString &column)
{
    return QStringLiteral("instr(%1,%2)").arg(column, quoteText(accountSeparator));
}
// The account in front of the remark, and the remark behind it. Positions are counted with the
// separator's length, 1: a number written out would reach the server as a bigint, which its
// substr does not take.
QString accountInFront(const QString &column)
{
    const QString one = QStringLiteral("length(") + quoteText(accountSeparator) + u')';
    return QStringLiteral("trim(substr(%1,%2,%3-%2))").arg(column, one, separatorAt(column));
}
QString remarkBehind(const QString &column)
{
    const QString one = QStringLiteral("length(") + quoteText(accountSeparator) + u')';
    return QStringLiteral("substr(%1,%3+%2)").arg(column, one, separatorAt(column));
}

// Gives the records that came in after lastId the accounts their rows named, making the
// accounts the ledger lacks (of the kind their names suggest), and takes the names back out of
// the remarks. An account line carries its record's day and signed amount, as setRecordAccount
// writes it. Answers the refusal or failure.
QString linkRecordAccounts(DbConnection &ledgerDb, DbRecordset &ledgerRows, qint64 lastId, AccountIds &ids, qint64 *made)
{
    const QString since = QStringLiteral(" where id>") + QString::number(lastId);
    QStringList names;
    if (!ledgerRows.OpenEach(QStringLiteral("select distinct ") + accountInFront(QStringLiteral("bz")) + QStringLiteral(" from lcsj")
                                 + since + QStringLiteral(" and ") + separatorAt(QStringLiteral("bz")) + QStringLiteral(">1"),
                             [&] { names.append(ledgerRows.GetText(0)); }))
        return QStringLiteral("导入理财数据失败！");
    for (const QString &named : std::as_const(names)) {
        if (named.isEmpty() || ids.of(named) > 0)
            continue;
        if (named.size() > accountNameLongest)
            return QStringLiteral("导入理财数据失败！账户“%1…”的名称太长，不能超过%2个字符！").arg(named.left(20)).arg(accountNameLongest);
        Account wanted;
        wanted.name = named;
        wanted.kind = proposedAccount(named).kind;
        wanted.debt = kindIsDebt(wanted.kind, named);
        if (accountNamed(ledgerRows, wanted) == 0)
            return QStringLiteral("导入理财数据失败！");
        ++*made;
    }
    if (!ledgerDb.Execute(QStringLiteral("insert into lczh(lcid,zhid,rq,je) select r.id, a.id, r.rq, r.srje-r.zcje from lcsj as r, zhsj as a where r.id>")
                          + QString::number(lastId) + QStringLiteral(" and ") + separatorAt(QStringLiteral("r.bz"))
                          + QStringLiteral(">1 and a.zhmc=") + accountInFront(QStringLiteral("r.bz")))
        || !ledgerDb.Execute(QStringLiteral("update lcsj set bz=") + remarkBehind(QStringLiteral("bz")) + since + QStringLiteral(" and ")
                             + separatorAt(QStringLiteral("bz")) + QStringLiteral(">0")))
        return QStringLiteral("导入理财数据失败！");
    return {};
}

// The transfers of the file the ledger did not hold before the import (same day, accounts,
// amount and remark, or the same trade number), each naming accounts the ledger has. Answers the
// refusal or failure.
QString importTransfers(DbRecordset &ledgerRows, const QString &file, AccountIds &ids, qint64 *added)
{
    ledgerRows.Open(QStringLiteral("select max(id) from zzsj"));
    const QString held = QStringLiteral("select count(*) from zzsj where id<=") + QString::number(textToInteger(ledgerRows.GetText(0)));
    const QStringList needed{transferTitles[0], transferTitles[1], transferTitles[2], transferTitles[3]};
    return readExtraTable(file, transferSheet, needed, [&](const ExtraRow &row) -> QString {
        const auto refuse = [&row](const QString &title, const QString &why) {
            return QStringLiteral("导入理财数据失败！转账表第%1行的%2“%3”%4").arg(row.number).arg(title, row.text(title), why);
        };
        Transfer t;
        if (cellIsEmpty(row.cell(transferTitles[0])))
            return QStringLiteral("导入理财数据失败！转账表第%1行没有日期！").arg(row.number);
        if (!readDay(row.cell(transferTitles[0]), &t.day))
            return refuse(transferTitles[0], QStringLiteral("不是日期！"));
        if (!readFlag(row.cell(transferTitles[6]), &t.adjustment))
            return refuse(transferTitles[6], QStringLiteral("不是 1 或 0！"));
        for (const auto &[title, id] : {std::pair{transferTitles[1], &t.from}, std::pair{transferTitles[2], &t.to}}) {
            const QString named = row.text(title);
            if (!named.isEmpty() && (*id = ids.of(named)) == 0)
                return refuse(title, QStringLiteral("不是已有的账户！"));
        }
        if ((!t.adjustment && (t.from == 0 || t.to == 0)) || (t.from == 0 && t.to == 0))
            return QStringLiteral("导入理财数据失败！转账表第%1行缺少转出账户或转入账户！").arg(row.number);
        if (t.from == t.to)
            return QStringLiteral("导入理财数据失败！转账表第%1行的转出账户和转入账户是同一个账户！").arg(row.number);
        if (!readCents(row.cell(transferTitles[3]), &t.cents) || t.cents <= 0)
            return refuse(transferTitles[3], QStringLiteral("不是大于0的金额！"));
        t.remark = row.text(transferTitles[4]);
        t.tradeNumber = tradeNumberKey(row.text(transferTitles[5]));
        const auto side = [](const QString &column, qint64 id) {
            return id > 0 ? column + u'=' + QString::number(id) : column + QStringLiteral(" is null");
        };
        QString same = QStringLiteral("rq=") + quoteText(dateText(t.day, 1)) + QStringLiteral(" and ") + side(QStringLiteral("zczh"), t.from)
            + QStringLiteral(" and ") + side(QStringLiteral("zrzh"), t.to) + QStringLiteral(" and je=") + centsText(t.cents)
            + QStringLiteral(" and coalesce(bz,'')=") + quoteText(t.remark);
        if (!t.tradeNumber.isEmpty())
            same = u'(' + same + QStringLiteral(") or jyh=") + quoteText(t.tradeNumber);
        bool inserted = false;
        if (!ledgerRows.Open(held + QStringLiteral(" and (") + same + u')'))
            return QStringLiteral("导入理财数据失败！");
        if (ledgerRows.GetInteger(0) > 0)
            return {};
        if (!insertTransfer(ledgerRows, t, &inserted))
            return QStringLiteral("导入理财数据失败！");
        *added += inserted ? 1 : 0;
        return {};
    });
}

} // namespace

QString chosenExchangePath(const QString &path, int filter)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (path.isEmpty() || filter <= 0 || filter >= exchangeKinds.size() || suffix == QLatin1String("xls")
        || sheetFormatOf(path) != SheetFormat::Xls)
        return path;
    // A name of another extension, in a kind chosen by its filter, gets that kind's extension.
    return path + exchangeKinds.at(filter).extension;
}

void exportLedger(DbConnection &ledgerDb, DbRecordset &ledgerRows, Prompter &prompter)
{
    // An existing workbook keeps its sheets and gets one more, so nothing is asked about replacing it.
    const QString picked = prompter.pickFileToAddTo(exchangeFilter(true), QStringLiteral("*.xls"),
                                                    QStringLiteral("理财数据(") + dateText(Clock::today(), 1) + u')');
    const int filter = prompter.chosenFilter();
    const QString path = chosenExchangePath(picked, filter);
    if (path.isEmpty())
        return;
    const SheetFormat format = sheetFormatOf(path);
    const bool gbk = format == SheetFormat::Csv && filter == exchangeKinds.size() - 1;
    // The transfers and accounts go into every .xlsx workbook, and beside a CSV file when the
    // ledger has any; CSV files of an earlier export beside it go with the file they belong to.
    const qint64 transfers = format == SheetFormat::Xls ? 0 : countOf(ledgerRows, AccountTable::transfers);
    const qint64 accounts = format == SheetFormat::Xls ? 0 : countOf(ledgerRows, AccountTable::accounts);
    const bool extras = format == SheetFormat::Xlsx || (format == SheetFormat::Csv && transfers + accounts > 0);
    QStringList replaced{path};
    if (format == SheetFormat::Csv)
        replaced << siblingPath(path, transferSheet) << siblingPath(path, accountSheet);
    // .xlsx and CSV files take no further sheet: they are written anew, after a question.
    QStringList there;
    for (const QString &file : std::as_const(replaced))
        if (QFileInfo::exists(file))
            there.append(QFileInfo(file).fileName());
    if (format != SheetFormat::Xls && !there.isEmpty()
        && !prompter.askConfirm(there.join(QStringLiteral("、")) + QStringLiteral(" 已存在，是否替换？")))
        return;

    QStringList list = titled(fields, titles);
    if (format != SheetFormat::Xls)
        list << RecordColumn::trade + QStringLiteral(" as ") + tradeTitle
             << QStringLiteral("(select a.zhmc from lczh as k, zhsj as a where k.lcid=lcsj.id and a.id=k.zhid) as ") + accountTitle;
    PartFiles parts(path);
    // Each table goes into a file of its own beside the chosen one first; the chosen file (and
    // those beside it) change only once every table is written.
    const QStringList written{format == SheetFormat::Xls ? path : parts.next(), extras ? parts.next() : QString(),
                              extras ? parts.next() : QString()};
    const qint64 records = recordCount(ledgerRows);
    RowProgress progress(prompter, QStringLiteral("正在导出数据……"), records + (extras ? transfers + accounts : 0));
    if (!ledgerDb.Execute(exportStatement(list, written[0], gbk, QStringLiteral("lcsj"), QStringLiteral("lcsj ")))) {
        if (!progress.stopped) // else the file stays as it was; the person knows why
            prompter.showMessage(exportRefusal(gbk));
        return;
    }
    if (extras) {
        progress.before = records;
        const bool transfersWritten = ledgerDb.Execute(transferExport(written[1], gbk));
        if (!transfersWritten && !progress.stopped)
            prompter.showMessage(extraExportRefusal(transferSheet, transferTitles, gbk));
        progress.before += transfers;
        const bool accountsWritten = transfersWritten && ledgerDb.Execute(accountExport(written[2], gbk));
        if (transfersWritten && !accountsWritten && !progress.stopped)
            prompter.showMessage(extraExportRefusal(accountSheet, accountTitles, gbk));
        if (!accountsWritten)
            return;
    }
    // The files are the person's to share: a new one takes the mode their own files get, one
    // written over keeps its own.
    QHash<QString, QFile::Permissions> modes;
    for (const QString &file : std::as_const(replaced))
        if (QFileInfo::exists(file))
            modes.insert(file, QFile::permissions(file));
    const auto shared = [&modes](const QString &file) {
        return modes.contains(file) ? QFile::setPermissions(file, modes.value(file)) : giveUsualFileMode(file);
    };
    bool placed = true;
    if (format == SheetFormat::Xlsx) {
        placed = joinXlsxFiles(path, written) && shared(path);
    } else if (format == SheetFormat::Csv) {
        for (qsizetype i = 0; placed && i < replaced.size(); ++i)
            placed = written[i].isEmpty() ? !QFileInfo::exists(replaced[i]) || QFile::remove(replaced[i])
                                          : moveFile(written[i], replaced[i]) && shared(replaced[i]);
    }
    prompter.showMessage(placed ? QStringLiteral("导出数据成功！") : QStringLiteral("导出数据失败！"));
}

void importLedger(DbConnection &ledgerDb, DbRecordset &ledgerRows, Prompter &prompter,
                  const std::function<void()> &refreshView)
{
    if (!prompter.askConfirm(QStringLiteral("导入数据前请先备份好数据，是否断续？")))
        return;
    if (!prompter.askConfirm(QStringLiteral("导入会过滤项目类型、项目名称、支出、收入、人员、日期相同的数据！")))
        return;
    // The filters close their brackets, so the dialog shows the descriptions and lists the files.
    const QString path = prompter.pickOpenFile(exchangeFilter(false), QStringLiteral("*.xls"));
    if (path.isEmpty())
        return;
    const qint64 before = recordCount(ledgerRows);
    ledgerRows.Open(QStringLiteral("select max(id) from lcsj"));
    const qint64 lastId = textToInteger(ledgerRows.GetText(0));
    const QStringList recordTitles = recordTitlesOf(path);
    // A trade number held already makes the row a record held, whatever else it says; an empty
    // one is none.
    const bool trades = recordTitles.contains(tradeTitle);
    const bool withAccounts = recordTitles.contains(accountTitle);
    const QString accountFile = extraTableOf(path, accountSheet);
    const QString transferFile = extraTableOf(path, transferSheet);

    // A large file is a large change: the ledger as it was is kept aside first.
    if (!takeSafetyCopyBeforeImport(ledgerDb, path, prompter))
        return;
    // The import writes from here on. The rows come in inside a transaction, so rows with amounts
    // the ledger cannot keep, a failure or a request to stop send them all back.
    if (ledgerDb.BeginTrans() == 0) {
        prompter.showMessage(QStringLiteral("导入理财数据失败！"));
        return;
    }
    const auto refuse = [&](const QString &message) {
        ledgerDb.RollbackTrans();
        prompter.showMessage(message);
    };
    // The accounts first: the records and the transfers name them.
    AccountIds accountIds(ledgerRows);
    qint64 accountsMade = 0;
    if (!accountFile.isEmpty()) {
        if (const QString refusal = importAccounts(ledgerRows, accountFile, accountIds, &accountsMade); !refusal.isEmpty())
            return refuse(refusal);
    }
    bool imported = false;
    {
        RowProgress progress(prompter, QStringLiteral("正在导入数据……"), 0);
        QStringList sheetFields = fields;
        QStringList sheetColumns = importColumns;
        QString filter = importDuplicateFilter;
        if (withAccounts)
            sheetColumns[6] = QStringLiteral("ek.") + accountTitle + QStringLiteral(" & ") + quoteText(accountSeparator)
                + QStringLiteral(" & ek.备注");
        if (trades) {
            sheetFields.append(RecordColumn::trade);
            sheetColumns.append(QStringLiteral("nullif(ek.") + tradeTitle + QStringLiteral(",'')"));
            filter += QStringLiteral(" or jyh=ek.") + tradeTitle;
        }
        imported = ledgerDb.ImportTableMapped(path, QStringLiteral("lcsj"), sheetFields, filter, QStringLiteral("lcsj"), sheetColumns);
        if (progress.stopped)
            return refuse(QStringLiteral("已取消导入，没有导入任何记录！"));
    }
    if (!imported) {
        ledgerDb.RollbackTrans();
        showImportFailure(prompter, path);
        return;
    }
    if (withAccounts) {
        if (const QString refusal = linkRecordAccounts(ledgerDb, ledgerRows, lastId, accountIds, &accountsMade); !refusal.isEmpty())
            return refuse(refusal);
    }
    const qint64 longRemarks = longRemarksSince(ledgerRows, lastId);
    const qint64 dayless = longRemarks == 0 ? daylessSince(ledgerDb, ledgerRows, lastId) : 0;
    if (longRemarks != 0 || dayless != 0) {
        ledgerDb.RollbackTrans();
        if (longRemarks < 0 || dayless < 0)
            prompter.showMessage(QStringLiteral("导入理财数据失败！"));
        else
            showImportFailure(prompter, path);
        return;
    }
    // The new types, names and persons join the entry page's lists with the rows that bring them.
    if (!learnLookupsSince(ledgerDb, lastId))
        return refuse(QStringLiteral("导入理财数据失败！"));
    const qint64 tooLarge = tooLargeAmountsSince(ledgerRows, lastId);
    if (tooLarge < 0)
        return refuse(QStringLiteral("导入理财数据失败！"));
    if (tooLarge > 0)
        return refuse(QStringLiteral("导入理财数据失败！表中有超出范围的金额，金额不能大于") + amountLimitText + QStringLiteral("。"));
    qint64 transfersAdded = 0;
    if (!transferFile.isEmpty()) {
        if (const QString refusal = importTransfers(ledgerRows, transferFile, accountIds, &transfersAdded); !refusal.isEmpty())
            return refuse(refusal);
    }
    if (!ledgerDb.CommitTrans())
        return refuse(QStringLiteral("导入理财数据失败！"));
    const qint64 added = recordCount(ledgerRows) - before;
    QString message = QStringLiteral("导入理财数据成功！共 ") + QString::number(added) + QStringLiteral(" 个记录");
    if (transfersAdded > 0)
        message += QStringLiteral("，%1 笔转账").arg(transfersAdded);
    if (accountsMade > 0)
        message += QStringLiteral("，新建 %1 个账户").arg(accountsMade);
    prompter.showMessage(message);
    if (refreshView)
        refreshView();
}
