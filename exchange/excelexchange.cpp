#include "excelexchange.h"

#include "common/clock.h"
#include "common/datetext.h"
#include "common/numbers.h"
#include "dataaccess/dbrecordset.h"
#include "dataaccess/sheets/sheetfile.h"
#include "exchange/autobackup.h"
#include "ledger/entry.h"
#include "ledger/lookups.h"
#include "ledger/schema.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QStringList fields{QStringLiteral("xmlx"), QStringLiteral("xmmc"), QStringLiteral("zcje"), QStringLiteral("srje"),
                         QStringLiteral("ry"),   QStringLiteral("rq"),   QStringLiteral("bz")};
const QStringList titles{QStringLiteral("项目类型"), QStringLiteral("项目名称"), QStringLiteral("支出金额"),
                         QStringLiteral("收入金额"), QStringLiteral("人员"),     QStringLiteral("日期"),
                         QStringLiteral("备注")};
// .xlsx and CSV files carry a bill's trade number too, in a last column; an Excel 97-2003
// workbook keeps the columns above.
const QString tradeTitle = QStringLiteral("交易号");

// Whether the file's table has a trade number column (never so for Excel 97-2003 workbooks).
bool carriesTradeNumbers(const QString &path)
{
    if (sheetFormatOf(path) == SheetFormat::Xls)
        return false;
    bool found = false;
    readSheetTable(
        path, QStringLiteral("lcsj"),
        [&found](const QStringList &names) {
            found = names.contains(tradeTitle);
            return false;
        },
        [](QList<XlsValue> &) { return false; });
    return found;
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
        : scope(prompter, what, total, true), watch([this](qint64 rows) { return !(stopped = stopped || !scope.step(rows)); })
    {
    }
    bool stopped = false;

private:
    ProgressScope scope;
    SheetProgress watch;
};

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
    // .xlsx and CSV files take no further sheet: they are written anew, after a question.
    if (sheetFormatOf(path) != SheetFormat::Xls && QFileInfo::exists(path)
        && !prompter.askConfirm(QFileInfo(path).fileName() + QStringLiteral(" 已存在，是否替换？")))
        return;
    QStringList list;
    for (qsizetype i = 0; i < fields.size(); ++i)
        list.append(fields[i] + QStringLiteral(" as ") + titles[i]);
    if (sheetFormatOf(path) != SheetFormat::Xls)
        list.append(RecordColumn::trade + QStringLiteral(" as ") + tradeTitle);
    const bool gbk = sheetFormatOf(path) == SheetFormat::Csv && filter == exchangeKinds.size() - 1;
    const QString statement = QStringLiteral("SELECT ") + list.join(u',') + QStringLiteral(" INTO [Excel 8.0;")
        + (gbk ? QStringLiteral("CharacterSet=936;") : QString()) + QStringLiteral("DATABASE=")
        + QString(path).replace(u']', QLatin1String("]]")) + QStringLiteral("].lcsj FROM lcsj ");
    RowProgress progress(prompter, QStringLiteral("正在导出数据……"), recordCount(ledgerRows));
    const bool exported = ledgerDb.Execute(statement);
    if (progress.stopped)
        return; // the file stays as it was; the person knows why
    if (exported)
        prompter.showMessage(QStringLiteral("导出数据成功！"));
    else
        prompter.showMessage(exportRefusal(gbk));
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

    // A large file is a large change: the ledger as it was is kept aside first.
    if (!takeSafetyCopyBeforeImport(ledgerDb, path, prompter))
        return;
    // The import writes from here on. The rows come in inside a transaction, so rows with amounts
    // the ledger cannot keep, a failure or a request to stop send them all back.
    if (ledgerDb.BeginTrans() == 0) {
        prompter.showMessage(QStringLiteral("导入理财数据失败！"));
        return;
    }
    bool imported = false;
    {
        RowProgress progress(prompter, QStringLiteral("正在导入数据……"), 0);
        // A trade number held already makes the row a record held, whatever else it says; an
        // empty one is none.
        const bool trades = carriesTradeNumbers(path);
        imported = ledgerDb.ImportTableMapped(
            path, QStringLiteral("lcsj"), trades ? fields + QStringList{RecordColumn::trade} : fields,
            trades ? importDuplicateFilter + QStringLiteral(" or jyh=ek.") + tradeTitle : importDuplicateFilter,
            QStringLiteral("lcsj"),
            trades ? importColumns + QStringList{QStringLiteral("nullif(ek.") + tradeTitle + QStringLiteral(",'')")}
                   : importColumns);
        if (progress.stopped) {
            ledgerDb.RollbackTrans();
            prompter.showMessage(QStringLiteral("已取消导入，没有导入任何记录！"));
            return;
        }
    }
    if (!imported) {
        ledgerDb.RollbackTrans();
        showImportFailure(prompter, path);
        return;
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
    if (!learnLookupsSince(ledgerDb, lastId)) {
        ledgerDb.RollbackTrans();
        prompter.showMessage(QStringLiteral("导入理财数据失败！"));
        return;
    }
    const qint64 tooLarge = tooLargeAmountsSince(ledgerRows, lastId);
    if (tooLarge < 0) {
        ledgerDb.RollbackTrans();
        prompter.showMessage(QStringLiteral("导入理财数据失败！"));
        return;
    }
    if (tooLarge > 0) {
        ledgerDb.RollbackTrans();
        prompter.showMessage(QStringLiteral("导入理财数据失败！表中有超出范围的金额，金额不能大于") + amountLimitText
                             + QStringLiteral("。"));
        return;
    }
    if (!ledgerDb.CommitTrans()) {
        ledgerDb.RollbackTrans();
        prompter.showMessage(QStringLiteral("导入理财数据失败！"));
        return;
    }
    const qint64 added = recordCount(ledgerRows) - before;
    prompter.showMessage(QStringLiteral("导入理财数据成功！共 ") + QString::number(added) + QStringLiteral(" 个记录"));
    if (refreshView)
        refreshView();
}
