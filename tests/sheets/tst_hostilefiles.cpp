// Files made to hurt the readers: workbooks whose relations climb out of the package or name
// parts that are not there, zip bombs, cells and lines of any length, and files far larger than
// memory should hold. Each is refused with the fault a person can be told of, or read whole,
// while the memory of the process rises by less than 200 MB. Texts that spreadsheet programs
// would take for formulas leave as texts and come back exactly.
#include "support/filebytes.h"
#include "support/peakmemory.h"
#include "dataaccess/sheets/sheetfile.h"
#include "dataaccess/sheets/xlsxfile.h"
#include "testpaths.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 mib = 1 << 20;

// Writes a zip of parts, each made by its writer in pieces, so a part may be far larger than memory.
using PartWriter = std::function<bool(QIODevice &)>;
bool writeZip(const QString &path, const QList<std::pair<QString, PartWriter>> &parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &[name, write] : parts) {
        QuaZipFile part(&zip);
        if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1) || !write(part))
            return false;
        part.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

PartWriter text(const QByteArray &bytes)
{
    return [bytes](QIODevice &d) { return d.write(bytes) == bytes.size(); };
}

// The bytes of head, then `count` times the piece, then tail.
PartWriter repeated(const QByteArray &head, const QByteArray &piece, qint64 count, const QByteArray &tail)
{
    return [=](QIODevice &d) {
        if (d.write(head) != head.size())
            return false;
        for (qint64 i = 0; i < count; ++i)
            if (d.write(piece) != piece.size())
                return false;
        return d.write(tail) == tail.size();
    };
}

// A megabyte of letters that deflate hardly shrinks.
QByteArray randomLetters(qint64 size)
{
    QByteArray bytes(size, 'a');
    auto *random = QRandomGenerator::global();
    for (char &c : bytes)
        c = char('a' + random->bounded(26));
    return bytes;
}

const QByteArray sheetHead = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray sheetTail = "</sheetData></worksheet>";

// A workbook of one sheet lcsj, with the given sheet part and, when given, shared strings.
bool writeWorkbook(const QString &path, const PartWriter &sheet, const PartWriter &strings = {},
                   const QByteArray &workbookRelations = {})
{
    const QByteArray relations = !workbookRelations.isEmpty()
        ? workbookRelations
        : "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            + QByteArray(strings ? "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>" : "")
            + "</Relationships>";
    QList<std::pair<QString, PartWriter>> parts{
        {"_rels/.rels", text("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                             "</Relationships>")},
        {"xl/workbook.xml", text("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<sheets><sheet name=\"lcsj\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")},
        {"xl/_rels/workbook.xml.rels", text(relations)},
        {"xl/worksheets/sheet1.xml", sheet}};
    if (strings)
        parts.append({"xl/sharedStrings.xml", strings});
    return writeZip(path, parts);
}

QByteArray titleRow()
{
    return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>项目类型</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>备注</t></is></c></row>";
}

// Makes the hostile file of the given name in the folder; its path, and how many records it holds
// under its title row.
QString hostileFile(const QString &name, const QString &folder, qint64 *records)
{
    *records = 0;
    const QString xlsx = folder + "/f.xlsx";
    const QString csv = folder + "/f.csv";
    const QByteArray blanks(mib, ' ');
    bool made = false;
    if (name == "sheet of 600 MB blanks") {
        made = writeWorkbook(xlsx, repeated(sheetHead + titleRow(), blanks, 600, sheetTail));
    } else if (name == "cell of 8 MB") {
        const QByteArray letters = randomLetters(mib);
        made = writeWorkbook(xlsx, repeated(sheetHead + titleRow() + "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>",
                                            letters, 8, "</t></is></c></row>" + sheetTail));
    } else if (name == "cell of many runs") {
        QByteArray run = "<r><t>" + randomLetters(64 * 1024) + "</t></r>";
        made = writeWorkbook(xlsx, repeated(sheetHead + titleRow() + "<row r=\"2\"><c r=\"A2\"/><c r=\"B2\" t=\"inlineStr\"><is>",
                                            run, 400, "</is></c></row>" + sheetTail));
    } else if (name == "shared strings of 70 MB") {
        const QByteArray si = "<si><t>" + randomLetters(mib) + "</t></si>";
        made = writeWorkbook(xlsx, text(sheetHead + titleRow() + sheetTail),
                             repeated("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">", si, 70, "</sst>"));
    } else if (name == "CSV line of 100 MB") {
        QFile f(csv);
        made = f.open(QIODevice::WriteOnly);
        const QByteArray letters(mib, 'a');
        for (int i = 0; i < 100 && made; ++i)
            made = f.write(letters) == letters.size();
    } else if (name == "CSV field of 40,000 characters") {
        made = writeFileBytes(csv, "项目类型,备注\r\n生活,短\r\n生活," + QByteArray(40000, 'x') + "\r\n");
    } else if (name == "CSV of 120 MB") {
        QFile f(csv);
        made = f.open(QIODevice::WriteOnly) && f.write("项目类型,项目名称,支出金额,收入金额,人员,日期,备注\r\n") > 0;
        QByteArray block;
        for (int i = 0; i < 10000; ++i)
            block += "生活,早餐,12.5,0,张三,2024-01-01,\"豆浆, 油条\r\n和包子\"\r\n";
        for (; made && f.size() < 120 * mib; *records += 10000)
            made = f.write(block) == block.size();
    }
    if (!made)
        return {};
    return QFile::exists(xlsx) ? xlsx : csv;
}

RowSink counting(qint64 *rows)
{
    return [rows](QList<XlsValue> &) {
        ++*rows;
        return true;
    };
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT
private slots:
    void relationsOutsideThePackage_data();
    void relationsOutsideThePackage();
    void largeFilesInBoundedMemory_data();
    void largeFilesInBoundedMemory();
    void formulaTextsStayTexts();
};

void TestHostileFiles::relationsOutsideThePackage_data()
{
    QTest::addColumn<QString>("fixture"); // a file of tests/sheets/fixtures, or a relation target
    QTest::newRow("package relation climbing out") << "dotdot-rels.xlsx";
    QTest::newRow("workbook relation climbing out") << "dotdot3-workbook-rels.xlsx";
    QTest::newRow("sheet target climbing out") << "../../../sheet1.xml";
    QTest::newRow("shared strings that are not there") << "worksheets/sheet1.xml\" /><Relationship Id=\"rId2\" "
                                                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                                                          "Target=\"nowhere.xml";
}

// A relation that names a part above the package's root, or one that is not there, refuses the
// workbook with an error instead of reading past it.
void TestHostileFiles::relationsOutsideThePackage()
{
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    QString path = QString(KELM_TEST_DATA_DIR) + "/sheets/fixtures/" + fixture;
    if (!fixture.endsWith(".xlsx")) {
        path = dir.filePath("t.xlsx");
        const QByteArray relations = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\""
            + fixture.toUtf8() + "\"/></Relationships>";
        QVERIFY(writeWorkbook(path, text(sheetHead + titleRow() + sheetTail), {}, relations));
    }
    qint64 rows = 0;
    QString error;
    QVERIFY(!readXlsxRows(path, "lcsj", counting(&rows), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(rows, 0);
}

void TestHostileFiles::largeFilesInBoundedMemory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fault");
    QTest::addColumn<qint64>("row");  // of the fault
    QTest::newRow("zip bomb: a sheet of blanks") << "sheet of 600 MB blanks" << int(SheetFault::TooLarge) << 0ll;
    QTest::newRow("a cell of 8 MB") << "cell of 8 MB" << int(SheetFault::LongCell) << 2ll;
    QTest::newRow("a cell of many runs") << "cell of many runs" << int(SheetFault::LongCell) << 2ll;
    QTest::newRow("shared strings of 70 MB") << "shared strings of 70 MB" << int(SheetFault::TooLarge) << 0ll;
    QTest::newRow("a CSV line of 100 MB") << "CSV line of 100 MB" << int(SheetFault::LongLine) << 1ll;
    QTest::newRow("a CSV field too long") << "CSV field of 40,000 characters" << int(SheetFault::LongCell) << 3ll;
    QTest::newRow("a CSV of 120 MB") << "CSV of 120 MB" << int(SheetFault::None) << 0ll;
}

// Memory rises by less than 200 MB whatever the file; a file the readers refuse names its fault,
// and the row where it can be told.
void TestHostileFiles::largeFilesInBoundedMemory()
{
    QFETCH(QString, name);
    QFETCH(int, fault);
    QFETCH(qint64, row);
    QTemporaryDir dir;
    qint64 rows = 0;
    const QString path = hostileFile(name, dir.path(), &rows);
    QVERIFY2(!path.isEmpty(), "the file could not be made");
    const PeakMemory peak;
    qint64 read = 0;
    QString error;
    const bool ok = readSheetTable(path, "lcsj", [](const QStringList &) { return true; }, counting(&read), &error);
    const qint64 rise = peak.peakRiseMb();
    qInfo("%s: %s, %lld rows, peak +%lld MB (%s)", qPrintable(name), ok ? "read" : "refused", read, rise,
          qPrintable(error));
    QVERIFY2(rise < 200, qPrintable(QString("memory rose by %1 MB").arg(rise)));
    QCOMPARE(int(lastSheetFault().kind), fault);
    QCOMPARE(ok, fault == int(SheetFault::None));
    if (fault != int(SheetFault::None)) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(lastSheetFault().row, row);
    } else {
        QCOMPARE(read, rows);
    }
}

// Texts that begin a formula in a spreadsheet go out behind an apostrophe; LibreOffice reads every
// one as a text, the numbers stay numbers, and the program's own reader gives the texts back exactly.
void TestHostileFiles::formulaTextsStayTexts()
{
    const QStringList texts{"=1+2", "=HYPERLINK(\"http://x\",\"y\")", "+8613800000000", "-5", "@SUM(A1)", "\tTAB",
                            "\r=1+2", "'=already quoted", "''-two", "'", "'plain", "普通文字", "a=b"};
    QList<QList<XlsValue>> rows;
    for (const QString &t : texts)
        rows.append({XlsValue::fromText(t), XlsValue::fromNumber(-5)});
    const QList<XlsColumn> columns{{"名称", XlsColumnType::Text}, {"金额", XlsColumnType::Number}};
    QTemporaryDir dir;
    const QString path = dir.filePath("t.csv");
    qsizetype next = 0;
    QString error;
    QVERIFY2(writeCsvFile(path, columns, [&](QList<XlsValue> &row) {
        if (next == rows.size())
            return RowPull::End;
        row = rows.at(next++);
        return RowPull::Row;
    }, CsvLayout::Utf8, &error), qPrintable(error));
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.contains("\r\n'=1+2,-5\r\n"));
    QVERIFY(bytes.contains("\r\n'-5,-5\r\n"));
    QVERIFY(bytes.contains("\r\n'''-two,-5\r\n"));
    QVERIFY(bytes.contains("\r\n'plain,-5\r\n"));

    QStringList back;
    QVERIFY2(readCsvRows(path, [&](QList<XlsValue> &row) {
        back.append(row.value(0).text);
        return true;
    }, &error), qPrintable(error));
    QCOMPARE(back, QStringList{"名称"} + texts);

    // LibreOffice opens the file as a person would and saves it as a workbook: every name cell is
    // a text (no formula, no number, no link) and every amount a number.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    QVERIFY2(!soffice.isEmpty(), "LibreOffice is missing (tools/install-deps.sh installs it)");
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    convert.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless", "--infilter=CSV:44,34,76,1",
                            "--convert-to", "xlsx", "--outdir", dir.path(), path});
    QVERIFY(convert.waitForFinished(180000));
    QVERIFY2(QFile::exists(dir.filePath("t.xlsx")), convert.readAllStandardError().constData());
    QProcess python;
    python.start("/usr/bin/python3", {"-c", "import openpyxl, sys\n"
                                            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "for name, amount in ws.iter_rows(min_row=2, values_only=False):\n"
                                            "    print(name.data_type, amount.data_type, repr(amount.value))\n",
                                      dir.filePath("t.xlsx")});
    QVERIFY(python.waitForFinished(60000));
    const QStringList kinds = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(kinds.size(), texts.size());
    for (const QString &k : kinds)
        QCOMPARE(k, QString("s n -5"));
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
