#include "csvfile.h"

#include "common/datetext.h"
#include "common/gbk.h"
#include "numberformats.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <optional>

namespace {

constexpr qint64 pieceBytes = 1 << 20;
constexpr qint64 longestLineBytes = 16 << 20;


bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A file in pieces of about a megabyte. UTF-8 and GB18030 pieces end after a line feed, which
// neither encoding uses inside a character, so each piece decodes by itself; UTF-16 pieces are
// cut anywhere and go through one decoder that keeps its state.
class Pieces
{
public:
    Pieces(QFile &file, bool byLines) : file(file), byLines(byLines) {}

    // The next piece; false at the end of the file, or with error set when it cannot be read.
    bool next(QByteArray *piece)
    {
        for (;;) {
            const QByteArray more = file.read(pieceBytes);
            if (more.isEmpty()) {
                if (file.error() != QFileDevice::NoError) {
                    error = QStringLiteral("%1 cannot be read").arg(file.fileName());
                    return false;
                }
                if (rest.isEmpty())
                    return false;
                *piece = std::exchange(rest, {});
                return true;
            }
            rest += more;
            if (!byLines) {
                *piece = std::exchange(rest, {});
                return true;
            }
            const qsizetype end = rest.lastIndexOf('\n');
            if (end >= 0) {
                *piece = rest.left(end + 1);
                rest.remove(0, end + 1);
                lines += piece->count('\n');
                return true;
            }
            if (rest.size() > longestLineBytes) {
                setSheetFault({SheetFault::LongLine, lines + 1, -1, longestLineBytes});
                error = QStringLiteral("line %1 of the file is longer than %2 bytes").arg(lines + 1).arg(longestLineBytes);
                return false;
            }
        }
    }
    QString error;

private:
    QFile &file;
    bool byLines;
    QByteArray rest;
    qint64 lines = 0; // line feeds handed out so far
};

// The text of a CSV file piece by piece, in the layout's encoding, found out when asked to.
class CsvText
{
public:
    bool open(const QString &path, CsvLayout &layout, QString *error)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("%1 cannot be read").arg(path));
        const QByteArray head = file.peek(4);
        qint64 skip = 0;
        if (head.startsWith("\xEF\xBB\xBF")) {
            layout.byteOrderMark = true;
            if (layout.encoding == CsvLayout::Detect)
                layout.encoding = CsvLayout::Utf8;
            if (layout.encoding == CsvLayout::Utf8)
                skip = 3;
        } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
            layout.byteOrderMark = true;
            if (layout.encoding == CsvLayout::Detect)
                layout.encoding = CsvLayout::Utf16;
        }
        if (layout.encoding == CsvLayout::Detect) {
            // UTF-8 when every byte of the file reads as UTF-8, else GB18030: one pass to find out.
            Pieces pieces(file, true);
            QByteArray piece;
            bool utf8 = true;
            while (utf8 && pieces.next(&piece)) {
                if (piece.contains('\0'))
                    return fail(error, QStringLiteral("the file holds a NUL byte, so it is no text"));
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                [[maybe_unused]] const QString text = decoder(piece);
                utf8 = !decoder.hasError();
            }
            if (!pieces.error.isEmpty())
                return fail(error, pieces.error);
            layout.encoding = utf8 ? CsvLayout::Utf8 : CsvLayout::Gb18030;
        }
        encoding = layout.encoding;
        file.seek(skip);
        pieces.emplace(file, encoding != CsvLayout::Utf16);
        if (encoding == CsvLayout::Utf16)
            utf16.emplace(QStringDecoder::Utf16); // follows the mark; without one, little-endian
        return true;
    }

    // The next piece of text; false at the end, or with *error set when the file fails.
    bool next(QString *text, QString *error)
    {
        QByteArray piece;
        if (!pieces->next(&piece)) {
            if (!pieces->error.isEmpty())
                return fail(error, pieces->error);
            if (utf16 && utf16->hasError())
                return fail(error, QStringLiteral("the file is no UTF-16 text"));
            return false;
        }
        if (encoding == CsvLayout::Utf16) {
            *text = (*utf16)(piece);
            if (utf16->hasError())
                return fail(error, QStringLiteral("the file is no UTF-16 text"));
            if (text->contains(QChar(u'\0')))
                return fail(error, QStringLiteral("the file holds a NUL character, so it is no text"));
        } else if (piece.contains('\0')) {
            return fail(error, QStringLiteral("the file holds a NUL byte, so it is no text"));
        } else if (encoding == CsvLayout::Utf8) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            *text = decoder(piece);
            if (decoder.hasError())
                return fail(error, QStringLiteral("the file is no UTF-8 text"));
        } else {
            // Bytes of no GB18030 character read as U+FFFD, which GB18030 itself never holds as such.
            *text = fromGbk(piece);
            if (text->contains(QChar::ReplacementCharacter) && !piece.contains("\x84\x31\xA4\x37"))
                return fail(error, QStringLiteral("the file is neither UTF-8 nor GB18030 text"));
        }
        if (first && text->startsWith(QChar::ByteOrderMark))
            text->remove(0, 1);
        first = false;
        return true;
    }

private:
    QFile file;
    CsvLayout::Encoding encoding = CsvLayout::Utf8;
    std::optional<Pieces> pieces;
    std::optional<QStringDecoder> utf16;
    bool first = true;
};

// A text a spreadsheet program would take for a formula: after any apostrophes, it starts with
// one of the characters that begin a formula there.
bool looksLikeFormula(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Splits text into records of fields, piece after piece, and hands each record to the sink.
class CsvParser
{
public:
    CsvParser(QChar separator, qsizetype limit, const RowSink &sink) : separator(separator), limit(limit), sink(sink) {}

    // False when the sink stops the reading or a field or record is too long (error then set).
    bool feed(QStringView text)
    {
        for (const QChar c : text) {
            if (done())
                return true;
            if (std::exchange(afterReturn, false) && c == u'\n')
                continue;
            if (std::exchange(quoteInQuotes, false)) {
                if (c == u'"') {
                    if (!add(c))
                        return false;
                    continue;
                }
                inQuotes = false;
            }
            if (inQuotes) {
                if (c == u'"')
                    quoteInQuotes = true;
                else if (!add(c))
                    return false;
            } else if (c == u'"' && !fieldStarted) {
                quoted = inQuotes = fieldStarted = true;
            } else if (c == separator) {
                if (!endField())
                    return false;
            } else if (c == u'\r' || c == u'\n') {
                afterReturn = c == u'\r';
                if (!endRecord())
                    return false;
            } else {
                if (c == u'"')
                    ++strayQuotes; // a quote inside an unquoted field is kept as it stands
                fieldStarted = true;
                if (!add(c))
                    return false;
            }
        }
        return true;
    }

    // Ends the last record; false when the text ends inside a quoted field (open() then true).
    bool finish()
    {
        if (std::exchange(quoteInQuotes, false))
            inQuotes = false;
        if (inQuotes)
            return false;
        if (!done() && (fieldStarted || !row.isEmpty()))
            return endRecord();
        return true;
    }

    bool open() const { return inQuotes; }
    qsizetype records = 0;
    qsizetype strayQuotes = 0;
    bool stopped = false; // by the sink
    QString error;

private:
    bool done() const { return limit >= 0 && records >= limit; }

    bool add(QChar c)
    {
        if (field.size() >= longestCellText) {
            setSheetFault({SheetFault::LongCell, records + 1, row.size(), longestCellText});
            error = QStringLiteral("record %1 has a field of more than %2 characters").arg(records + 1).arg(longestCellText);
            return false;
        }
        field += c;
        return true;
    }

    bool endField()
    {
        if (row.size() >= widestRow) {
            error = QStringLiteral("record %1 has more than %2 fields").arg(records + 1).arg(widestRow);
            return false;
        }
        if (!quoted && field.isEmpty()) {
            row.append(XlsValue());
        } else {
            // The apostrophe the writer put before a text that looks like a formula goes again.
            if (field.startsWith(u'\'') && looksLikeFormula(QStringView(field).mid(1)))
                field.remove(0, 1);
            row.append(XlsValue::fromText(field));
        }
        field.clear();
        quoted = fieldStarted = false;
        return true;
    }

    bool endRecord()
    {
        if (!endField())
            return false;
        const bool blank = row.size() == 1 && row.first().isNull();
        if (!blank) {
            ++records;
            if (!sink(row)) {
                stopped = true;
                return false;
            }
        }
        row.clear();
        return true;
    }

    const QChar separator;
    const qsizetype limit; // records to read at most, -1 for all
    const RowSink &sink;
    QList<XlsValue> row;
    QString field;
    bool quoted = false;        // the field began with a quote
    bool inQuotes = false;      // between its quotes now
    bool quoteInQuotes = false; // a quote between quotes: the closing one, or the first of two
    bool afterReturn = false;   // a record ended at a carriage return; a line feed after it goes with it
    bool fieldStarted = false;
};

// The separator of the first records of text: the one of comma, tab and semicolon that leaves no
// quote inside an unquoted field (a quoted field holding another candidate would) and splits the
// most records into one same number of fields.
QChar findSeparator(QStringView text)
{
    QChar best = u',';
    qsizetype bestStray = -1;
    qsizetype bestScore = 0;
    for (const QChar candidate : {QChar(u','), QChar(u'\t'), QChar(u';')}) {
        QHash<qsizetype, qsizetype> widths;
        const RowSink count = [&](QList<XlsValue> &row) {
            if (row.size() > 1)
                ++widths[row.size()];
            return true;
        };
        CsvParser parser(candidate, 50, count);
        parser.feed(text);
        qsizetype score = 0;
        for (const qsizetype n : std::as_const(widths))
            score = qMax(score, n);
        if (bestStray < 0 || parser.strayQuotes < bestStray || (parser.strayQuotes == bestStray && score > bestScore)) {
            best = candidate;
            bestStray = parser.strayQuotes;
            bestScore = score;
        }
    }
    return bestScore > 0 ? best : QChar(u',');
}

QString numberText(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

void appendField(QString &out, const XlsValue &v, XlsColumnType type)
{
    QString text;
    switch (v.kind) {
    case XlsValue::Null:
        return;
    case XlsValue::Number:
        if (type == XlsColumnType::Date && std::isfinite(v.number)) {
            const QDateTime date = dateFromSerial(v.number, false);
            text = date.isValid() ? canonicalDateText(date) : numberText(v.number);
        } else {
            text = numberText(v.number);
        }
        break;
    case XlsValue::Date:
        text = canonicalDateText(v.date);
        break;
    default:
        text = looksLikeFormula(v.text) ? u'\'' + v.text : v.text;
    }
    // A field holding a semicolon or a tab is quoted too, so no reader takes either for the separator.
    if (text.isEmpty() || text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')
        || text.contains(u';') || text.contains(u'\t')) {
        out += u'"';
        out += QString(text).replace(u'"', QLatin1String("\"\""));
        out += u'"';
    } else {
        out += text;
    }
}

} // namespace

bool readCsvRows(const QString &path, const RowSink &sink, QString *error, CsvLayout *layout)
{
    setSheetFault({});
    CsvLayout found = layout ? *layout : CsvLayout();
    CsvText file;
    if (!file.open(path, found, error))
        return false;
    QString text;
    QString why;
    const bool any = file.next(&text, &why);
    if (!why.isEmpty())
        return fail(error, why);
    if (found.separator.isNull())
        found.separator = findSeparator(text);
    if (layout)
        *layout = found;
    CsvParser parser(found.separator, -1, sink);
    for (bool more = any; more; more = file.next(&text, &why))
        if (!parser.feed(text))
            return fail(error, parser.stopped ? QStringLiteral("the reading was stopped") : parser.error);
    if (!why.isEmpty())
        return fail(error, why);
    if (!parser.finish())
        return fail(error, parser.open()      ? QStringLiteral("the file ends inside a quoted field")
                           : parser.stopped ? QStringLiteral("the reading was stopped")
                                            : parser.error);
    return true;
}

bool writeCsvFile(const QString &path, const QList<XlsColumn> &columns, const RowSource &source,
                  CsvLayout::Encoding encoding, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    const bool gbk = encoding == CsvLayout::Gb18030;
    QString chunk = gbk ? QString() : QString(QChar::ByteOrderMark);
    bool complete = true;
    const auto flush = [&] {
        bool whole = true;
        const QByteArray bytes = gbk ? toGb18030(chunk, &whole) : chunk.toUtf8();
        chunk.clear();
        complete = complete && whole;
        return complete && file.write(bytes) == bytes.size();
    };
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c)
            chunk += u',';
        appendField(chunk, XlsValue::fromText(columns.at(c).title), XlsColumnType::Text);
    }
    chunk += QLatin1String("\r\n");
    QList<XlsValue> row;
    RowPull pulled;
    while ((pulled = source(row)) == RowPull::Row) {
        if (row.size() != columns.size()) {
            file.cancelWriting();
            return fail(error, QStringLiteral("a row has %1 values for %2 columns").arg(row.size()).arg(columns.size()));
        }
        // A NUL makes a file no text for every reader, ours too: refused rather than written.
        for (const XlsValue &v : std::as_const(row))
            if (v.kind == XlsValue::Text && v.text.contains(QChar(u'\0'))) {
                file.cancelWriting();
                return fail(error, QStringLiteral("a text holds a NUL character, which a CSV file cannot carry"));
            }
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c)
                chunk += u',';
            appendField(chunk, row.at(c), columns.at(c).type);
        }
        chunk += QLatin1String("\r\n");
        if (chunk.size() > 65536 && !flush())
            break;
    }
    if (pulled == RowPull::Stop) {
        file.cancelWriting();
        return fail(error, QStringLiteral("the writing was stopped"));
    }
    if (!flush() || !file.commit()) {
        file.cancelWriting();
        return fail(error, complete ? QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString())
                                    : QStringLiteral("a text holds a character GB18030 has no bytes for"));
    }
    return true;
}
