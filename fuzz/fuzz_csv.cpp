// The CSV reader and writer. The input is a CSV file as a person might hand it to 导入数据.
//
// Whatever its bytes, reading it fails with a reason or gives rows of Text and Null cells, the
// same rows again when the layout it found is given instead of found out.
//
// The rows it gives are written back with writeCsvFile, in UTF-8 and in GB18030, under a title
// row of our own, each row filled with Null cells to the widest (a row the writer writes must be
// as wide as its columns), and read again:
// - with the layout given (the writer's encoding, comma), they are the same rows;
// - with the layout found out, as 导入数据 reads our own export, they are the same rows too.
//   The one exception is written down in the household's guide (docs/household.md): GB18030 bytes that happen to be UTF-8 as
//   well are taken for UTF-8, so a GB18030 file of that kind is only read with its layout given.
// Then the same texts go out as the ledger's export lays them out (type, name, expense, income,
// person, date, remark: texts, numbers and dates) and come back through the detection as the
// import reads them: every text as it was (a missing remark as nothing, an empty one as empty
// text), every amount as the same number, every date as its stored form.
//
// What an encoding cannot carry: the reader refuses a NUL; neither UTF-8 nor GB18030 holds a lone
// surrogate (a UTF-16 file may), and GB18030 as the program converts it (iconv) maps a few
// private-use characters onto others. A cell holding such a character may make the write fail
// with a reason, or come back changed; the file must still read back, in the same rows of the
// same widths, with every other cell exactly as written.
#include "xlschecks.h"

#include "common/gbk.h"
#include "dataaccess/sheets/csvfile.h"

#include <QStringDecoder>

#include <cmath>

namespace {

// Enough cells to reach every branch of the writer and the detection, few enough to stay fast.
constexpr qsizetype cellBudget = 1 << 15;

using Rows = QList<QList<XlsValue>>;

struct Read
{
    bool ok = false;
    QString error;
    CsvLayout layout;
    Rows rows;
};

Read readFile(const QString &path, const CsvLayout &given = CsvLayout())
{
    Read r;
    r.layout = given;
    r.ok = readCsvRows(path, [&](QList<XlsValue> &row) { r.rows.append(row); return true; }, &r.error, &r.layout);
    return r;
}

QString encodingName(CsvLayout::Encoding e)
{
    switch (e) {
    case CsvLayout::Utf8:
        return QStringLiteral("UTF-8");
    case CsvLayout::Gb18030:
        return QStringLiteral("GB18030");
    case CsvLayout::Utf16:
        return QStringLiteral("UTF-16");
    default:
        return QStringLiteral("detect");
    }
}

QString layoutName(const CsvLayout &l)
{
    return encodingName(l.encoding) + QStringLiteral(" separator U+") + QString::number(l.separator.unicode(), 16);
}

// Empty when the rows are the same, else the first difference.
QString rowsDifference(const Rows &expected, const Rows &got)
{
    for (qsizetype r = 0; r < std::min(expected.size(), got.size()); ++r) {
        if (expected[r].size() != got[r].size())
            return QStringLiteral("row %1: %2 cells, read %3").arg(r).arg(expected[r].size()).arg(got[r].size());
        for (qsizetype c = 0; c < expected[r].size(); ++c)
            if (!fuzz::sameValue(expected[r][c], got[r][c]))
                return QStringLiteral("row %1 column %2: wrote %3, read %4")
                    .arg(r)
                    .arg(c)
                    .arg(fuzz::describe(expected[r][c]), fuzz::describe(got[r][c]));
    }
    if (expected.size() != got.size())
        return QStringLiteral("%1 rows written, %2 read").arg(expected.size()).arg(got.size());
    return {};
}

bool carriedBy(const QString &text, CsvLayout::Encoding encoding)
{
    if (text.contains(QChar(0)))
        return false;
    return encoding == CsvLayout::Gb18030 ? fromGbk(toGbk(text)) == text : QString::fromUtf8(text.toUtf8()) == text;
}

bool allCarried(const Rows &rows, CsvLayout::Encoding encoding)
{
    for (const QList<XlsValue> &row : rows)
        for (const XlsValue &v : row)
            if (v.kind == XlsValue::Text && !carriedBy(v.text, encoding))
                return false;
    return true;
}

// The rows read back from a file some of whose cells the encoding cannot carry: the same rows and
// widths, the same kinds, and every carried text exact.
QString shapeDifference(const Rows &expected, const Rows &got, CsvLayout::Encoding encoding)
{
    if (expected.size() != got.size())
        return QStringLiteral("%1 rows written, %2 read").arg(expected.size()).arg(got.size());
    for (qsizetype r = 0; r < expected.size(); ++r) {
        if (expected[r].size() != got[r].size())
            return QStringLiteral("row %1: %2 cells, read %3").arg(r).arg(expected[r].size()).arg(got[r].size());
        for (qsizetype c = 0; c < expected[r].size(); ++c) {
            const XlsValue &e = expected[r][c];
            const XlsValue &g = got[r][c];
            if (e.kind != g.kind || (e.kind == XlsValue::Text && carriedBy(e.text, encoding) && e.text != g.text))
                return QStringLiteral("row %1 column %2: wrote %3, read %4").arg(r).arg(c).arg(fuzz::describe(e), fuzz::describe(g));
        }
    }
    return {};
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool readsAsUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return !utf8.hasError();
}

// Writes the table in the encoding and reads it back both ways. `expected` is what a reading
// must give: the title row, then the rows as the writer's reader would show them.
void roundTrip(const QString &path, const QList<XlsColumn> &columns, const Rows &rows, const Rows &expected,
               CsvLayout::Encoding encoding, const QString &what)
{
    QFile::remove(path);
    qsizetype next = 0;
    QString error;
    const bool written = writeCsvFile(path, columns, [&](QList<XlsValue> &row) {
        if (next == rows.size())
            return RowPull::End;
        row = rows[next++];
        return RowPull::Row;
    }, encoding, &error);
    const bool carried = allCarried(expected, encoding);
    const QString name = what + u' ' + encodingName(encoding);
    if (!written) {
        FUZZ_CHECK(!carried, name + QStringLiteral(": a table of texts the encoding carries was refused: ") + error);
        FUZZ_CHECK(!error.isEmpty(), name + QStringLiteral(": refused without a reason"));
        FUZZ_CHECK(!QFile::exists(path), name + QStringLiteral(": a refused write left a file"));
        return;
    }
    const QByteArray bytes = fuzz::readBytes(path);

    CsvLayout given;
    given.encoding = encoding;
    given.separator = u',';
    const Read back = readFile(path, given);
    FUZZ_CHECK(back.ok, name + QStringLiteral(": our own file does not read with its layout given: ") + back.error);
    if (carried) {
        const QString difference = rowsDifference(expected, back.rows);
        FUZZ_CHECK(difference.isEmpty(), name + QStringLiteral(", layout given: ") + difference);
    } else {
        const QString difference = shapeDifference(expected, back.rows, encoding);
        FUZZ_CHECK(difference.isEmpty(), name + QStringLiteral(", layout given, cells the encoding cannot carry: ") + difference);
    }

    // GB18030 bytes that read as UTF-8 as well are taken for UTF-8, as the household's guide says.
    if (encoding == CsvLayout::Gb18030 && !isAscii(bytes) && readsAsUtf8(bytes))
        return;
    const Read found = readFile(path);
    FUZZ_CHECK(found.ok, name + QStringLiteral(": our own file does not read with its layout found out: ") + found.error);
    const QString difference = carried ? rowsDifference(expected, found.rows) : shapeDifference(expected, found.rows, encoding);
    FUZZ_CHECK(difference.isEmpty(), name + QStringLiteral(", layout found out as ") + layoutName(found.layout)
                                          + QStringLiteral(": ") + difference);
}

// The rows as read, each filled with Null to the widest, as many as the budget takes.
Rows evenRows(const Rows &rows, qsizetype *width)
{
    *width = 1;
    for (const QList<XlsValue> &row : rows)
        *width = std::max(*width, row.size());
    Rows even;
    for (qsizetype r = 0; r < rows.size() && (r + 1) * *width <= cellBudget; ++r) {
        QList<XlsValue> row = rows[r];
        row.resize(*width);
        even.append(row);
    }
    return even;
}

void checkRowsRead(const Read &read, const QString &path)
{
    FUZZ_CHECK(read.layout.encoding == CsvLayout::Utf8 || read.layout.encoding == CsvLayout::Gb18030
                   || read.layout.encoding == CsvLayout::Utf16,
               layoutName(read.layout));
    FUZZ_CHECK(read.layout.separator == u',' || read.layout.separator == u';' || read.layout.separator == u'\t',
               layoutName(read.layout));
    for (const QList<XlsValue> &row : read.rows) {
        FUZZ_CHECK(!row.isEmpty(), QStringLiteral("a record of no fields"));
        FUZZ_CHECK(row.size() > 1 || !row.first().isNull(), QStringLiteral("a blank line read as a record"));
        for (const XlsValue &v : row)
            FUZZ_CHECK(v.kind == XlsValue::Text || v.kind == XlsValue::Null, fuzz::describe(v));
    }
    // The layout found, given back, reads the same rows.
    CsvLayout given = read.layout;
    given.byteOrderMark = false;
    const Read again = readFile(path, given);
    FUZZ_CHECK(again.ok, layoutName(read.layout) + QStringLiteral(": ") + again.error);
    FUZZ_CHECK(rowsDifference(read.rows, again.rows).isEmpty(),
               layoutName(read.layout) + QStringLiteral(" given: ") + rowsDifference(read.rows, again.rows));
}

// A number for a cell: the text's own when it is one, else one made from the text, in cents.
double amountFor(const XlsValue &v, qsizetype salt)
{
    bool ok = false;
    const double n = v.text.toDouble(&ok);
    if (ok && std::isfinite(n))
        return n;
    return double(qHash(v.text, size_t(salt)) % 100000000) / 100;
}

QDateTime dateFor(const XlsValue &v, qsizetype salt)
{
    const size_t h = qHash(v.text, size_t(salt) * 31 + 7);
    const QDate day = QDate(1900, 1, 1).addDays(qint64(h % 73000)); // 1900 to 2099
    const int seconds = h % 3 == 0 ? int((h / 3) % 86400) : 0;
    return QDateTime(day, QTime(0, 0).addSecs(seconds));
}

// The ledger's export of records made of the texts read, and its import through the detection.
void ledgerExport(const QString &path, const Rows &rows, CsvLayout::Encoding encoding)
{
    const QList<XlsColumn> columns{{QStringLiteral("项目类型"), XlsColumnType::Text},
                                   {QStringLiteral("项目名称"), XlsColumnType::Text},
                                   {QStringLiteral("支出金额"), XlsColumnType::Number},
                                   {QStringLiteral("收入金额"), XlsColumnType::Number},
                                   {QStringLiteral("经手人"), XlsColumnType::Text},
                                   {QStringLiteral("日期"), XlsColumnType::Date},
                                   {QStringLiteral("备注"), XlsColumnType::Text}};
    // The texts in the order read; the ledger's text columns are never missing, its remark may be.
    QList<XlsValue> cells;
    for (const QList<XlsValue> &row : rows)
        cells.append(row);
    if (cells.isEmpty())
        return;
    const auto text = [&](qsizetype i) {
        const XlsValue &v = cells[i % cells.size()];
        return v.isNull() ? XlsValue::fromText(QString()) : v;
    };
    Rows records;
    Rows expected{{}};
    for (const XlsColumn &c : columns)
        expected[0].append(XlsValue::fromText(c.title));
    const qsizetype count = std::min<qsizetype>(rows.size() + 1, cellBudget / columns.size());
    for (qsizetype r = 0; r < count; ++r) {
        const qsizetype at = r * 4;
        const double expense = amountFor(cells[(at + 2) % cells.size()], r);
        const double income = amountFor(cells[(at + 3) % cells.size()], r + 1);
        const QDateTime date = dateFor(cells[(at + 1) % cells.size()], r);
        const XlsValue remark = cells[(at + 3) % cells.size()];
        records.append({text(at), text(at + 1), XlsValue::fromNumber(expense), XlsValue::fromNumber(income),
                        text(at + 2), XlsValue::fromDate(date), remark});
        // As the import reads them: texts; numbers in their shortest form, dates in their stored form.
        expected.append({text(at), text(at + 1), XlsValue::fromText(QString::number(expense, 'g', 17)),
                         XlsValue::fromText(QString::number(income, 'g', 17)), text(at + 2),
                         XlsValue::fromText(date.toString(date.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
                         remark});
    }

    QFile::remove(path);
    qsizetype next = 0;
    QString error;
    const bool written = writeCsvFile(path, columns, [&](QList<XlsValue> &row) {
        if (next == records.size())
            return RowPull::End;
        row = records[next++];
        return RowPull::Row;
    }, encoding, &error);
    const bool carried = allCarried(expected, encoding);
    const QString name = QStringLiteral("ledger export ") + encodingName(encoding);
    if (!written) {
        FUZZ_CHECK(!carried, name + QStringLiteral(" refused: ") + error);
        FUZZ_CHECK(!error.isEmpty() && !QFile::exists(path), name + QStringLiteral(": refused without a reason, or left a file"));
        return;
    }
    const QByteArray bytes = fuzz::readBytes(path);
    if (encoding == CsvLayout::Gb18030 && !isAscii(bytes) && readsAsUtf8(bytes))
        return;
    const Read back = readFile(path);
    FUZZ_CHECK(back.ok, name + QStringLiteral(" does not import: ") + back.error);
    FUZZ_CHECK(back.rows.size() == expected.size(), name + QStringLiteral(", layout found out as ") + layoutName(back.layout)
                                                        + QStringLiteral(": ") + rowsDifference(expected, back.rows));
    for (qsizetype r = 0; r < expected.size(); ++r) {
        FUZZ_CHECK(back.rows[r].size() == columns.size(), name + QStringLiteral(", layout found out as ") + layoutName(back.layout)
                                                              + QStringLiteral(": ") + rowsDifference(expected, back.rows));
        for (int c = 0; c < columns.size(); ++c) {
            const XlsValue &e = expected[r][c];
            const XlsValue &g = back.rows[r][c];
            const QString where = name + QStringLiteral(" row %1 column %2: wrote %3, read %4").arg(r).arg(c).arg(fuzz::describe(e), fuzz::describe(g));
            if (r > 0 && (c == 2 || c == 3)) {
                bool ok = false;
                FUZZ_CHECK(g.kind == XlsValue::Text && g.text.toDouble(&ok) == e.text.toDouble() && ok, where);
            } else if (e.kind == XlsValue::Text && !carriedBy(e.text, encoding)) {
                FUZZ_CHECK(g.kind == XlsValue::Text, where);
            } else {
                FUZZ_CHECK(fuzz::sameValue(e, g), where);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = fuzz::programFolder();
    const QString input = folder + QStringLiteral("/input.csv");
    const QString output = folder + QStringLiteral("/output.csv");
    QFile::remove(input);
    FUZZ_CHECK(fuzz::writeBytes(input, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))), input);

    const Read read = readFile(input);
    if (!read.ok) {
        FUZZ_CHECK(!read.error.isEmpty(), QStringLiteral("a file refused without a reason"));
        return 0;
    }
    checkRowsRead(read, input);

    qsizetype width = 0;
    const Rows rows = evenRows(read.rows, &width);
    QList<XlsColumn> columns;
    Rows expected{{}};
    for (qsizetype c = 0; c < width; ++c) {
        columns.append({QStringLiteral("列%1").arg(c + 1)});
        expected[0].append(XlsValue::fromText(columns.last().title));
    }
    expected.append(rows);
    for (const CsvLayout::Encoding encoding : {CsvLayout::Utf8, CsvLayout::Gb18030}) {
        roundTrip(output, columns, rows, expected, encoding, QStringLiteral("rows read, written"));
        ledgerExport(output, read.rows, encoding);
    }
    return 0;
}
