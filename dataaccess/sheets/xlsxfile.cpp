#include "xlsxfile.h"

#include "xlsfile.h"

#include "numberformats.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

constexpr int maxRows = 1048575; // data rows under the title row
constexpr int maxColumns = int(widestRow);
constexpr int maxText = int(longestCellText);

// What a workbook may unpack to before it is read at all: zip bombs are refused before any work.
constexpr int mostParts = 10000;
constexpr qint64 largestPart = qint64(1) << 30;        // a worksheet, unpacked
constexpr qint64 largestPackage = qint64(2) << 30;     // every part together, unpacked
// Unpacked against packed, for parts over 64 MiB: our own sheets of a few megabytes can pack far
// tighter (a column of one repeated text), and below this size a part is read quickly anyway.
constexpr qint64 largestRatio = 200;
constexpr qint64 ratioFrom = qint64(64) << 20;
constexpr qint64 largestSharedTexts = qint64(64) << 20; // read into memory
constexpr qint64 largestSmallPart = qint64(16) << 20;  // the workbook, its relations and styles
// No text, tag or run of blanks in a part may be longer than this many bytes, so the XML reader
// never holds more: a cell of Excel's longest text in character references fits many times over.
constexpr qint64 longestRun = qint64(4) << 20;

const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relationNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString packageRelations = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool isEscape(QStringView s, qsizetype i)
{
    if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isxdigit(s[k].toLatin1()))
            return false;
    return true;
}

// Characters XML cannot carry go as "_xHHHH_"; an underscore that would read as the start of
// such an escape goes as "_x005F_".
QString escaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool lone = QChar::isSurrogate(c)
            && !(QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            && !(QChar::isLowSurrogate(c) && i > 0 && text.at(i - 1).isHighSurrogate());
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF || lone
            || isEscape(text, i))
            out += QStringLiteral("_x") + QString::number(c, 16).toUpper().rightJustified(4, u'0') + u'_';
        else
            out += QChar(c);
    }
    return out;
}

QString unescaped(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscape(text, i)) {
            out += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// The column of a cell reference such as "AB12", from 0; -1 when it names none.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        if (column > maxColumns)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// ---- writing --------------------------------------------------------------------------------

// Writes one zip entry through the writer given to `write`.
bool writePart(QuaZip &zip, const QString &name, const std::function<bool(QXmlStreamWriter &)> &write)
{
    QuaZipFile part(&zip);
    // The fastest deflate: a sheet shrinks to about a tenth all the same, and the export stays quick.
    if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1))
        return false;
    QXmlStreamWriter x(&part);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    const bool written = write(x);
    x.writeEndDocument();
    part.close();
    return written && !x.hasError() && part.getZipError() == 0;
}

// The cells of a sheet go out as bytes, without a general XML writer: they are most of the file.
void appendText(QByteArray &out, const QString &text)
{
    QString e = escaped(text);
    // A carriage return goes as a character reference: as it stands, XML reads it as a line feed.
    e.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"))
        .replace(u'\r', QLatin1String("&#13;"));
    out += e.toUtf8();
}

void appendTextCell(QByteArray &out, const QByteArray &reference, const QString &text)
{
    out += "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t";
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        out += " xml:space=\"preserve\"";
    out += '>';
    appendText(out, text);
    out += "</t></is></c>";
}

// A cell with a value and no text: a number (style 1: a date, 2: a date and time), a boolean or an error.
void appendValueCell(QByteArray &out, const QByteArray &reference, const char *type, int style, const QByteArray &value)
{
    out += "<c r=\"" + reference + '"';
    if (type)
        out += QByteArray(" t=\"") + type + '"';
    if (style)
        out += " s=\"" + QByteArray::number(style) + '"';
    out += "><v>" + value + "</v></c>";
}

void appendCell(QByteArray &out, const QByteArray &reference, XlsColumnType type, const XlsValue &v)
{
    const auto number = [&](double n, bool date) {
        if (!std::isfinite(n))
            return appendValueCell(out, reference, "e", 0, "#NUM!");
        const int style = !date ? 0 : n == std::floor(n) ? 1 : 2;
        appendValueCell(out, reference, nullptr, style, QByteArray::number(n, 'g', QLocale::FloatingPointShortest));
    };
    switch (v.kind) {
    case XlsValue::Null:
        break;
    case XlsValue::Text:
        appendTextCell(out, reference, v.text);
        break;
    case XlsValue::Number:
        number(v.number, type == XlsColumnType::Date);
        break;
    case XlsValue::Date:
        if (v.date.isValid())
            number(serialFromDate(v.date), true);
        break;
    case XlsValue::Boolean:
        appendValueCell(out, reference, "b", 0, v.number != 0 ? "1" : "0");
        break;
    case XlsValue::Error: {
        QByteArray text;
        appendText(text, v.text);
        appendValueCell(out, reference, "e", 0, text);
        break;
    }
    }
}

const char *const stylesXml =
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/></numFmts>"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";

// The parts around the sheets: the content types, the relations, the workbook and its styles.
bool writePackage(QuaZip &zip, const QStringList &sheets)
{
    const auto element = [](QXmlStreamWriter &x, const QString &name, const QList<QPair<QString, QString>> &attributes) {
        x.writeEmptyElement(name);
        for (const auto &[key, value] : attributes)
            x.writeAttribute(key, value);
    };
    const auto relation = [&](QXmlStreamWriter &x, const QString &id, const QString &kind, const QString &target) {
        element(x, QStringLiteral("Relationship"),
                {{QStringLiteral("Id"), id},
                 {QStringLiteral("Type"), QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + kind},
                 {QStringLiteral("Target"), target}});
    };
    const QString sheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    return writePart(zip, QStringLiteral("[Content_Types].xml"), [&](QXmlStreamWriter &x) {
               x.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
               x.writeStartElement(QStringLiteral("Types"));
               element(x, QStringLiteral("Default"), {{QStringLiteral("Extension"), QStringLiteral("rels")},
                                                      {QStringLiteral("ContentType"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml")}});
               element(x, QStringLiteral("Default"), {{QStringLiteral("Extension"), QStringLiteral("xml")},
                                                      {QStringLiteral("ContentType"), QStringLiteral("application/xml")}});
               element(x, QStringLiteral("Override"), {{QStringLiteral("PartName"), QStringLiteral("/xl/workbook.xml")},
                                                       {QStringLiteral("ContentType"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")}});
               element(x, QStringLiteral("Override"), {{QStringLiteral("PartName"), QStringLiteral("/xl/styles.xml")},
                                                       {QStringLiteral("ContentType"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml")}});
               for (qsizetype i = 0; i < sheets.size(); ++i)
                   element(x, QStringLiteral("Override"), {{QStringLiteral("PartName"), QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i + 1)},
                                                           {QStringLiteral("ContentType"), sheetType}});
               x.writeEndElement();
               return true;
           })
        && writePart(zip, QStringLiteral("_rels/.rels"), [&](QXmlStreamWriter &x) {
               x.writeDefaultNamespace(packageRelations);
               x.writeStartElement(QStringLiteral("Relationships"));
               relation(x, QStringLiteral("rId1"), QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
               x.writeEndElement();
               return true;
           })
        && writePart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamWriter &x) {
               x.writeDefaultNamespace(packageRelations);
               x.writeStartElement(QStringLiteral("Relationships"));
               for (qsizetype i = 0; i < sheets.size(); ++i)
                   relation(x, QStringLiteral("rId%1").arg(i + 1), QStringLiteral("worksheet"),
                            QStringLiteral("worksheets/sheet%1.xml").arg(i + 1));
               relation(x, QStringLiteral("rId%1").arg(sheets.size() + 1), QStringLiteral("styles"), QStringLiteral("styles.xml"));
               x.writeEndElement();
               return true;
           })
        && writePart(zip, QStringLiteral("xl/workbook.xml"), [&](QXmlStreamWriter &x) {
               x.writeDefaultNamespace(mainNamespace);
               x.writeNamespace(relationNamespace, QStringLiteral("r"));
               x.writeStartElement(QStringLiteral("workbook"));
               x.writeStartElement(QStringLiteral("sheets"));
               for (qsizetype i = 0; i < sheets.size(); ++i)
                   element(x, QStringLiteral("sheet"), {{QStringLiteral("name"), sheets.at(i)},
                                                        {QStringLiteral("sheetId"), QString::number(i + 1)},
                                                        {QStringLiteral("r:id"), QStringLiteral("rId%1").arg(i + 1)}});
               x.writeEndElement();
               x.writeEndElement();
               return true;
           })
        && writePart(zip, QStringLiteral("xl/styles.xml"), [&](QXmlStreamWriter &x) {
               x.writeDefaultNamespace(mainNamespace);
               x.writeStartElement(QStringLiteral("styleSheet"));
               // The fixed styles go in as they stand, parsed, so the writer keeps its namespace.
               QXmlStreamReader fixed(QStringLiteral("<s>") + QLatin1String(stylesXml) + QStringLiteral("</s>"));
               fixed.readNextStartElement();
               while (!fixed.atEnd()) {
                   fixed.readNext();
                   if (fixed.isStartElement()) {
                       x.writeStartElement(fixed.name().toString());
                       x.writeAttributes(fixed.attributes());
                   } else if (fixed.isEndElement() && fixed.name() != u"s") {
                       x.writeEndElement();
                   }
               }
               x.writeEndElement();
               return true;
           });
}

// ---- reading --------------------------------------------------------------------------------

constexpr quint64 tail(const char *text, int n)
{
    quint64 value = 0;
    for (int i = 0; i < n; ++i)
        value = value << 8 | uchar(text[i]);
    return value;
}

// One part of the package as the XML reader reads it: the inflated bytes, refused from the first
// text, tag, comment or CDATA section longer than longestRun bytes on, so a part of any size is
// read in bounded memory.
class BoundedPart : public QIODevice
{
public:
    explicit BoundedPart(QuaZip &zip) : part(&zip) {}
    bool open(OpenMode mode) override { return part.open(mode) && QIODevice::open(mode); }
    void close() override
    {
        part.close();
        QIODevice::close();
    }
    bool isSequential() const override { return true; }
    bool failed() const { return part.getZipError() != 0; }
    bool overlong = false;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 got = part.read(data, most);
        for (qint64 i = 0; i < got; ++i) {
            window = window << 8 | uchar(data[i]);
            ++position;
            ++run;
            switch (mode) {
            case Markup:
                if (data[i] == '<') {
                    run = 0;
                    lastOpen = position;
                } else if ((window & 0xFFFFFFFF) == tail("<!--", 4)) {
                    mode = Comment;
                } else if (window == tail("![CDATA[", 8) && lastOpen == position - 8) {
                    mode = Section;
                }
                break;
            case Comment:
            case Section:
                if ((window & 0xFFFFFF) == (mode == Comment ? tail("-->", 3) : tail("]]>", 3))) {
                    mode = Markup;
                    run = 0;
                }
                break;
            }
            if (run > longestRun) {
                overlong = true;
                setErrorString(QStringLiteral("a text of more than %1 bytes").arg(longestRun));
                return -1;
            }
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QuaZipFile part;
    enum { Markup, Comment, Section } mode = Markup;
    quint64 window = 0;
    qint64 position = 0;
    qint64 lastOpen = -1;
    qint64 run = 0;
};

// Refuses a package whose parts unpack past the limits above, from its central directory alone;
// the zip reader never inflates a part beyond the size the directory gives for it.
bool checkSizes(QuaZip &zip, QString *error)
{
    if (zip.getEntriesCount() > mostParts)
        return fail(error, QStringLiteral("the workbook holds more than %1 parts").arg(mostParts));
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(error, QStringLiteral("the zip directory is damaged"));
        const qint64 size = qint64(qMin<quint64>(info.uncompressedSize, quint64(largestPackage) + 1));
        total += size;
        const bool tooLarge = size > largestPart || total > largestPackage
            || (size > ratioFrom && size / qMax<qint64>(1, qint64(info.compressedSize)) > largestRatio);
        if (tooLarge) {
            setSheetFault({SheetFault::TooLarge, 0, -1, largestPart, largestRatio});
            return fail(error, QStringLiteral("the part %1 unpacks to %2 bytes from %3, more than a workbook may")
                                   .arg(info.name).arg(info.uncompressedSize).arg(info.compressedSize));
        }
    }
    return zip.getZipError() == 0 || fail(error, QStringLiteral("the zip directory is damaged"));
}

// Reads a part as XML a piece at a time, handing the reader to `read`; false when the part is not
// there, unpacks to more than `largest` bytes, is damaged or holds a text too long.
bool readXmlPart(QuaZip &zip, const QString &name, qint64 largest, const std::function<void(QXmlStreamReader &)> &read)
{
    QuaZipFileInfo64 info;
    if (name.isEmpty() || !zip.setCurrentFile(name, QuaZip::csInsensitive) || !zip.getCurrentFileInfo(&info)
        || info.uncompressedSize > quint64(largest))
        return false;
    BoundedPart part(zip);
    if (!part.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader x(&part);
    read(x);
    return !x.hasError() && !part.failed();
}

// A part's path from a relation's target, seen from the folder of the part that names it; null
// when the target climbs above the package.
QString resolved(const QString &folder, const QString &target)
{
    QStringList parts = target.startsWith(u'/') ? QStringList() : folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString &piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
        } else if (piece != QLatin1String(".")) {
            parts.append(piece);
        }
    }
    return parts.join(u'/');
}

// The relations of a part: id to resolved target, and the target of each kind (the type's last word).
struct Relations
{
    QHash<QString, QString> byId;
    QHash<QString, QString> byKind;
    bool outside = false; // a target climbs above the package
};

Relations readRelations(QuaZip &zip, const QString &part)
{
    Relations relations;
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : part.left(slash);
    // A part without relations has none; damaged relations are taken as far as they read.
    const QString name = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + part.mid(slash + 1)
        + QStringLiteral(".rels");
    readXmlPart(zip, name, largestSmallPart, [&](QXmlStreamReader &x) {
        while (!x.atEnd() && !x.hasError()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
                continue;
            if (x.attributes().value(QLatin1String("TargetMode")) == u"External")
                continue;
            const QString target = resolved(folder, x.attributes().value(QLatin1String("Target")).toString());
            relations.outside = relations.outside || target.isNull();
            relations.byId.insert(x.attributes().value(QLatin1String("Id")).toString(), target);
            relations.byKind.insert(x.attributes().value(QLatin1String("Type")).toString().section(u'/', -1), target);
        }
    });
    return relations;
}

// The texts of the t elements inside the current element, phonetic runs left out; past
// longestCellText characters the rest is not kept, so a longer text reads one character longer
// than a cell may hold.
QString inlineText(QXmlStreamReader &x)
{
    // Escapes ("_x000D_") are seven characters for one: the text is kept up to the longest whose
    // escapes could still shrink it to a cell's length.
    constexpr qsizetype kept = 7 * maxText + 1;
    QString text;
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd() && !x.hasError()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh")
                ++phonetic;
            else if (x.name() == u"t" && !phonetic && text.size() < kept)
                text += QStringView(x.readElementText(QXmlStreamReader::IncludeChildElements)).left(kept - text.size());
            else if (x.name() == u"t")
                x.skipCurrentElement();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh")
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    QString cell = unescaped(text);
    if (cell.size() > maxText)
        cell.truncate(maxText + 1);
    return cell;
}

// The workbook's shared texts in one block of UTF-8, each found by where it starts.
class SharedTexts
{
public:
    void append(const QString &text)
    {
        starts.append(bytes.size());
        bytes += text.toUtf8();
    }
    qsizetype size() const { return starts.size(); }
    QString at(qsizetype i) const
    {
        const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : bytes.size();
        return QString::fromUtf8(bytes.constData() + starts.at(i), end - starts.at(i));
    }

private:
    QByteArray bytes;
    QList<qsizetype> starts;
};

struct Book
{
    QStringList names;
    QStringList parts;
    SharedTexts strings;
    QList<bool> dateStyles;
    bool system1904 = false;
};

bool openBook(QuaZip &zip, const QString &path, Book *book, bool withContents, QString *error)
{
    zip.setZipName(path);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(error, QStringLiteral("%1 is no zip file").arg(path));
    if (!checkSizes(zip, error))
        return false;
    const Relations package = readRelations(zip, QString());
    const QString workbook = package.byKind.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    if (package.outside || workbook.isEmpty() || !zip.setCurrentFile(workbook, QuaZip::csInsensitive))
        return fail(error, QStringLiteral("%1 holds no workbook").arg(path));
    const Relations relations = readRelations(zip, workbook);
    if (relations.outside)
        return fail(error, QStringLiteral("the workbook names a part outside the package"));
    const bool read = readXmlPart(zip, workbook, largestSmallPart, [&](QXmlStreamReader &x) {
        while (!x.atEnd() && !x.hasError()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"workbookPr") {
                const QStringView value = x.attributes().value(QLatin1String("date1904"));
                book->system1904 = value == u"1" || value == u"true";
            } else if (x.name() == u"sheet") {
                book->names.append(x.attributes().value(QLatin1String("name")).toString());
                book->parts.append(relations.byId.value(x.attributes().value(relationNamespace, QLatin1String("id")).toString()));
            }
        }
    });
    if (!read)
        return fail(error, QStringLiteral("the workbook part is damaged"));
    if (!withContents)
        return true;

    const QString strings = relations.byKind.value(QStringLiteral("sharedStrings"));
    if (!strings.isEmpty()) {
        // Read as a stream, as a sheet is: the texts alone are kept, in a compact block.
        if (!zip.setCurrentFile(strings, QuaZip::csInsensitive))
            return fail(error, QStringLiteral("the shared strings are missing"));
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(error, QStringLiteral("the shared strings cannot be read"));
        if (info.uncompressedSize > quint64(largestSharedTexts)) {
            setSheetFault({SheetFault::TooLarge, 0, -1, largestSharedTexts, largestRatio});
            return fail(error, QStringLiteral("the shared strings unpack to more than %1 bytes").arg(largestSharedTexts));
        }
        BoundedPart part(zip);
        if (!part.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("the shared strings cannot be read"));
        QXmlStreamReader s(&part);
        while (!s.atEnd() && !s.hasError())
            if (s.readNext() == QXmlStreamReader::StartElement && s.name() == u"si")
                book->strings.append(inlineText(s));
        if (part.overlong)
            setSheetFault({SheetFault::LongCell, 0, -1, maxText});
        if (s.hasError() || part.failed())
            return fail(error, QStringLiteral("the shared strings are damaged"));
    }
    const QString styles = relations.byKind.value(QStringLiteral("styles"));
    QHash<int, QString> codes;
    bool cellXfs = false;
    const auto readStyles = [&](QXmlStreamReader &s) {
        while (!s.atEnd() && !s.hasError()) {
            s.readNext();
            if (s.isStartElement() && s.name() == u"numFmt")
                codes.insert(s.attributes().value(QLatin1String("numFmtId")).toInt(), s.attributes().value(QLatin1String("formatCode")).toString());
            else if (s.isStartElement() && s.name() == u"cellXfs")
                cellXfs = true;
            else if (s.isEndElement() && s.name() == u"cellXfs")
                cellXfs = false;
            else if (s.isStartElement() && cellXfs && s.name() == u"xf") {
                const int id = s.attributes().value(QLatin1String("numFmtId")).toInt();
                book->dateStyles.append(codes.contains(id) ? isDateFormatCode(codes.value(id)) : isBuiltinDateFormat(id));
            }
        }
    };
    if (!styles.isEmpty() && !readXmlPart(zip, styles, largestSmallPart, readStyles))
        return fail(error, QStringLiteral("the styles are missing or damaged"));
    return true;
}

XlsValue cellValue(const Book &book, QStringView type, int style, const QString &value, const QString &text, bool *ok)
{
    *ok = true;
    if (type == u"inlineStr" || type == u"str")
        return XlsValue::fromText(type == u"str" ? unescaped(value) : text);
    if (value.isNull())
        return XlsValue();
    if (type == u"s") {
        const int index = value.toInt(ok);
        *ok = *ok && index >= 0 && index < book.strings.size();
        return *ok ? XlsValue::fromText(book.strings.at(index)) : XlsValue();
    }
    if (type == u"e") {
        XlsValue v = XlsValue::fromText(value);
        v.kind = XlsValue::Error;
        return v;
    }
    if (type == u"d")
        return XlsValue::fromDate(QDateTime::fromString(value, Qt::ISODateWithMs));
    const double number = value.toDouble(ok);
    if (!*ok)
        return XlsValue();
    if (type == u"b") {
        XlsValue v = XlsValue::fromNumber(number != 0 ? 1 : 0);
        v.kind = XlsValue::Boolean;
        v.text = number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return v;
    }
    if (style > 0 && style < book.dateStyles.size() && book.dateStyles.at(style)) {
        XlsValue v = XlsValue::fromDate(dateFromSerial(number, book.system1904));
        if (!v.isNull()) {
            v.number = number;
            return v;
        }
    }
    return XlsValue::fromNumber(number);
}

} // namespace

QStringList xlsxSheetNames(const QString &path, bool *ok)
{
    QuaZip zip;
    Book book;
    const bool read = openBook(zip, path, &book, false, nullptr);
    if (ok)
        *ok = read;
    return book.names;
}

bool readXlsxRows(const QString &path, const QString &sheet, const RowSink &sink, QString *error)
{
    setSheetFault({});
    QuaZip zip;
    Book book;
    if (!openBook(zip, path, &book, true, error))
        return false;
    qsizetype index = sheet.isEmpty() && !book.names.isEmpty() ? 0 : -1;
    for (qsizetype i = 0; i < book.names.size() && index < 0; ++i)
        if (book.names.at(i).compare(sheet, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        return fail(error, QStringLiteral("the workbook has no worksheet named %1").arg(sheet));
    if (!zip.setCurrentFile(book.parts.at(index), QuaZip::csInsensitive))
        return fail(error, QStringLiteral("the worksheet %1 is missing").arg(sheet));
    BoundedPart part(zip);
    if (!part.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("the worksheet %1 cannot be read").arg(sheet));

    int rowNumber = 0;
    int column = -1;
    const auto tooLong = [&] {
        setSheetFault({SheetFault::LongCell, rowNumber, column, maxText});
        return fail(error, QStringLiteral("row %1 of the worksheet %2 has a text of more than %3 characters")
                               .arg(rowNumber).arg(sheet).arg(maxText));
    };
    const QString damaged = QStringLiteral("the worksheet %1 is damaged").arg(sheet);
    QXmlStreamReader x(&part);
    QList<XlsValue> row;
    while (!x.atEnd() && !x.hasError()) {
        x.readNext();
        if (x.isEndElement() && x.name() == u"row") {
            if (!sink(row))
                return fail(error, QStringLiteral("the reading was stopped"));
            row.clear();
            continue;
        }
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            bool ok = true;
            const QStringView r = x.attributes().value(QLatin1String("r"));
            const int number = r.isEmpty() ? rowNumber + 1 : r.toInt(&ok);
            if (!ok || number <= rowNumber || number > maxRows + 1)
                return fail(error, damaged);
            // Rows the sheet leaves out read as empty rows, as a used range reads them.
            for (QList<XlsValue> empty; ++rowNumber < number;)
                if (!sink(empty))
                    return fail(error, QStringLiteral("the reading was stopped"));
            column = -1;
        } else if (x.name() == u"c") {
            const QStringView r = x.attributes().value(QLatin1String("r"));
            column = r.isEmpty() ? column + 1 : columnOf(r);
            if (column < 0 || column < row.size() || column >= maxColumns)
                return fail(error, damaged);
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            const int style = x.attributes().value(QLatin1String("s")).toInt();
            QString value, text;
            while (!x.atEnd() && !x.hasError() && !(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"c")) {
                if (!x.isStartElement())
                    continue;
                if (x.name() == u"v")
                    value = x.readElementText();
                else if (x.name() == u"is")
                    text = inlineText(x);
                else
                    x.skipCurrentElement();
            }
            bool ok = true;
            const XlsValue v = cellValue(book, type, style, value, text, &ok);
            if (!ok)
                return fail(error, damaged);
            if (v.kind == XlsValue::Text && v.text.size() > maxText)
                return tooLong();
            row.resize(column);
            row.append(v);
        }
    }
    if (part.overlong)
        return tooLong();
    if (x.hasError() || part.failed())
        return fail(error, damaged);
    return true;
}

bool writeXlsxFile(const QString &path, const QString &sheet, const QList<XlsColumn> &columns,
                   const RowSource &source, QString *error)
{
    if (columns.isEmpty() || columns.size() > maxColumns)
        return fail(error, QStringLiteral("a sheet holds 1 to %1 columns").arg(maxColumns));
    for (const XlsColumn &column : columns)
        if (column.title.size() > maxText)
            return fail(error, QStringLiteral("a column title is longer than %1 characters").arg(maxText));
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1 cannot be written: %2").arg(path, save.errorString()));
    QuaZip zip(&save);
    zip.setAutoClose(false); // the file is committed below, or dropped
    if (!zip.open(QuaZip::mdCreate))
        return fail(error, QStringLiteral("%1 cannot be written").arg(path));
    const auto abandon = [&](const QString &text) {
        save.cancelWriting();
        zip.close();
        return fail(error, text);
    };

    QList<QByteArray> references;
    for (int c = 0; c < columns.size(); ++c)
        references.append(columnName(c).toLatin1());
    QStringList names;
    QList<XlsValue> row;
    bool held = false;
    QString refused;
    RowPull rest = RowPull::Row;
    while (rest == RowPull::Row) {
        names.append(continuationSheetName(sheet, int(names.size()) + 1));
        QuaZipFile part(&zip);
        if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet%1.xml").arg(names.size())),
                       nullptr, 0, Z_DEFLATED, 1))
            return abandon(QStringLiteral("%1 cannot be written").arg(path));
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""
            + mainNamespace.toLatin1() + "\"><sheetData><row r=\"1\">";
        for (int c = 0; c < columns.size(); ++c)
            appendTextCell(out, references.at(c) + '1', columns.at(c).title);
        out += "</row>";
        bool written = true;
        for (int r = 2;; ++r) {
            if (!held && (rest = source(row)) != RowPull::Row)
                break;
            held = false;
            if (r > maxRows + 1) {
                held = true;
                break;
            }
            if (row.size() != columns.size()) {
                refused = QStringLiteral("a row has %1 values for %2 columns").arg(row.size()).arg(columns.size());
                rest = RowPull::Stop;
                break;
            }
            const QByteArray number = QByteArray::number(r);
            out += "<row r=\"" + number + "\">";
            for (int c = 0; c < columns.size(); ++c) {
                if (row.at(c).kind == XlsValue::Text && row.at(c).text.size() > maxText) {
                    refused = QStringLiteral("a text is longer than %1 characters").arg(maxText);
                    rest = RowPull::Stop;
                    break;
                }
                appendCell(out, references.at(c) + number, columns.at(c).type, row.at(c));
            }
            if (rest == RowPull::Stop)
                break;
            out += "</row>";
            if (out.size() > 65536) {
                written = written && part.write(out) == out.size();
                out.clear();
            }
        }
        out += "</sheetData></worksheet>";
        written = written && part.write(out) == out.size();
        part.close();
        written = written && part.getZipError() == 0;
        if (rest == RowPull::Stop)
            return abandon(refused.isEmpty() ? QStringLiteral("the writing was stopped") : refused);
        if (!written)
            return abandon(QStringLiteral("%1 cannot be written").arg(path));
    }
    if (!writePackage(zip, names))
        return abandon(QStringLiteral("%1 cannot be written").arg(path));
    zip.close();
    if (zip.getZipError() != 0 || !save.commit())
        return fail(error, QStringLiteral("%1 cannot be written: %2").arg(path, save.errorString()));
    return true;
}

bool joinXlsxFiles(const QString &path, const QStringList &parts, QString *error)
{
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1 cannot be written: %2").arg(path, save.errorString()));
    QuaZip zip(&save);
    zip.setAutoClose(false); // the file is committed below, or dropped
    if (!zip.open(QuaZip::mdCreate))
        return fail(error, QStringLiteral("%1 cannot be written").arg(path));
    const auto abandon = [&](const QString &text) {
        save.cancelWriting();
        zip.close();
        return fail(error, text);
    };
    QStringList names;
    for (const QString &from : parts) {
        QuaZip source;
        Book book;
        if (!openBook(source, from, &book, false, error))
            return abandon(error ? *error : QString());
        for (qsizetype i = 0; i < book.names.size(); ++i) {
            if (names.contains(book.names.at(i), Qt::CaseInsensitive))
                return abandon(QStringLiteral("two worksheets are named %1").arg(book.names.at(i)));
            names.append(book.names.at(i));
            // The worksheet's XML goes over as it is, a piece at a time.
            QuaZipFile in(&source);
            QuaZipFile out(&zip);
            if (!source.setCurrentFile(book.parts.at(i), QuaZip::csInsensitive) || !in.open(QIODevice::ReadOnly)
                || !out.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet%1.xml").arg(names.size())),
                             nullptr, 0, Z_DEFLATED, 1))
                return abandon(QStringLiteral("the worksheet %1 of %2 cannot be copied").arg(book.names.at(i), from));
            QByteArray piece(1 << 16, Qt::Uninitialized);
            bool copied = true;
            for (qint64 got; copied && (got = in.read(piece.data(), piece.size())) != 0;)
                copied = got > 0 && out.write(piece.constData(), got) == got;
            in.close();
            out.close();
            if (!copied || in.getZipError() != 0 || out.getZipError() != 0)
                return abandon(QStringLiteral("the worksheet %1 of %2 cannot be copied").arg(book.names.at(i), from));
        }
    }
    if (names.isEmpty())
        return abandon(QStringLiteral("a workbook needs a worksheet"));
    if (!writePackage(zip, names))
        return abandon(QStringLiteral("%1 cannot be written").arg(path));
    zip.close();
    if (zip.getZipError() != 0 || !save.commit())
        return fail(error, QStringLiteral("%1 cannot be written: %2").arg(path, save.errorString()));
    return true;
}
