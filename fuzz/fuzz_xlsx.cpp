// The .xlsx reader and writer. The input serves twice:
//
// As a file: readXlsxRows reads its first sheet, and the first three sheets xlsxSheetNames lists,
// without harm, failing with a reason or giving well-formed cells (a date is a date, a boolean
// TRUE or FALSE, no row wider than a sheet). The first sheet, when it reads, is written back with
// writeXlsxFile and must read back as the same cells.
//
// As a table: the bytes are read as a small script of cells (below), written with writeXlsxFile
// under columns of every type and read back: the same cells, row for row. A text over 32,767
// characters in a row, more than a cell holds, must make the write fail with a reason and leave
// no file; in a title it may be refused or kept, but a workbook written must read back. A write
// that succeeds has lost nothing.
//
// What a workbook cannot carry, and so is not asked of the round trip: trailing empty cells (a
// row reads up to its last cell); infinity and NaN, written as the error #NUM!; a number in a
// date column, which reads back as the date of that serial (or as the number where no date has
// it); a date outside the years 100 to 9999.
#include "xlschecks.h"

#include "dataaccess/sheets/numberformats.h"
#include "dataaccess/sheets/xlsxfile.h"

#include <cmath>
#include <cstring>

namespace {

constexpr qsizetype maxCellText = 32767;
constexpr qsizetype cellBudget = 1 << 15;

using Rows = QList<QList<XlsValue>>;

QList<XlsValue> trimmed(QList<XlsValue> row)
{
    while (!row.isEmpty() && row.last().isNull())
        row.removeLast();
    return row;
}

// What a cell written into a column of the type reads back as; kind Null with text "?" when the
// round trip asks nothing of it.
XlsValue expectedBack(const XlsValue &v, XlsColumnType type)
{
    switch (v.kind) {
    case XlsValue::Number:
        if (!std::isfinite(v.number)) {
            XlsValue e = XlsValue::fromText(QStringLiteral("#NUM!"));
            e.kind = XlsValue::Error;
            return e;
        }
        if (type == XlsColumnType::Date) {
            XlsValue unknown;
            unknown.text = QStringLiteral("?");
            return unknown;
        }
        return v;
    case XlsValue::Date: {
        if (!v.date.isValid() || v.date.date().year() < 100 || v.date.date().year() > 9999) {
            XlsValue unknown;
            unknown.text = QStringLiteral("?");
            return unknown;
        }
        return XlsValue::fromDate(v.date);
    }
    default:
        return v;
    }
}

bool sameBack(const XlsValue &expected, const XlsValue &got, const XlsValue &written)
{
    if (expected.isNull() && expected.text == QStringLiteral("?")) {
        // A number in a date column: a date of that serial, or the number.
        if (written.kind == XlsValue::Number)
            return (got.kind == XlsValue::Date || got.kind == XlsValue::Number) && got.number == written.number;
        return true;
    }
    if (expected.kind == XlsValue::Date)
        return got.kind == XlsValue::Date && got.date == expected.date; // the serial may differ in its last bits
    return fuzz::sameValue(expected, got);
}

struct Written
{
    bool ok = false;
    QString error;
};

Written writeTable(const QString &path, const QList<XlsColumn> &columns, const Rows &rows)
{
    QFile::remove(path);
    Written w;
    qsizetype next = 0;
    w.ok = writeXlsxFile(path, QStringLiteral("lcsj"), columns, [&](QList<XlsValue> &row) {
        if (next == rows.size())
            return RowPull::End;
        row = rows[next++];
        return RowPull::Row;
    }, &w.error);
    return w;
}

// A text over 32,767 characters in a row must be refused; in a title or an error cell (read from a
// file) it may be refused or kept.
bool overLimit(const QList<XlsValue> &row, bool errorsToo)
{
    for (const XlsValue &v : row)
        if ((v.kind == XlsValue::Text || (errorsToo && v.kind == XlsValue::Error)) && v.text.size() > maxCellText)
            return true;
    return false;
}

// Writes the table, reads it back and compares.
void roundTrip(const QString &path, const QList<XlsColumn> &columns, const Rows &rows, const QString &what)
{
    const Written w = writeTable(path, columns, rows);
    QList<XlsValue> titles;
    for (const XlsColumn &c : columns)
        titles.append(XlsValue::fromText(c.title));
    bool mustRefuse = false, mayRefuse = overLimit(titles, true);
    for (const QList<XlsValue> &row : rows) {
        mustRefuse = mustRefuse || overLimit(row, false);
        mayRefuse = mayRefuse || overLimit(row, true);
    }
    if (mustRefuse)
        FUZZ_CHECK(!w.ok, what + QStringLiteral(": a text over 32,767 characters was written"));
    if (!w.ok) {
        FUZZ_CHECK(mustRefuse || mayRefuse, what + QStringLiteral(": refused: ") + w.error);
        FUZZ_CHECK(!w.error.isEmpty() && !QFile::exists(path), what + QStringLiteral(": refused without a reason, or left a file"));
        return;
    }
    Rows back;
    QString error;
    FUZZ_CHECK(readXlsxRows(path, QStringLiteral("lcsj"), [&](QList<XlsValue> &row) { back.append(row); return true; }, &error),
               what + QStringLiteral(": our own workbook does not read: ") + error);
    FUZZ_CHECK(back.size() == rows.size() + 1, what + QStringLiteral(": %1 rows written, %2 read").arg(rows.size() + 1).arg(back.size()));
    for (qsizetype r = 0; r < back.size(); ++r) {
        const QList<XlsValue> written = trimmed(r == 0 ? titles : rows[r - 1]);
        const QList<XlsValue> got = trimmed(back[r]);
        FUZZ_CHECK(got.size() == written.size(),
                   what + QStringLiteral(" row %1: %2 cells written, %3 read").arg(r).arg(written.size()).arg(got.size()));
        for (qsizetype c = 0; c < got.size(); ++c) {
            const XlsValue e = r == 0 ? written[c] : expectedBack(written[c], columns[c].type);
            FUZZ_CHECK(sameBack(e, got[c], written[c]),
                       what + QStringLiteral(" row %1 column %2: wrote %3, read %4").arg(r).arg(c).arg(fuzz::describe(written[c]), fuzz::describe(got[c])));
        }
    }
}

void checkCells(const QList<XlsValue> &row, const QString &sheet)
{
    FUZZ_CHECK(row.size() <= 16384, sheet + QStringLiteral(": a row of %1 cells").arg(row.size()));
    for (const XlsValue &v : row) {
        switch (v.kind) {
        case XlsValue::Null:
        case XlsValue::Text:
            break;
        case XlsValue::Number:
            FUZZ_CHECK(v.text.isEmpty(), sheet + u' ' + fuzz::describe(v));
            break;
        case XlsValue::Date:
            FUZZ_CHECK(v.date.isValid(), sheet + u' ' + fuzz::describe(v));
            break;
        case XlsValue::Boolean:
            FUZZ_CHECK((v.number == 0 && v.text == QStringLiteral("FALSE")) || (v.number == 1 && v.text == QStringLiteral("TRUE")),
                       sheet + u' ' + fuzz::describe(v));
            break;
        case XlsValue::Error:
            break;
        default:
            FUZZ_CHECK(false, sheet + QStringLiteral(" a cell of no kind"));
        }
    }
}

// The file as a workbook: read every sheet it names; the first one, when it reads and is small,
// is written back and must read the same.
void readAsFile(const QString &path, const QString &copy)
{
    bool named = false;
    QStringList names = xlsxSheetNames(path, &named);
    if (!named)
        FUZZ_CHECK(names.isEmpty(), names.join(u'|'));
    names.prepend(QString()); // the first sheet, as the bill import reads it
    for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 4); ++i) {
        Rows rows;
        qsizetype cells = 0, count = 0;
        QString error;
        const bool read = readXlsxRows(path, names[i], [&](QList<XlsValue> &row) {
            checkCells(row, names[i]);
            ++count;
            cells += std::max<qsizetype>(row.size(), 1);
            if (cells <= cellBudget)
                rows.append(row);
            return true;
        }, &error);
        FUZZ_CHECK(read || !error.isEmpty(), names[i] + QStringLiteral(": failed without a reason"));
        FUZZ_CHECK(count <= 1048576, QStringLiteral("%1 rows").arg(count));
        if (!read || i != 0 || rows.isEmpty() || cells > cellBudget)
            continue;
        qsizetype width = 1;
        for (const QList<XlsValue> &row : rows)
            width = std::max(width, row.size());
        QList<XlsColumn> columns;
        for (const XlsValue &title : rows.takeFirst())
            columns.append({title.kind == XlsValue::Text ? title.text : titleText(title)});
        while (columns.size() < width)
            columns.append({QString()});
        for (QList<XlsValue> &row : rows)
            row.resize(width);
        roundTrip(copy, columns, rows, QStringLiteral("the sheet read, written"));
    }
}

// The cell script: a byte of columns (1 to 4) and a byte of their types (two bits each), then
// cells one after the other, row by row, each an operation byte and its operands:
//   0 nothing; 1 text of n UTF-8 bytes; 2 text of n UTF-16 units (any, lone surrogates too);
//   3 a number of 8 bytes (NaN and infinity too); 4 a date and time, 4 bytes of day, 3 of time;
//   5 the last text repeated to about 32,767 characters, n about the limit; 6 a boolean;
//   7 one of the texts that XML and the format's escapes make hard.
// The first row's texts are the titles.
class Script
{
public:
    Script(const uint8_t *data, size_t size) : data(data), size(size) {}
    bool atEnd() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArray bytes(size_t n)
    {
        n = std::min(n, size - std::min(at, size));
        const QByteArray b(reinterpret_cast<const char *>(data + at), qsizetype(n));
        at += n;
        return b;
    }

    XlsValue cell()
    {
        static const QStringList hard{QString(), QStringLiteral(" "), QStringLiteral("_x000D_"), QStringLiteral("_x005F_x0041_"),
                                      QStringLiteral("\r\n"), QStringLiteral("a\rb"), QStringLiteral("]]>&amp;<"),
                                      QStringLiteral("\t lead"), QStringLiteral("trail \n"), QStringLiteral("=1+2"),
                                      QStringLiteral("0001"), QStringLiteral("TRUE"), QStringLiteral("x\x01y\x1f"),
                                      QString(QChar(0xFFFE)) + QChar(0xFFFF), QStringLiteral("𠀀 家")};
        const uint8_t op = byte();
        switch (op % 8) {
        case 1:
            return last = XlsValue::fromText(QString::fromUtf8(bytes(byte())));
        case 2: {
            const QByteArray units = bytes(size_t(byte()) * 2);
            return last = XlsValue::fromText(QString(reinterpret_cast<const QChar *>(units.constData()), units.size() / 2));
        }
        case 3: {
            double n = 0;
            const QByteArray b = bytes(8);
            std::memcpy(&n, b.leftJustified(8, '\0').constData(), 8);
            return XlsValue::fromNumber(n);
        }
        case 4: {
            const QByteArray b = bytes(7).leftJustified(7, '\0');
            const auto u = [&](int i) { return quint32(uchar(b[i])); };
            const qint64 days = qint64((u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24) % 3615900); // 100 to 9999
            const int seconds = int((u(4) | u(5) << 8 | u(6) << 16) % 86400);
            return XlsValue::fromDate(QDateTime(QDate(100, 1, 1).addDays(days), QTime(0, 0).addSecs(op & 8 ? seconds : 0)));
        }
        case 5: {
            const int around = int(byte() % 64) - 32;
            QString text = last.kind == XlsValue::Text && !last.text.isEmpty() ? last.text : QStringLiteral("长");
            text = text.repeated(maxCellText / text.size() + 2).left(maxCellText + around);
            return XlsValue::fromText(text);
        }
        case 6: {
            XlsValue b = XlsValue::fromNumber(op & 8 ? 1 : 0);
            b.kind = XlsValue::Boolean;
            b.text = op & 8 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return b;
        }
        case 7:
            return last = XlsValue::fromText(hard[byte() % hard.size()]);
        default:
            return XlsValue();
        }
    }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    XlsValue last;
};

void writeScript(const uint8_t *data, size_t size, const QString &path)
{
    Script script(data, size);
    const int width = 1 + script.byte() % 4;
    const uint8_t types = script.byte();
    QList<XlsColumn> columns;
    for (int c = 0; c < width; ++c)
        columns.append({QStringLiteral("列%1").arg(c + 1), XlsColumnType((types >> (2 * c)) % 3)});
    for (XlsColumn &c : columns) {
        const XlsValue title = script.cell();
        if (title.kind == XlsValue::Text)
            c.title = title.text;
    }
    Rows rows;
    while (!script.atEnd() && rows.size() * width < cellBudget) {
        QList<XlsValue> row;
        for (qsizetype c = 0; c < columns.size(); ++c)
            row.append(script.cell());
        rows.append(row);
    }
    roundTrip(path, columns, rows, QStringLiteral("the script's table"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = fuzz::programFolder();
    const QString input = folder + QStringLiteral("/input.xlsx");
    const QString output = folder + QStringLiteral("/output.xlsx");
    QFile::remove(input);
    FUZZ_CHECK(fuzz::writeBytes(input, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))), input);
    readAsFile(input, output);
    writeScript(data, size, output);
    return 0;
}
