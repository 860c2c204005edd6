// The backup page's commands and the older-version migration, on real ledger files.
#include "dataaccess/ledgerfixture.h"
#include "accountsfixture.h"
#include "sessionfixture.h"

#include "common/clock.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/sqltext.h"
#include "dataaccess/sheets/sheetfile.h"
#include "dataaccess/sheets/xlsfile.h"
#include "dataaccess/sheets/xlsxfile.h"
#include "dataaccess/instances.h"
#include "dataaccess/pg/serverstore.h"
#include "exchange/backup.h"
#include "exchange/excelexchange.h"
#include "exchange/migration.h"
#include "support/filebytes.h"
#include "support/scriptedprompter.h"
#include "testpaths.h"
#include "users/administration.h"
#include "users/passworddigest.h"
#include "users/userdirectory.h"

#include <QFile>

class TestExchange : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportAndImport();
    void importKeepsWhatTheLedgerHolds_data();
    void importKeepsWhatTheLedgerHolds();
    void importedRowsEqualTheirRecords_data();
    void importedRowsEqualTheirRecords();
    void everyKindComesBackExactly_data();
    void everyKindComesBackExactly();
    void exportNamesTheRecordItCannotWrite_data();
    void exportNamesTheRecordItCannotWrite();
    void accountsAndTransfersComeBack_data();
    void accountsAndTransfersComeBack();
    void xlsKeepsItsSevenColumns();
    void csvFilesBesideOnlyWithAccounts();
    void badAccountCellsAreRefused_data();
    void badAccountCellsAreRefused();
    void recordsBringTheAccountsTheyName();
    void backupAndRestore();
    void backupAndRestoreCarryAccounts();
    void serverCopyLackingATable_data();
    void serverCopyLackingATable();
    void restoreWithAnOlderPassword();
    void restoreRefusals_data();
    void restoreRefusals();
    void compaction();
    void migration_data();
    void migration();
    void migrationAsksBeforeEmptying();
    void migrationKeepsEarlierCopies();
    void windowsFilesRestoreAndMigrate();

private:
    void addRecords(const QStringList &records);
    QString olderVersionFile(const QString &name, const QString &user, const QString &password, const QStringList &records);
    QStringList ledger();
    QStringList importTwice(const QString &path);
    QString importFile(const QString &path);
    QTemporaryDir *dir = nullptr;
    Session session;
    ScriptedPrompter prompter;
    int logOuts = 0;
    std::function<void()> logOut;
};

void TestExchange::init()
{
    dir = new QTemporaryDir;
    prompter = ScriptedPrompter();
    openFixtureSession(*dir, QDateTime(QDate(2024, 1, 5), QTime(9, 30)), session, prompter);
    prompter = ScriptedPrompter();
    logOuts = 0;
    logOut = [this] {
        ++logOuts;
        logOutSession(session);
    };
}

void TestExchange::cleanup()
{
    closeFixtureSession();
    delete dir;
}

void TestExchange::addRecords(const QStringList &records)
{
    for (const QString &r : records)
        QVERIFY(userConnection.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz) values (" + r + ")"));
}

QStringList TestExchange::ledger()
{
    if (!userConnection.IsOpen()) {
        userConnection.OpenJet(session.currentDbPath, databasePassword);
        userRecordset.SetConnection(userConnection);
    }
    return rowsOf(userRecordset, "select * from lcsj order by rq, xmmc", {"xmlx", "xmmc", "zcje", "srje", "ry", "rq", "bz", "tjrq", "gxrq"});
}

// A file of the older version: tables dlyh and lcsj, with the database password.
QString TestExchange::olderVersionFile(const QString &name, const QString &user, const QString &password,
                                       const QStringList &records)
{
    const QString path = dir->filePath(name);
    DbConnection old;
    if (!createDatabaseFile(path, databasePassword) || !old.OpenJet(path, databasePassword))
        return {};
    old.Execute("create table dlyh (id counter primary key, mc text(50), mm text(50))");
    old.Execute("create table lcsj (id counter primary key, xmlx text(50), xmmc text(50), zcje double, srje double, ry text(50), rq datetime, bz memo)");
    old.Execute("insert into dlyh(mc,mm) values ('" + user + "','" + passwordDigest(password) + "')");
    for (const QString &r : records)
        if (!old.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz) values (" + r + ")"))
            return {};
    return path;
}

void TestExchange::exportAndImport()
{
    addRecords({"'生活','早餐',12.50,0,'张三','2012-11-05','豆浆'", "'工资','月薪',0,8000,'张三','2012-11-10',''"});
    const QString book = dir->filePath("理财数据(2024-01-05).xls");
    prompter.files = {book};
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.messages, QStringList{"导出数据成功！"});
    // Excel 97-2003 is the first kind offered, so the dialog opens on it.
    QCOMPARE(prompter.fileFilters.size(), 1);
    QVERIFY(prompter.fileFilters.first().startsWith("理财数据(*.xls)|*.xls|"));
    // The export adds its sheet to a workbook that exists, so the dialog asks nothing about replacing it.
    QCOMPARE(prompter.fileKinds, QStringList{"add to"});
    prompter.files = {book};
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.messages.last(), QStringLiteral("导出数据失败！"));

    int refreshed = 0;
    const auto refresh = [&] { ++refreshed; };
    prompter = ScriptedPrompter();
    prompter.answers = {true, false};
    importLedger(userConnection, userRecordset, prompter, refresh);
    QVERIFY(prompter.messages.isEmpty() && prompter.fileFilters.isEmpty());
    // The same workbook again adds nothing.
    prompter.answers = {true, true};
    prompter.files = {book};
    importLedger(userConnection, userRecordset, prompter, refresh);
    QCOMPARE(prompter.messages, QStringList{"导入理财数据成功！共 0 个记录"});
    QCOMPARE(refreshed, 1);
    // A row that differs only in its remark is the same record.
    QVERIFY(userConnection.Execute("update lcsj set bz='另一个备注' where xmmc='早餐'"));
    prompter.answers = {true, true};
    prompter.files = {book};
    importLedger(userConnection, userRecordset, prompter, refresh);
    QCOMPARE(prompter.messages.last(), QStringLiteral("导入理财数据成功！共 0 个记录"));
    QVERIFY(userConnection.Execute("delete from lcsj"));
    prompter.answers = {true, true};
    prompter.files = {book};
    importLedger(userConnection, userRecordset, prompter, refresh);
    QCOMPARE(prompter.messages.last(), QStringLiteral("导入理财数据成功！共 2 个记录"));
    QCOMPARE(ledger().size(), 2);
    prompter.answers = {true, true};
    prompter.files = {dir->filePath("none.xls")};
    importLedger(userConnection, userRecordset, prompter, refresh);
    QCOMPARE(prompter.messages.last(), QStringLiteral("导入理财数据失败！"));
    QCOMPARE(refreshed, 3);
}

// A workbook row comes in only as the ledger can hold it: amounts beyond the limit send the whole
// workbook back with a message, texts are measured in UTF-16 units, and NULs in texts are dropped.
void TestExchange::importKeepsWhatTheLedgerHolds_data()
{
    QTest::addColumn<QStringList>("cells"); // type, name, expense, income; "t:" makes an amount a text cell
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("ledger"); // type|name|expense|income
    const QString tooLarge = "导入理财数据失败！表中有超出范围的金额，金额不能大于9999999999999.99。";
    // A text its column cannot take is named by its row: %1 stands for it.
    const QString typeTooLong = "导入理财数据失败！第%1行的项目类型太长，不能超过30个字符！";
    const QString one = "导入理财数据成功！共 1 个记录";
    QString emoji15;
    for (int i = 0; i < 15; ++i)
        emoji15 += QString::fromUcs4(U"\U0001F600");
    const QString nul(QChar(u'\0'));
    QTest::newRow("largest amount") << QStringList{"生活", "早餐", "9999999999999.99", "0"} << one
                                    << QStringList{"生活|早餐|9999999999999.99|0"};
    QTest::newRow("largest negative income") << QStringList{"工资", "退款", "0", "-9999999999999.99"} << one
                                             << QStringList{"工资|退款|0|-9999999999999.99"};
    QTest::newRow("a cent beyond") << QStringList{"生活", "早餐", "10000000000000", "0"} << tooLarge << QStringList{};
    QTest::newRow("1e308") << QStringList{"生活", "早餐", "1e308", "0"} << tooLarge << QStringList{};
    QTest::newRow("1e308 as text") << QStringList{"生活", "早餐", "t:1e308", "0"} << tooLarge << QStringList{};
    QTest::newRow("Currency bound") << QStringList{"生活", "早餐", "922337203685477.58", "0"} << tooLarge << QStringList{};
    QTest::newRow("negative Currency bound") << QStringList{"工资", "退款", "0", "-922337203685477.58"} << tooLarge
                                             << QStringList{};
    QTest::newRow("15 emoji fit a type") << QStringList{emoji15, "早餐", "1", "0"} << one
                                         << QStringList{emoji15 + "|早餐|1|0"};
    QTest::newRow("30 emoji do not") << QStringList{emoji15 + emoji15, "早餐", "1", "0"} << typeTooLong << QStringList{};
    QTest::newRow("NULs are dropped") << QStringList{"生活" + nul + nul, nul + "早" + nul + "餐", "1", "0"} << one
                                      << QStringList{"生活|早餐|1|0"};
    QTest::newRow("a NUL hides no length") << QStringList{"a" + nul + QString(40, u'类'), "早餐", "1", "0"} << typeTooLong
                                           << QStringList{};
}

void TestExchange::importKeepsWhatTheLedgerHolds()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, message);
    QFETCH(QStringList, ledger);
    const QString book = dir->filePath("book.xls");
    QList<XlsColumn> columns;
    for (const char *title : {"项目类型", "项目名称", "支出金额", "收入金额", "人员", "日期", "备注"})
        columns.append({QString::fromUtf8(title), XlsColumnType::Text});
    columns[2].type = columns[3].type = XlsColumnType::Number;
    columns[5].type = XlsColumnType::Date;
    QList<XlsValue> row{XlsValue::fromText(cells[0]), XlsValue::fromText(cells[1])};
    for (const QString &amount : cells.mid(2, 2))
        row.append(amount.startsWith("t:") ? XlsValue::fromText(amount.mid(2)) : XlsValue::fromNumber(amount.toDouble()));
    row << XlsValue::fromText("张三") << XlsValue::fromDate(QDateTime(QDate(2012, 11, 5), QTime(0, 0)))
        << XlsValue::fromText("");
    // A row that comes in beside the refused one goes back with it.
    const QList<XlsValue> ordinary{XlsValue::fromText("生活"), XlsValue::fromText("午餐"), XlsValue::fromNumber(2),
                                   XlsValue::fromNumber(0), XlsValue::fromText("张三"),
                                   XlsValue::fromDate(QDateTime(QDate(2012, 11, 6), QTime(0, 0))), XlsValue::fromText("")};
    QVERIFY(writeXlsSheet(book, "lcsj", columns, {row}));
    prompter.answers = {true, true};
    prompter.files = {book};
    int refreshed = 0;
    importLedger(userConnection, userRecordset, prompter, [&] { ++refreshed; });
    const auto atRow = [&message](int row) { return message.contains("%1") ? message.arg(row) : message; };
    QCOMPARE(prompter.messages, QStringList{atRow(2)});
    QCOMPARE(refreshed, ledger.isEmpty() ? 0 : 1);
    QCOMPARE(rowsOf(userRecordset, "select * from lcsj", {"xmlx", "xmmc", "zcje", "srje"}), ledger);
    if (ledger.isEmpty()) {
        QVERIFY(QFile::remove(book));
        QVERIFY(writeXlsSheet(book, "lcsj", columns, {ordinary, row}));
        prompter.answers = {true, true};
        prompter.files = {book};
        importLedger(userConnection, userRecordset, prompter, [&] { ++refreshed; });
        QCOMPARE(prompter.messages.last(), atRow(3));
        QCOMPARE(rowsOf(userRecordset, "select count(*) as n from lcsj", {"n"}), QStringList{"0"});
    }
}

QStringList TestExchange::importTwice(const QString &path)
{
    for (int i = 0; i < 2; ++i) {
        prompter.answers = {true, true};
        prompter.files = {path};
        importLedger(userConnection, userRecordset, prompter, {});
    }
    return prompter.messages;
}

// A row of a file comes in as the record it equals, so importing the file again adds nothing:
// empty cells are empty texts and zero amounts, days written as text compare as days, and on the
// server as on the files. A row without a day is refused with its row; a row of nothing is none.
// The types, names and persons of the new records join the entry page's lists.
void TestExchange::importedRowsEqualTheirRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows"); // after the title row, cells joined by ","
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("ledger");
    const QStringList once{"导入理财数据成功！共 1 个记录", "导入理财数据成功！共 0 个记录"};
    const QStringList none{"导入理财数据成功！共 0 个记录", "导入理财数据成功！共 0 个记录"};
    QTest::newRow("no person") << "a.csv" << QStringList{"生活,早餐,8.5,0,,2024-01-02,无人员"} << once
                               << QStringList{"生活|早餐|8.5|0||2024-01-02|无人员"};
    QTest::newRow("no income, no remark") << "a.csv" << QStringList{"生活,早餐,8.5,,张三,2024-01-02,"} << once
                                          << QStringList{"生活|早餐|8.5|0|张三|2024-01-02|"};
    QTest::newRow("only an income") << "a.csv" << QStringList{"工资,月薪,,8000,张三,2024-01-02,"} << once
                                    << QStringList{"工资|月薪|0|8000|张三|2024-01-02|"};
    QTest::newRow("a day as text") << "a.csv" << QStringList{"生活,早餐,8.5,0,张三,2024/1/2,豆浆"} << once
                                   << QStringList{"生活|早餐|8.5|0|张三|2024-01-02|豆浆"};
    QTest::newRow("a day as text in a workbook") << "a.xlsx" << QStringList{"生活,早餐,8.5,0,张三,2024-01-02,豆浆"}
                                                 << once << QStringList{"生活|早餐|8.5|0|张三|2024-01-02|豆浆"};
    QTest::newRow("empty texts in a workbook") << "a.xlsx" << QStringList{",早餐,8.5,0,,2024-01-02,"} << once
                                               << QStringList{"|早餐|8.5|0||2024-01-02|"};
    QTest::newRow("a row of nothing") << "a.csv" << QStringList{",,,,,,"} << none << QStringList{};
    const QString dayless = "导入理财数据失败！第%1行没有日期！";
    QTest::newRow("only a remark") << "a.csv" << QStringList{",,,,,,只有备注"}
                                   << QStringList{dayless.arg(2), dayless.arg(2)} << QStringList{};
    QTest::newRow("a dayless row among others")
        << "a.csv" << QStringList{"生活,早餐,8.5,0,张三,2024-01-02,", ",,,,,,", "生活,午餐,12,0,张三,,"}
        << QStringList{dayless.arg(4), dayless.arg(4)} << QStringList{};
}

void TestExchange::importedRowsEqualTheirRecords()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, ledger);
    const QString path = dir->filePath(file);
    const QStringList titles{"项目类型", "项目名称", "支出金额", "收入金额", "人员", "日期", "备注"};
    if (file.endsWith(".csv")) {
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write((titles.join(u',') + "\r\n" + rows.join("\r\n") + "\r\n").toUtf8());
    } else {
        // Every cell a text, as a sheet typed by hand often holds them.
        QList<XlsColumn> columns;
        for (const QString &title : titles)
            columns.append({title, XlsColumnType::Text});
        qsizetype next = 0;
        const RowSource source = [&](QList<XlsValue> &cells) {
            if (next == rows.size())
                return RowPull::End;
            cells.clear();
            for (const QString &text : rows.at(next).split(u','))
                cells.append(text.isEmpty() ? XlsValue() : XlsValue::fromText(text));
            ++next;
            return RowPull::Row;
        };
        QVERIFY(writeSheetTable(path, "lcsj", columns, source, CsvLayout::Utf8));
    }
    const QStringList typesBefore = rowsOf(userRecordset, "select xmlx from xmlxsj order by xmlx", {"xmlx"});
    QCOMPARE(importTwice(path), messages);
    QCOMPARE(rowsOf(userRecordset, "select * from lcsj", {"xmlx", "xmmc", "zcje", "srje", "ry", "rq", "bz"}), ledger);
    QCOMPARE(rowsOf(userRecordset,
                    "select count(*) as n from lcsj where xmlx is null or xmmc is null or ry is null or bz is null "
                    "or zcje is null or srje is null",
                    {"n"}),
             QStringList{"0"});
    // Each new type, name and person once in its list, and no empty item.
    QStringList types = typesBefore;
    const QStringList persons = rowsOf(userRecordset, "select ry from rysj", {"ry"});
    const QStringList listedNames = rowsOf(userRecordset, "select xmmc & '/' & xmlx as n from xmmcsj", {"n"});
    for (const QString &record : ledger) {
        const QStringList cells = record.split(u'|');
        if (!cells[0].isEmpty() && !types.contains(cells[0]))
            types.append(cells[0]);
        if (!cells[0].isEmpty() && !cells[1].isEmpty())
            QCOMPARE(listedNames.count(cells[1] + "/" + cells[0]), 1);
        QVERIFY2(cells[4].isEmpty() || persons.count(cells[4]) == 1, qPrintable(cells[4]));
    }
    types.sort();
    QCOMPARE(rowsOf(userRecordset, "select xmlx from xmlxsj order by xmlx", {"xmlx"}), types);
    QVERIFY(!persons.contains(QString()));
}

// What the program exports in any of its kinds comes back exactly: separators, quotes and line
// breaks inside texts, texts that look like formulas, empty fields, private-use characters.
// The kinds an export writes, by the file and the dialog's filter.
static void exportKinds()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filter");
    QTest::newRow("xls") << "out.xls" << 0;
    QTest::newRow("xlsx") << "out.xlsx" << 1;
    QTest::newRow("csv utf-8") << "out.csv" << 2;
    QTest::newRow("csv gbk") << "out.csv" << 3;
}

void TestExchange::everyKindComesBackExactly_data()
{
    exportKinds();
}

void TestExchange::everyKindComesBackExactly()
{
    QFETCH(QString, file);
    QFETCH(int, filter);
    const QString privateUse = QString(QChar(0xE78D)) + QChar(0xE816) + QChar(0xE864);
    addRecords({"'生活','早餐',12.5,0,'张三','2012-11-05','豆浆;油条\n两个'",
                "'生活','午餐',0.1,0,'','2012-11-05','他说\"好\",然后;走了'",
                "'工资','=1+1',0,8000,'张三','2012-11-10','@sum(a1)'",
                "'" + privateUse + "','-3',1234567.89,0,'李四','2012-12-31',''",
                "'生活','''引号',7,0,'李四','2013-01-01','+86 123'"});
    QVERIFY(userConnection.Execute("update lcsj set jyh='4200001234' where xmmc='午餐'"));
    const QStringList before = ledger();
    const QString path = dir->filePath(file);
    prompter.files = {path};
    prompter.filterChoice = filter;
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.messages, QStringList{"导出数据成功！"});
    QVERIFY(userConnection.Execute("delete from lcsj"));
    prompter.answers = {true, true};
    prompter.files = {path};
    importLedger(userConnection, userRecordset, prompter, {});
    QCOMPARE(prompter.messages.last(), QStringLiteral("导入理财数据成功！共 5 个记录"));
    const auto fields = [](QStringList rows) {
        for (QString &row : rows)
            row = row.section(u'|', 0, 6);
        return rows;
    };
    QCOMPARE(fields(ledger()), fields(before));
    // .xlsx and CSV carry the trade number, and a row whose trade number is held is a record held
    // even when the record has changed since; Excel 97-2003 keeps its columns.
    const bool carried = !file.endsWith(".xls");
    QCOMPARE(rowsOf(userRecordset, "select jyh from lcsj where jyh is not null", {"jyh"}),
             carried ? QStringList{"4200001234"} : QStringList{});
    QVERIFY(userConnection.Execute("update lcsj set zcje=25 where xmmc='午餐'"));
    prompter.answers = {true, true};
    prompter.files = {path};
    importLedger(userConnection, userRecordset, prompter, {});
    QCOMPARE(prompter.messages.last(), carried ? QStringLiteral("导入理财数据成功！共 0 个记录")
                                               : QStringLiteral("导入理财数据成功！共 1 个记录"));
}

// A record whose text no file can take stops the export, and the message names it.
void TestExchange::exportNamesTheRecordItCannotWrite_data()
{
    exportKinds();
}

void TestExchange::exportNamesTheRecordItCannotWrite()
{
    QFETCH(QString, file);
    QFETCH(int, filter);
    addRecords({"'生活','早餐',12.5,0,'张三','2012-11-05','豆浆'",
                "'生活','午餐',20,0,'张三','2012-11-06','" + QString(40000, u'长') + "'"});
    const QString path = dir->filePath(file);
    prompter.files = {path};
    prompter.filterChoice = filter;
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.messages,
             QStringList{"导出数据失败！2012-11-06的记录“生活 午餐”的备注太长，文件中一项文字不能超过32767个字符！"});
    QVERIFY(!QFile::exists(path));
}

QString TestExchange::importFile(const QString &path)
{
    prompter.answers = {true, true};
    prompter.files = {path};
    importLedger(userConnection, userRecordset, prompter, {});
    return prompter.messages.value(prompter.messages.size() - 1);
}

// The accounts, the account of each record and the transfers go out with the records and come
// back into an emptied ledger as they were, to the balances; a second import adds nothing, and
// a transfer is held by its trade number even after its remark changed.
void TestExchange::accountsAndTransfersComeBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("savedAgain"); // the export as another program saved it again
    QTest::newRow("xlsx") << "out.xlsx" << 1 << "";
    QTest::newRow("csv utf-8") << "out.csv" << 2 << "";
    QTest::newRow("csv gbk") << "out.csv" << 3 << "";
    // Shared texts, styles and dates of its own: LibreOffice Calc's .xlsx of this export.
    QTest::newRow("xlsx saved by LibreOffice") << "out.xlsx" << 1 << "accounts-libreoffice.xlsx";
}

void TestExchange::accountsAndTransfersComeBack()
{
    QFETCH(QString, file);
    QFETCH(int, filter);
    QFETCH(QString, savedAgain);
    accountsfixture::addAccountsAndTransfers(userConnection, userRecordset);
    const QDate day(2024, 12, 31);
    const QStringList before = accountsfixture::accountsView(userRecordset, day);
    QVERIFY(before.contains("余额|现金|1090.70") && before.contains("余额|招行信用卡|-356.78"));
    const QString path = dir->filePath(file);
    prompter.files = {path};
    prompter.filterChoice = filter;
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.messages, QStringList{"导出数据成功！"});
    QStringList titles;
    readSheetTable(path, "lcsj", [&](const QStringList &names) { titles = names; return false; }, [](QList<XlsValue> &) { return false; });
    QCOMPARE(titles.mid(7), (QStringList{"交易号", "账户"}));
    if (file.endsWith(".xlsx")) {
        QCOMPARE(xlsxSheetNames(path), (QStringList{"lcsj", "转账", "账户"}));
    } else {
        const QByteArray transfers = fileBytes(dir->filePath("out_转账.csv"));
        const QByteArray accounts = fileBytes(dir->filePath("out_账户.csv"));
        const QByteArray start = filter == 3 ? QByteArray() : QByteArray("\xEF\xBB\xBF");
        QVERIFY(transfers.startsWith(start + (filter == 3 ? toGbk("日期,转出账户,转入账户,金额,备注,交易号,调整") : QByteArray("日期,转出账户,转入账户,金额,备注,交易号,调整"))));
        QVERIFY(accounts.startsWith(start + (filter == 3 ? toGbk("名称,类型,负债,期初余额,期初日期,顺序,已关闭,备注") : QByteArray("名称,类型,负债,期初余额,期初日期,顺序,已关闭,备注"))));
    }
    // No part of the export is left beside the file.
    QCOMPARE(QDir(dir->path()).entryList({".*part*"}, QDir::Files | QDir::Hidden), QStringList());

    QVERIFY(accountsfixture::emptyLedger(userConnection));
    if (!savedAgain.isEmpty())
        QVERIFY(QFile::remove(path) && QFile::copy(QString(KELM_TEST_DATA_DIR) + "/exchange/fixtures/" + savedAgain, path));
    QCOMPARE(importFile(path), "导入理财数据成功！共 6 个记录，6 笔转账，新建 6 个账户");
    QCOMPARE(accountsfixture::accountsView(userRecordset, day), before);
    QVERIFY(userConnection.Execute("update zzsj set bz='改过' where jyh='T20240115001'"));
    QCOMPARE(importFile(path), "导入理财数据成功！共 0 个记录");
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from zzsj", {"n"}), QStringList{"6"});
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from lczh", {"n"}), QStringList{"5"});
    // The accounts the ledger has keep what they are: an account of the file matches by name.
    QVERIFY(userConnection.Execute("update zhsj set qcye=1, zhlx='其他' where zhmc='现金'"));
    QVERIFY(userConnection.Execute("delete from zzsj"));
    QCOMPARE(importFile(path), "导入理财数据成功！共 0 个记录，6 笔转账");
    QCOMPARE(rowsOf(userRecordset, "select zhlx, qcye from zhsj where zhmc='现金'", {"zhlx", "qcye"}), QStringList{"其他|1"});
}

// The Excel 97-2003 workbook keeps the seven columns the Windows program reads, and no sheet more.
void TestExchange::xlsKeepsItsSevenColumns()
{
    accountsfixture::addAccountsAndTransfers(userConnection, userRecordset);
    const QString path = dir->filePath("out.xls");
    prompter.files = {path};
    prompter.filterChoice = 0;
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.messages, QStringList{"导出数据成功！"});
    QCOMPARE(xlsSheetNames(path), QStringList{"lcsj"});
    QStringList titles;
    int rows = 0;
    QVERIFY(readSheetTable(path, "lcsj", [&](const QStringList &names) { titles = names; return true; },
                           [&](QList<XlsValue> &cells) { rows += cells.size() == 7; return true; }));
    QCOMPARE(titles, (QStringList{"项目类型", "项目名称", "支出金额", "收入金额", "人员", "日期", "备注"}));
    QCOMPARE(rows, 6);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xls"});
    // It comes back as records alone.
    QVERIFY(accountsfixture::emptyLedger(userConnection));
    QCOMPARE(importFile(path), "导入理财数据成功！共 6 个记录");
    QCOMPARE(rowsOf(userRecordset, "select (select count(*) from zhsj) + (select count(*) from lczh) as n from yhsj", {"n"}),
             QStringList{"0"});
}

// The CSV files of transfers and accounts are written beside the chosen one only when the ledger
// has any; those of an earlier export go with the file they belong to, after the question.
void TestExchange::csvFilesBesideOnlyWithAccounts()
{
    addRecords({"'生活','早餐',12.50,0,'张三','2012-11-05','豆浆'"});
    const QString path = dir->filePath("a.csv");
    prompter.files = {path};
    prompter.filterChoice = 2;
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.messages, QStringList{"导出数据成功！"});
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
    QVERIFY(writeFileBytes(dir->filePath("a_转账.csv"), "日期,转出账户,转入账户,金额\r\n2012-11-05,甲,乙,1\r\n"));
    prompter.answers = {true};
    prompter.files = {path};
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.questions, QStringList{"a.csv、a_转账.csv 已存在，是否替换？"});
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});

    QVERIFY(accountsfixture::addAccount(userConnection, userRecordset, "现金", "现金", false, 5000, QDate(2012, 1, 1), 0));
    prompter.answers = {true};
    prompter.files = {path};
    exportLedger(userConnection, userRecordset, prompter);
    QCOMPARE(prompter.questions.last(), "a.csv 已存在，是否替换？");
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"a.csv", "a_账户.csv", "a_转账.csv"}));
    QCOMPARE(QString::fromUtf8(fileBytes(dir->filePath("a_账户.csv"))),
             QString("\xEF\xBB\xBF名称,类型,负债,期初余额,期初日期,顺序,已关闭,备注\r\n现金,现金,0,50,2012-01-01,0,0,\"\"\r\n"));
}

// A cell of the accounts or transfers that the ledger cannot take refuses the whole file with its
// row, and nothing of it comes in.
void TestExchange::badAccountCellsAreRefused_data()
{
    QTest::addColumn<QString>("recordAccount"); // the account of the file's one record
    QTest::addColumn<QString>("accounts");      // the rows of a_账户.csv after its titles
    QTest::addColumn<QString>("transfers");     // a_转账.csv whole; empty: no such file
    QTest::addColumn<QString>("message");
    const QString fine = "现金,现金,0,100,2024-01-01,1,0,\r\n银行,储蓄卡,0,0,,2,0,\r\n";
    const QString titles = "日期,转出账户,转入账户,金额,备注,交易号,调整\r\n";
    const QString refused = "导入理财数据失败！";
    QTest::newRow("unknown kind") << "现金" << "现金,钱袋,0,0,,0,0,\r\n" << ""
                                  << refused + "账户表第2行的类型“钱袋”不是账户类型，类型是现金、储蓄卡、信用卡、支付宝、微信、投资、其他之一！";
    QTest::newRow("an opening balance that is no amount") << "现金" << "现金,现金,0,十元,,0,0,\r\n" << ""
                                                          << refused + "账户表第2行的期初余额“十元”不是金额！";
    QTest::newRow("an opening day that is no day") << "现金" << "现金,现金,0,10,明天,0,0,\r\n" << ""
                                                   << refused + "账户表第2行的期初日期“明天”不是日期！";
    QTest::newRow("a debt neither yes nor no") << "现金" << "现金,现金,也许,10,,0,0,\r\n" << ""
                                               << refused + "账户表第2行的负债“也许”不是 1 或 0！";
    QTest::newRow("an order that is no number") << "现金" << "现金,现金,0,10,,第一,0,\r\n" << ""
                                                << refused + "账户表第2行的顺序“第一”不是整数！";
    QTest::newRow("an account without a name") << "现金" << fine + ",储蓄卡,0,0,,0,0,\r\n" << ""
                                                << refused + "账户表第4行没有名称！";
    QTest::newRow("a record's account name too long") << QString(51, u'账') << fine << ""
                                                      << refused + "账户“" + QString(20, u'账') + "…”的名称太长，不能超过50个字符！";
    QTest::newRow("a transfer to an unknown account") << "现金" << fine << titles + "2024-01-03,现金,不存在,100,,,0\r\n"
                                                      << refused + "转账表第2行的转入账户“不存在”不是已有的账户！";
    QTest::newRow("an amount that is no number") << "现金" << fine << titles + "2024-01-03,现金,银行,一百,,,0\r\n"
                                                 << refused + "转账表第2行的金额“一百”不是大于0的金额！";
    QTest::newRow("an amount of nothing") << "现金" << fine << titles + "2024-01-03,现金,银行,0,,,0\r\n"
                                          << refused + "转账表第2行的金额“0”不是大于0的金额！";
    QTest::newRow("a transfer without a day") << "现金" << fine << titles + "2024-01-03,现金,银行,5,,,0\r\n,现金,银行,5,,,0\r\n"
                                              << refused + "转账表第3行没有日期！";
    QTest::newRow("a day that is no day") << "现金" << fine << titles + "昨天,现金,银行,5,,,0\r\n"
                                          << refused + "转账表第2行的日期“昨天”不是日期！";
    QTest::newRow("a transfer of one side") << "现金" << fine << titles + "2024-01-03,现金,,5,,,0\r\n"
                                            << refused + "转账表第2行缺少转出账户或转入账户！";
    QTest::newRow("an adjustment of no side") << "现金" << fine << titles + "2024-01-03,,,5,,,1\r\n"
                                              << refused + "转账表第2行缺少转出账户或转入账户！";
    QTest::newRow("from and to the same") << "现金" << fine << titles + "2024-01-03,现金,现金,5,,,0\r\n"
                                          << refused + "转账表第2行的转出账户和转入账户是同一个账户！";
    QTest::newRow("an adjustment neither yes nor no") << "现金" << fine << titles + "2024-01-03,现金,银行,5,,,2\r\n"
                                                      << refused + "转账表第2行的调整“2”不是 1 或 0！";
    QTest::newRow("a column missing") << "现金" << fine << "日期,转出账户,转入账户\r\n2024-01-03,现金,银行\r\n"
                                      << refused + "转账表缺少“金额”列！";
}

void TestExchange::badAccountCellsAreRefused()
{
    QFETCH(QString, recordAccount);
    QFETCH(QString, accounts);
    QFETCH(QString, transfers);
    QFETCH(QString, message);
    const QString path = dir->filePath("a.csv");
    QVERIFY(writeFileBytes(path, ("项目类型,项目名称,支出金额,收入金额,人员,日期,备注,交易号,账户\r\n生活,早餐,12.5,0,张三,2024-01-02,,,"
                                  + recordAccount + "\r\n").toUtf8()));
    QVERIFY(writeFileBytes(dir->filePath("a_账户.csv"), ("名称,类型,负债,期初余额,期初日期,顺序,已关闭,备注\r\n" + accounts).toUtf8()));
    if (!transfers.isEmpty())
        QVERIFY(writeFileBytes(dir->filePath("a_转账.csv"), transfers.toUtf8()));
    prompter.answers = {true, true};
    prompter.files = {path};
    importLedger(userConnection, userRecordset, prompter, [] { QFAIL("the view is refreshed after a refused import"); });
    QCOMPARE(prompter.messages, QStringList{message});
    QCOMPARE(rowsOf(userRecordset,
                    "select (select count(*) from lcsj) + (select count(*) from zhsj) + (select count(*) from zzsj)"
                    " + (select count(*) from lczh) as n from yhsj",
                    {"n"}),
             QStringList{"0"});
}

// A file whose records name accounts the ledger lacks, with no accounts beside it (a sheet typed
// by hand), makes them of the kind their names suggest; the remarks come in as they were.
void TestExchange::recordsBringTheAccountsTheyName()
{
    QVERIFY(accountsfixture::addAccount(userConnection, userRecordset, "现金", "现金", false, 5000, QDate(2024, 1, 1), 0));
    const QString path = dir->filePath("a.csv");
    QVERIFY(writeFileBytes(path, "项目类型,项目名称,支出金额,收入金额,人员,日期,备注,账户\r\n"
                                 "生活,早餐,8,0,张三,2024-01-02,豆浆,微信零钱\r\n"
                                 "生活,超市,100,0,张三,2024-01-02,,招商银行信用卡\r\n"
                                 "生活,午餐,20,0,张三,2024-01-03,\"账户,不在这里\", 现金 \r\n"
                                 "生活,晚餐,30,0,张三,2024-01-03,,\r\n"));
    QCOMPARE(importFile(path), "导入理财数据成功！共 4 个记录，新建 2 个账户");
    const QStringList view = accountsfixture::accountsView(userRecordset, QDate(2024, 12, 31));
    QCOMPARE(view.filter(QRegularExpression("^(账户|记录|余额)")),
             (QStringList{"账户|微信零钱|微信|0|0.00||0|0|", "账户|现金|现金|0|50.00|2024-01-01|0|0|", "账户|招商银行信用卡|信用卡|1|0.00||0|0|",
                          "记录|2024-01-02|早餐|8.00|0.00|豆浆|微信零钱", "记录|2024-01-02|超市|100.00|0.00||招商银行信用卡",
                          "记录|2024-01-03|午餐|20.00|0.00|账户,不在这里|现金", "记录|2024-01-03|晚餐|30.00|0.00||-",
                          "余额|微信零钱|-8.00", "余额|招商银行信用卡|-100.00", "余额|现金|30.00"}));
    QCOMPARE(importFile(path), "导入理财数据成功！共 0 个记录");
    QCOMPARE(accountsfixture::accountsView(userRecordset, QDate(2024, 12, 31)), view);
}

// A backup holds the accounts, transfers, the records' accounts and the remembered payment
// methods; restored into an emptied ledger it gives them back, to the balances. On the server
// the backup is the database written into a file and the restore the file read back into it.
void TestExchange::backupAndRestoreCarryAccounts()
{
    accountsfixture::addAccountsAndTransfers(userConnection, userRecordset);
    const QDate day(2024, 12, 31);
    const QStringList before = accountsfixture::accountsView(userRecordset, day, true);
    const QString backup = dir->filePath("accounts.lcabak");
    prompter.files = {backup};
    backupLedger(session, prompter);
    QCOMPARE(prompter.messages, QStringList{"备份数据成功！"});
    QVERIFY(accountsfixture::emptyLedger(userConnection));
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    prompter.files = {backup};
    QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::Idle);
    QCOMPARE(prompter.messages, QStringList{"恢复数据成功！\n已退出登录，请重新登录！"});
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(accountsfixture::accountsView(userRecordset, day, true), before);
    // The accounts go on counting after the restored ones.
    const qint64 next = accountsfixture::addAccount(userConnection, userRecordset, "新账户", "其他", false, 0, QDate(), 0);
    QVERIFY(next > 0);
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from zhsj where id>=" + QString::number(next), {"n"}), QStringList{"1"});
}

// A database on the server that lacks a table of the file (made by an earlier version and not
// opened since) refuses the file's rows of it rather than dropping them; a table with no rows
// loses nothing and the copy goes ahead.
void TestExchange::serverCopyLackingATable_data()
{
    QTest::addColumn<bool>("transfers");
    QTest::newRow("the file's transfers") << true;
    QTest::newRow("no transfers") << false;
}

void TestExchange::serverCopyLackingATable()
{
    QFETCH(bool, transfers);
    if (!databaseServer())
        QSKIP("the ledger is a file: this is the copy to a database on the server");
    accountsfixture::addAccountsAndTransfers(userConnection, userRecordset);
    if (!transfers)
        QVERIFY(userConnection.Execute("delete from zzsj"));
    const QString backup = dir->filePath("accounts.lcabak");
    prompter.files = {backup};
    backupLedger(session, prompter);
    QCOMPARE(prompter.messages, QStringList{"备份数据成功！"});
    QVERIFY(userConnection.Execute("drop table zzsj"));
    addRecords({"'生活','夜宵',9,0,'张三','2024-02-01',''"});
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    prompter.files = {backup};
    QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::Idle);
    QCOMPARE(prompter.messages, QStringList{(transfers ? "恢复数据失败！" : "恢复数据成功！") + loggedOutNote});
    if (transfers)
        QVERIFY2(serverStoreError().contains("no table zzsj"), qPrintable(serverStoreError()));
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    // Refused, the ledger is as it was, its record after the backup there; else the backup's.
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from lcsj where xmmc='夜宵'", {"n"}), QStringList{transfers ? "1" : "0"});
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from zhsj", {"n"}), QStringList{"6"});
}

void TestExchange::backupAndRestore()
{
    addRecords({"'生活','早餐',1.00,0,'张三','2012-11-05',''"});
    prompter.files = {QString()};
    backupLedger(session, prompter);
    QVERIFY(prompter.messages.isEmpty());
    const QString backup = dir->filePath("理财数据(2024-01-05).lcabak");
    prompter.files = {backup};
    backupLedger(session, prompter);
    QCOMPARE(prompter.messages, QStringList{"备份数据成功！"});
    // A backup replaces the file chosen, after the dialog's question.
    QCOMPARE(prompter.fileKinds, (QStringList{"save", "save"}));
    QVERIFY(session.loggedIn && userConnection.IsOpen());

    addRecords({"'生活','午餐',2.00,0,'张三','2012-11-06',''"});
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    prompter.files = {backup};
    QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::Idle);
    QCOMPARE(prompter.messages, QStringList{"恢复数据成功！\n已退出登录，请重新登录！"});
    QCOMPARE(logOuts, 1);
    QVERIFY(!QFile::exists(restoreCopyPath()));
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(ledger().size(), 1);
}

void TestExchange::restoreWithAnOlderPassword()
{
    const QString backup = dir->filePath("old.lcabak");
    prompter.files = {backup};
    backupLedger(session, prompter);
    QCOMPARE(changePassword(userConnection, userRecordset, "张三", "secret", "new", "new", prompter), AdminOutcome::Done);
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    prompter.files = {backup};
    QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::AwaitingPassword);
    QCOMPARE(confirmBackupPassword(userConnection, userRecordset, auxConnection, auxRecordset, session, "new", prompter, logOut), RestoreState::AwaitingPassword);
    QCOMPARE(prompter.messages, QStringList{"密码错误，请重新输入！"});
    QCOMPARE(confirmBackupPassword(userConnection, userRecordset, auxConnection, auxRecordset, session, "secret", prompter, logOut), RestoreState::Idle);
    QCOMPARE(prompter.messages.last(), QStringLiteral("恢复数据成功！\n已退出登录，请重新登录！"));
    QCOMPARE(logOuts, 1);
    // The restored ledger takes the current password.
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "new", prompter), LoginOutcome::LoggedIn);
    // A pending restore cancelled leaves no copy behind.
    prompter.answers = {true, true};
    prompter.files = {backup};
    QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::AwaitingPassword);
    QVERIFY(QFile::exists(restoreCopyPath()));
    QCOMPARE(cancelBackupPassword(auxConnection, auxRecordset), RestoreState::Idle);
    QVERIFY(!QFile::exists(restoreCopyPath()));
}

void TestExchange::restoreRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("junk") << "junk" << "连接备份数据库失败！可能数据库不是最新版的！";
    QTest::newRow("another user's backup") << "other" << "该备份数据库用户名与当前用户名不一样，不能恢复！";
    QTest::newRow("a missing file after an earlier restore waited") << "missing" << "连接备份数据库失败！可能数据库不是最新版的！";
    QTest::newRow("another user's Windows ledger") << "windows" << "该备份数据库用户名与当前用户名不一样，不能恢复！";
}

void TestExchange::restoreRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    addRecords({"'生活','早餐',1.00,0,'张三','2012-11-05',''"});
    QString chosen = dir->filePath("chosen.lcabak");
    if (kind == "junk") {
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(9000, 'j'));
    } else if (kind == "other") {
        QCOMPARE(registerUser(directoryConnection, directoryRecordset, userConnection, userRecordset, "李四", "secret", "secret", prompter), AdminOutcome::Done);
        chosen = ledgerPath("李四");
        QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    } else if (kind == "windows") {
        chosen = dir->filePath("alice_lc.dat");
        QVERIFY(QFile::copy(QStringLiteral(KELM_TEST_DATA_DIR "/jet/fixtures/alice_lc.dat"), chosen));
    } else {
        // An earlier restore left its copy waiting for a password.
        const QString backup = dir->filePath("old.lcabak");
        prompter.files = {backup};
        backupLedger(session, prompter);
        QCOMPARE(changePassword(userConnection, userRecordset, "张三", "secret", "new", "new", prompter), AdminOutcome::Done);
        prompter.answers = {true, true};
        prompter.files = {backup};
        QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::AwaitingPassword);
        chosen = dir->filePath("gone.lcabak");
    }
    const QStringList before = ledger();
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    prompter.files = {chosen};
    QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::Idle);
    QCOMPARE(prompter.messages, QStringList{message});
    QVERIFY(session.loggedIn);
    QCOMPARE(ledger(), before);
    // A refused restore keeps no working copy, nor the Windows file its conversion set aside.
    QCOMPARE(QDir(dir->filePath("data")).entryList({"temp*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestExchange::compaction()
{
    prompter.answers = {false};
    compactLedger(userConnection, userRecordset, session, prompter, logOut);
    QCOMPARE(logOuts, 0);
    QVERIFY(session.loggedIn);
    addRecords({"'生活','早餐',1.00,0,'张三','2012-11-05',''", "'生活','午餐',2.00,0,'张三','2012-11-06',''"});
    accountsfixture::addAccountsAndTransfers(userConnection, userRecordset);
    const QStringList before = ledger();
    const QStringList accounts = accountsfixture::accountsView(userRecordset, QDate(2024, 12, 31), true);
    prompter.answers = {true};
    compactLedger(userConnection, userRecordset, session, prompter, logOut);
    QCOMPARE(prompter.messages, QStringList{"压缩数据库成功！\n已退出登录，请重新登录！"});
    QCOMPARE(logOuts, 1);
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(ledger(), before);
    QCOMPARE(accountsfixture::accountsView(userRecordset, QDate(2024, 12, 31), true), accounts);
    // The index of the accounts' names still finds each of them: the compacted copy keeps the
    // ledger's ordering of texts.
    for (const Account &a : listAccounts(userRecordset, true))
        QCOMPARE(rowsOf(userRecordset, "select count(*) as n from zhsj where zhmc=" + quoteText(a.name), {"n"}), QStringList{"1"});
    // A ledger the engine cannot compact: logged out all the same.
    if (databaseServer())
        QSKIP("the rest spoils the ledger file on the disk; on a server the ledger is no file there");
    userConnection.Close();
    QFile f(session.currentDbPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(5000, 'j'));
    f.close();
    prompter.answers = {true};
    compactLedger(userConnection, userRecordset, session, prompter, logOut);
    QCOMPARE(prompter.messages.last(), QStringLiteral("压缩数据库失败！\n已退出登录，请重新登录！"));
    QCOMPARE(logOuts, 2);
}

void TestExchange::migration_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("old");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("ledger"); // empty: the ledger as it was
    const QString today = "2024-01-05";
    QTest::newRow("migrated") << "张三" << "secret"
                              << QStringList{"'生活','早餐',3.5,0,'张三','2005-6-7',null", "'工资','月薪',0,100,'张三','2005-06-08','Tom''s'",
                                             "'生活','零头',-0.00000005,0,'张三','2005-06-09',''"}
                              << QStringList{"恢复旧版数据库成功！"}
                              << QStringList{"生活|早餐|3.5|0|张三|2005-06-07||" + today + "|",
                                             "工资|月薪|0|100|张三|2005-06-08|Tom's|" + today + "|",
                                             "生活|零头|-5e-08|0|张三|2005-06-09||" + today + "|"};
    QTest::newRow("an empty old ledger") << "张三" << "secret" << QStringList{} << QStringList{"恢复旧版数据库成功！"}
                                         << QStringList{"<empty>"};
    QTest::newRow("another user") << "李四" << "secret" << QStringList{}
                                  << QStringList{"旧版数据用户名与当前用户名不一样！请先登录与之同的用户名！"} << QStringList{};
    QTest::newRow("another password") << "张三" << "other" << QStringList{}
                                      << QStringList{"旧版数据库用户密码与当前用户密码不一样！请修改当前用户密码！"} << QStringList{};
    QTest::newRow("a negative income keeps the ledger")
        << "张三" << "secret" << QStringList{"'生活','早餐',3.5,0,'张三','2005-6-7',''", "'工资','退款',0,-5,'张三','2005-6-8',''"}
        << QStringList{"旧数据库中存在负数的收入金额数值，暂时不支持转换！"} << QStringList{};
    // The old sums equal the ledger's, or are zero: a sum check alone would pass these.
    QTest::newRow("a negative expense keeps the ledger")
        << "张三" << "secret" << QStringList{"'生活','早餐',3.5,0,'张三','2005-6-7',''", "'生活','退货',-1,0,'张三','2005-6-8',''"}
        << QStringList{"旧数据库中存在负数的支出金额数值，暂时不支持转换！"} << QStringList{};
    QTest::newRow("a negative expense, old sums zero")
        << "张三" << "secret" << QStringList{"'生活','早餐',1,0,'张三','2005-6-7',''", "'生活','退货',-1,0,'张三','2005-6-8',''"}
        << QStringList{"旧数据库中存在负数的支出金额数值，暂时不支持转换！"} << QStringList{};
    QTest::newRow("a refused insert keeps the ledger")
        << "张三" << "secret" << QStringList{"'生活','早餐',3.5,0,'张三','2005-6-7',''", "'生活','午餐',null,0,'张三','2005-6-8',''"}
        << QStringList{"恢复旧版数据库失败！"} << QStringList{};
}

void TestExchange::migration()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, old);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, ledger);
    addRecords({"'现有','记录',2.50,0,'张三','2023-12-31',''"});
    const QStringList before = this->ledger();
    const QString file = olderVersionFile("张三.lc", user, password, old);
    QVERIFY(!file.isEmpty());
    prompter.answers = {true, true};
    prompter.files = {file};
    int refreshed = 0;
    migrateOlderVersion(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut, [&] { ++refreshed; });
    QCOMPARE(prompter.messages, messages);
    const QStringList now = this->ledger();
    if (ledger.isEmpty())
        QCOMPARE(now, before);
    else
        QCOMPARE(now, ledger == QStringList{"<empty>"} ? QStringList() : ledger);
    QCOMPARE(refreshed, messages.last() == "恢复旧版数据库成功！" ? 1 : 0);
    // Nothing here is a failed verification: the user stays logged in.
    QCOMPARE(logOuts, 0);
    QVERIFY(session.loggedIn);
    // Whatever the outcome, the working copy is gone and the chosen file is untouched.
    QVERIFY(!QFile::exists(migrationCopyPath()));
    QFile chosen(file);
    QVERIFY(chosen.exists());
}

void TestExchange::migrationAsksBeforeEmptying()
{
    // Into an empty ledger: no question at all.
    const QString first = olderVersionFile("first.lc", "张三", "secret", {"'生活','早餐',3.5,0,'张三','2005-6-7',''"});
    prompter.files = {first};
    migrateOlderVersion(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut, {});
    QVERIFY(prompter.questions.isEmpty());
    QCOMPARE(prompter.messages, QStringList{"恢复旧版数据库成功！"});
    QVERIFY(userConnection.Execute("delete from lcsj"));
    prompter = ScriptedPrompter();

    Session nobody;
    migrateOlderVersion(userConnection, userRecordset, auxConnection, auxRecordset, nobody, prompter, logOut, {});
    QCOMPARE(prompter.messages, QStringList{"请先登录！(用户名必须与旧版数据的用户相同，并且密码也要相同！)"});
    addRecords({"'现有','记录',9.00,0,'张三','2023-12-31',''"});
    const QString file = olderVersionFile("张三.lc", "张三", "secret", {"'生活','早餐',3.5,0,'张三','2005-6-7',''"});
    prompter = ScriptedPrompter();
    prompter.answers = {true, false};
    prompter.files = {file};
    migrateOlderVersion(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut, {});
    QCOMPARE(prompter.questions, (QStringList{"恢复旧版数据将会删除清空当前用户现有数据！是否继续？", "是否真的要删除清空当前用户的所有数据？"}));
    QCOMPARE(ledger().size(), 1);
    QVERIFY(fileExists(session.currentDbPath + ".bak"));
}

void TestExchange::migrationKeepsEarlierCopies()
{
    // The ledger a registration of the name set aside, under the first name a safety copy would take.
    if (databaseServer())
        QSKIP("compares the bytes of ledger files; on a server the ledger and its copies are no files");
    const QString kept = session.currentDbPath + ".bak";
    QVERIFY(writeFileBytes(kept, "kept ledger"));
    addRecords({"'现有','记录',2.50,0,'张三','2023-12-31',''"});
    const QByteArray ledgerBefore = fileBytes(session.currentDbPath);
    const QString file = olderVersionFile("张三.lc", "张三", "secret", {"'生活','早餐',3.5,0,'张三','2005-6-7',''"});
    for (const QString &copy : {kept + "1", kept + "2"}) {
        prompter = ScriptedPrompter();
        prompter.answers = {true, true};
        prompter.files = {file};
        const QByteArray current = fileBytes(session.currentDbPath);
        migrateOlderVersion(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut, {});
        QCOMPARE(prompter.messages, QStringList{"恢复旧版数据库成功！"});
        QCOMPARE(fileBytes(copy), current);
    }
    QCOMPARE(fileBytes(kept), QByteArray("kept ledger"));
    QCOMPARE(fileBytes(kept + "1"), ledgerBefore);
}

void TestExchange::windowsFilesRestoreAndMigrate()
{
    // The Windows program's ledger of 张三 (password 123456), a backup of it made before a password
    // change (654321), and an older-version file: each a Jet file, converted as it is opened.
    if (databaseServer())
        QSKIP("puts the Windows program's ledger file in the data folder, where a household on a server keeps none");
    const QString fixtures = QStringLiteral(KELM_TEST_DATA_DIR "/jet/fixtures/");
    userConnection.Close();
    QFile::remove(dir->filePath("data/张三_lc.dat"));
    QVERIFY(QFile::copy(fixtures + "张三_lc.dat", dir->filePath("data/张三_lc.dat")));
    QFile::setPermissions(dir->filePath("data/张三_lc.dat"), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "123456", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(ledger().size(), 12);
    // The person learns once what the kept Windows file is and that it may go.
    QCOMPARE(prompter.messages, QStringList{"已将Windows版的数据文件转换为本程序的格式，原文件保留为data文件夹中的"
                                            "“张三_lc.dat.jet”。本程序不再使用它，确认数据无误后可以删除。"});
    QVERIFY(QFile::exists(dir->filePath("data/张三_lc.dat.jet")));
    prompter = ScriptedPrompter();
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "123456", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(prompter.messages, QStringList());

    const QString backup = dir->filePath("old.lcabak");
    QVERIFY(QFile::copy(fixtures + "张三-older-password.lcabak", backup));
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    prompter.files = {backup};
    QCOMPARE(restoreLedger(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut), RestoreState::AwaitingPassword);
    // The restore dialog lists backups and the ledger files of both programs.
    const QString offered = prompter.fileFilters.value(0);
    const QStringList patterns = offered.mid(offered.indexOf(u'|') + 1).split(u';');
    for (const QString name : {"old.lcabak", "张三_lc.dat"})
        QVERIFY2(QDir::match(patterns, name), qPrintable(offered + u' ' + name));
    QCOMPARE(confirmBackupPassword(userConnection, userRecordset, auxConnection, auxRecordset, session, "654321", prompter, logOut), RestoreState::Idle);
    QCOMPARE(prompter.messages, QStringList{"恢复数据成功！\n已退出登录，请重新登录！"});
    // Nothing of the working copy stays behind, and the Windows backup itself is untouched.
    QCOMPARE(QDir(dir->filePath("data")).entryList({"temp*"}, QDir::Files), QStringList());
    QVERIFY(QFile::exists(backup));
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "123456", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(ledger().size(), 4);

    const QString older = dir->filePath("张三.lc");
    QVERIFY(QFile::copy(fixtures + "张三.lc", older));
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    prompter.files = {older};
    migrateOlderVersion(userConnection, userRecordset, auxConnection, auxRecordset, session, prompter, logOut, {});
    QCOMPARE(prompter.messages, QStringList{"恢复旧版数据库成功！"});
    QCOMPARE(QDir(dir->filePath("data")).entryList({"temp*"}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
