#include "sheetfile.h"

#include "xlsfile.h"
#include "xlsxfile.h"

#include "common/gbk.h"

#include "common/files.h"

#include <QFileInfo>

namespace {

thread_local SheetProgress *watcher = nullptr;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Hands the rows of one sheet on as a table: titles from the first row with a value, the rows
// after it cut to the titles' columns. `more` is false for a continuation sheet, whose title row
// must repeat the titles and is not handed on.
class TableCutter
{
public:
    TableCutter(const std::function<bool(const QStringList &)> &titles, const RowSink &rows) : onTitles(titles), onRow(rows) {}

    bool row(QList<XlsValue> &cells)
    {
        if (left < 0) {
            qsizetype first = 0;
            while (first < cells.size() && cells.at(first).isNull())
                ++first;
            if (first == cells.size())
                return true; // rows above the table
            qsizetype last = cells.size() - 1;
            while (cells.at(last).isNull())
                --last;
            left = first;
            for (qsizetype c = first; c <= last; ++c)
                names.append(titleText(cells.at(c)));
            return onTitles(names);
        }
        cells.resize(qMax(cells.size(), left + names.size()));
        QList<XlsValue> cut = cells.mid(left, names.size());
        return onRow(cut);
    }
    bool started() const { return left >= 0; }
    QStringList names;

private:
    const std::function<bool(const QStringList &)> &onTitles;
    const RowSink &onRow;
    qsizetype left = -1;
};

// An Excel 97-2003 workbook is read whole, with its workbook stream beside it: a larger one would
// hold more memory than an import may (about 580,000 records of our own export fit).
constexpr qint64 largestXlsFile = qint64(64) << 20;

bool readXlsTable(const QString &path, const QString &sheet, TableCutter &cutter, QString *error)
{
    if (QFileInfo(path).size() > largestXlsFile) {
        setSheetFault({SheetFault::TooLarge, 0, -1, largestXlsFile, 0});
        return fail(error, QStringLiteral("the workbook is larger than %1 bytes").arg(largestXlsFile));
    }
    bool readable = false;
    const QStringList sheets = xlsSheetNames(path, &readable);
    for (int n = 1;; ++n) {
        const QString name = continuationSheetName(sheet, n);
        if (n > 1 && !sheets.contains(name, Qt::CaseInsensitive))
            return true;
        XlsSheet read;
        if (!readXlsSheet(path, name, &read, error))
            return false;
        if (n > 1 && read.titles != cutter.names)
            return true; // a sheet of that name that holds something else
        if (n == 1) {
            QList<XlsValue> titleRow;
            for (const QString &title : std::as_const(read.titles))
                titleRow.append(XlsValue::fromText(title));
            if (!read.titles.isEmpty() && !cutter.row(titleRow))
                return fail(error, QStringLiteral("the reading was stopped"));
        }
        for (QList<XlsValue> &row : read.rows)
            if (!cutter.row(row))
                return fail(error, QStringLiteral("the reading was stopped"));
    }
}

} // namespace

SheetFormat sheetFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return SheetFormat::Xlsx;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return SheetFormat::Csv;
    return SheetFormat::Xls;
}

bool readSheetTable(const QString &path, const QString &sheet, const std::function<bool(const QStringList &)> &titles,
                    const RowSink &rows, QString *error)
{
    setSheetFault({});
    TableCutter cutter(titles, rows);
    const auto row = [&](QList<XlsValue> &cells) { return cutter.row(cells); };
    switch (sheetFormatOf(path)) {
    case SheetFormat::Xlsx:
        return readXlsxRows(path, sheet, row, error);
    case SheetFormat::Csv:
        return readCsvRows(path, row, error);
    default:
        return readXlsTable(path, sheet, cutter, error);
    }
}

bool writeSheetTable(const QString &path, const QString &sheet, const QList<XlsColumn> &columns, const RowSource &source,
                     CsvLayout::Encoding encoding, QString *error)
{
    // A new file is the person's to share: it takes the mode their own files get, not the
    // program's owner-only one. A file written over keeps its mode.
    const bool fresh = !QFileInfo::exists(path);
    setSheetFault({});
    const SheetFormat format = sheetFormatOf(path);
    const bool gbk = format == SheetFormat::Csv && encoding == CsvLayout::Gb18030;
    // Every kind takes the texts every kind reads back: a row with a longer text, or with a
    // character GB18030 has no bytes for, stops the writing and is told of.
    qint64 row = 1;
    QString refusal;
    const RowSource checked = [&](QList<XlsValue> &cells) {
        const RowPull pulled = source(cells);
        if (pulled != RowPull::Row)
            return pulled;
        ++row;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells.at(c).kind != XlsValue::Text)
                continue;
            const QString &text = cells.at(c).text;
            SheetFault::Kind fault = SheetFault::None;
            if (text.size() > longestCellText)
                fault = SheetFault::LongCell;
            else if (gbk && !gb18030Holds(text))
                fault = SheetFault::NoBytes;
            if (fault != SheetFault::None) {
                setSheetFault({fault, row, c, longestCellText, 0, cells});
                refusal = QStringLiteral("row %1 holds a text %2").arg(row).arg(fault == SheetFault::LongCell
                    ? QStringLiteral("longer than %1 characters").arg(longestCellText)
                    : QStringLiteral("with a character GB18030 has no bytes for"));
                return RowPull::Stop;
            }
        }
        return RowPull::Row;
    };
    const bool written = [&] {
        switch (format) {
        case SheetFormat::Xlsx:
            return writeXlsxFile(path, sheet, columns, checked, error);
        case SheetFormat::Csv:
            return writeCsvFile(path, columns, checked, gbk ? encoding : CsvLayout::Utf8, error);
        default:
            return writeXlsSheets(path, sheet, columns, checked, error);
        }
    }();
    if (!written && !refusal.isEmpty() && error)
        *error = refusal;
    if (written && fresh)
        giveUsualFileMode(path);
    return written;
}

SheetProgress::SheetProgress(std::function<bool(qint64)> watch) : watch(std::move(watch)), outer(watcher)
{
    watcher = this;
}

SheetProgress::~SheetProgress()
{
    watcher = outer;
}

bool SheetProgress::report(qint64 rows)
{
    return !watcher || !watcher->watch || watcher->watch(rows);
}
