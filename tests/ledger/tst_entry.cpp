// Entering, modifying and deleting records and lookup values on a real ledger file.
#include "dataaccess/ledgerfixture.h"

#include "accounts/accounts.h"
#include "common/clock.h"
#include "dataaccess/instances.h"
#include "dataaccess/pg/serverstore.h"
#include "ledger/entry.h"
#include "ledger/lookups.h"
#include "support/scriptedprompter.h"

class TestEntry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entryCheck_data();
    void entryCheck();
    void amountKey_data();
    void amountKey();
    void savingPendingRows();
    void failingInsertSavesNothing();
    void newLookupValues();
    void modifyingKeepsAddedAt();
    void lookupsAndDefaults();
    void deletingTypesAndNames();
    void deletingARecord();
    void twoComputersOnOneRecord();
    void lookupsAddedOnTwoComputers();
    void recordsKeepTheirAccounts();
    void twoComputersOnARecordsAccount();

private:
    // Two accounts, 现金 and 招商银行, by name.
    QHash<QString, qint64> twoAccounts();
    QStringList accountLines() { return rowsOf(userRecordset, "select * from lczh order by lcid", {"lcid", "zhid"}); }
    LedgerFolder *folder = nullptr;
    ScriptedPrompter prompter;
};

void TestEntry::init()
{
    Clock::setFixed(QDateTime(QDate(2012, 12, 15), QTime(20, 30, 5)));
    folder = new LedgerFolder;
    QVERIFY(folder->openLedger("张三", userConnection, userRecordset));
    prompter = ScriptedPrompter();
}

void TestEntry::cleanup()
{
    userRecordset.Close();
    userConnection.Close();
    delete folder;
    Clock::useSystemTime();
}

void TestEntry::entryCheck_data()
{
    QTest::addColumn<QStringList>("form"); // type, name, person, amount, kind
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("outcome"); // "expense|income|became" or the message
    QTest::newRow("expense") << QStringList{"生活", "早餐", "张三", "12.5", "支出金额："} << QList<bool>{} << "12.50|0.00|0";
    QTest::newRow("negative expense made positive") << QStringList{"生活", "早餐", "张三", "-3", "支出金额："} << QList<bool>{}
                                                    << "3.00|0.00|0";
    QTest::newRow("income") << QStringList{"工资", "月薪", "张三", "５０００", "收入金额："} << QList<bool>{} << "0.00|5000.00|0";
    QTest::newRow("negative income becomes an expense") << QStringList{"工资", "退款", "张三", "-20", "收入金额："}
                                                        << QList<bool>{} << "20.00|0.00|1";
    QTest::newRow("zero, confirmed") << QStringList{"生活", "早餐", "张三", "0", "支出金额："} << QList<bool>{true} << "0.00|0.00|0";
    QTest::newRow("letters count as zero, refused") << QStringList{"生活", "早餐", "张三", "abc", "支出金额："} << QList<bool>{false}
                                                    << "";
    QTest::newRow("no type") << QStringList{"", "早餐", "张三", "1", "支出金额："} << QList<bool>{} << "请输入项目类型！";
    QTest::newRow("no name") << QStringList{"生活", "", "张三", "1", "支出金额："} << QList<bool>{} << "请输入项目名称！";
    QTest::newRow("no person") << QStringList{"生活", "早餐", "", "1", "支出金额："} << QList<bool>{} << "请输入人员名称！";
    // Texts longer than the record's columns are refused whole, never cut.
    QTest::newRow("type of 30") << QStringList{QString(30, u'类'), "早餐", "张三", "1", "支出金额："} << QList<bool>{}
                                << "1.00|0.00|0";
    QTest::newRow("type of 31") << QStringList{QString(31, u'类'), "早餐", "张三", "1", "支出金额："} << QList<bool>{}
                                << "项目类型太长，不能超过30个字符！";
    QTest::newRow("name of 50") << QStringList{"生活", QString(50, u'名'), "张三", "1", "支出金额："} << QList<bool>{}
                                << "1.00|0.00|0";
    QTest::newRow("name of 51") << QStringList{"生活", QString(51, u'名'), "张三", "1", "支出金额："} << QList<bool>{}
                                << "项目名称太长，不能超过50个字符！";
    QTest::newRow("person of 20") << QStringList{"生活", "早餐", QString(20, u'人'), "1", "支出金额："} << QList<bool>{}
                                  << "1.00|0.00|0";
    QTest::newRow("person of 21") << QStringList{"生活", "早餐", QString(21, u'人'), "1", "支出金额："} << QList<bool>{}
                                  << "人员名称太长，不能超过20个字符！";
    // A remark is kept to what a cell of an exchanged sheet holds (sixth field: the remark).
    QTest::newRow("remark of 32767") << QStringList{"生活", "早餐", "张三", "1", "支出金额：", QString(32767, u'备')}
                                     << QList<bool>{} << "1.00|0.00|0";
    QTest::newRow("remark of 32768") << QStringList{"生活", "早餐", "张三", "1", "支出金额：", QString(32768, u'备')}
                                     << QList<bool>{} << "备注太长，不能超过32767个字符！";
    QTest::newRow("long type before a zero amount") << QStringList{QString(31, 'a'), "早餐", "张三", "0", "支出金额："}
                                                    << QList<bool>{} << "项目类型太长，不能超过30个字符！";
    QTest::newRow("long type before a missing name") << QStringList{QString(31, 'a'), "", "张三", "1", "支出金额："}
                                                     << QList<bool>{} << "项目类型太长，不能超过30个字符！";
    QTest::newRow("no kind") << QStringList{"生活", "早餐", "张三", "1", ""} << QList<bool>{} << "请先选择收支类型！";
    QTest::newRow("rounding half away from zero") << QStringList{"生活", "早餐", "张三", "2.675", "支出金额："} << QList<bool>{}
                                                  << "2.68|0.00|0";
    // Only amounts a ledger column holds to the cent are kept; larger ones are refused, never
    // stored as something else (a number too large for a double reads as 0).
    const QString tooLarge = "收支金额超出范围，金额不能大于9999999999999.99！";
    QTest::newRow("largest amount") << QStringList{"生活", "早餐", "张三", "9999999999999.99", "支出金额："} << QList<bool>{}
                                    << "9999999999999.99|0.00|0";
    QTest::newRow("largest negative income") << QStringList{"工资", "退款", "张三", "-9999999999999.99", "收入金额："}
                                             << QList<bool>{} << "9999999999999.99|0.00|1";
    QTest::newRow("a cent more") << QStringList{"生活", "早餐", "张三", "10000000000000.00", "支出金额："} << QList<bool>{}
                                 << tooLarge;
    QTest::newRow("1e308") << QStringList{"生活", "早餐", "张三", "1e308", "支出金额："} << QList<bool>{} << tooLarge;
    QTest::newRow("too large for a double") << QStringList{"生活", "早餐", "张三", "1e999", "收入金额："} << QList<bool>{}
                                            << tooLarge;
    QTest::newRow("Currency bound") << QStringList{"生活", "早餐", "张三", "922337203685477.58", "支出金额："} << QList<bool>{}
                                    << tooLarge;
    QTest::newRow("negative Currency bound") << QStringList{"生活", "早餐", "张三", "-922337203685477.58", "收入金额："}
                                             << QList<bool>{} << tooLarge;
}

void TestEntry::entryCheck()
{
    QFETCH(QStringList, form);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, outcome);
    prompter.answers = answers;
    const EntryForm entry{form[0], form[1], form[2], form.value(5), QDate(2012, 12, 1), form[3], form[4]};
    CheckedEntry checked;
    const bool accepted = checkEntry(entry, prompter, &checked);
    if (outcome.contains(u'|')) {
        QVERIFY(accepted);
        QCOMPARE(QStringList({checked.expense, checked.income, checked.becameExpense ? "1" : "0"}).join(u'|'), outcome);
        QVERIFY(prompter.messages.isEmpty());
    } else {
        QVERIFY(!accepted);
        QCOMPARE(prompter.messages, outcome.isEmpty() ? QStringList() : QStringList{outcome});
    }
    QCOMPARE(prompter.questions.size(), answers.size());
}

void TestEntry::amountKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("point over the whole amount selected") << "0.00" << 0 << 4 << 4 << "." << true;
    QTest::newRow("second point") << "12.5" << 0 << 0 << 4 << "." << false;
    QTest::newRow("point in an amount without one") << "125" << 0 << 0 << 2 << "." << true;
    QTest::newRow("point over a selection that keeps the point") << "12.50" << 3 << 2 << 5 << "." << false;
    QTest::newRow("point over a selection holding the point") << "12.50" << 2 << 2 << 4 << "." << true;
    QTest::newRow("minus over the whole amount") << "0.00" << 0 << 4 << 4 << "-" << false;
    QTest::newRow("minus in an empty box") << "" << 0 << 0 << 0 << "-" << false;
    QTest::newRow("digit after a point") << "1.2" << 0 << 0 << 3 << "3" << true;
    QTest::newRow("letter") << "1.2" << 0 << 0 << 3 << "x" << true;
}

void TestEntry::amountKey()
{
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(amountKeyAccepted(text, selectionStart, selectionLength, cursor, typed), accepted);
}

void TestEntry::savingPendingRows()
{
    QVERIFY(!saveNewRecords(userConnection, {}, prompter));
    QCOMPARE(prompter.messages, QStringList{"请先添加记录！"});
    const QList<PendingRow> rows = {{"生活", "早餐", "12.50", "0.00", "张三", "2012-12-01", "Tom's treat"},
                                    {"工资", "月薪", "0.00", "5000.00", "李四", "2012-12-02", ""}};
    QVERIFY(saveNewRecords(userConnection, rows, prompter));
    QCOMPARE(rowsOf(userRecordset, "select * from lcsj order by id", {"xmlx", "xmmc", "zcje", "srje", "ry", "rq", "bz", "tjrq", "gxrq"}),
             (QStringList{"生活|早餐|12.5|0|张三|2012-12-01|Tom's treat|2012-12-15 20:30:05|2012-12-15 20:30:05",
                          "工资|月薪|0|5000|李四|2012-12-02||2012-12-15 20:30:05|2012-12-15 20:30:05"}));
}

void TestEntry::failingInsertSavesNothing()
{
    const QList<PendingRow> rows = {{"生活", "早餐", "1.00", "0.00", "张三", "2012-12-01", ""},
                                    {"生活", "午餐", "2.00", "0.00", QString(21, u'人'), "2012-12-01", ""}};
    QVERIFY(!saveNewRecords(userConnection, rows, prompter));
    QCOMPARE(prompter.messages, QStringList{"保存记录失败!"});
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from lcsj", {"n"}), QStringList{"0"});
    // The connection is ready for the next save.
    QVERIFY(saveNewRecords(userConnection, rows.mid(0, 1), prompter));
}

void TestEntry::newLookupValues()
{
    LookupLists lists{{"生活"}, {"早餐"}, {"张三"}};
    // A new type while adding: its name list starts empty, so a name known elsewhere is stored
    // under the new type.
    EntryForm form{"交通", "早餐", "李四", "", QDate(2012, 12, 1), "2", expenseKind};
    QVERIFY(addLookupValues(userConnection, form, lists, true, prompter));
    QCOMPARE(lists.types, (QStringList{"生活", "交通"}));
    QCOMPARE(lists.names, (QStringList{"早餐"}));
    QCOMPARE(lists.persons, (QStringList{"张三", "李四"}));
    QCOMPARE(rowsOf(userRecordset, "select * from xmmcsj", {"xmmc", "xmlx"}), QStringList{"早餐|交通"});
    // While modifying the list keeps its names, so a name still listed is not stored again.
    form.type = "医疗";
    QVERIFY(addLookupValues(userConnection, form, lists, false, prompter));
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from xmmcsj", {"n"}), QStringList{"1"});
    // A type too long for its column.
    form.type = QString(51, u'类');
    QVERIFY(!addLookupValues(userConnection, form, lists, true, prompter));
    QCOMPARE(prompter.messages, QStringList{"保存项目类型失败！"});
}

void TestEntry::modifyingKeepsAddedAt()
{
    QVERIFY(saveNewRecords(userConnection, {{"工资", "月薪", "0.00", "5000.00", "张三", "2012-12-01", "备注"}}, prompter));
    RecordForm record;
    QVERIFY(!loadRecord(userConnection, userRecordset, 99, &record));
    QVERIFY(loadRecord(userConnection, userRecordset, 1, &record));
    QVERIFY(record.income);
    QCOMPARE(record.amount, QStringLiteral("5000.00"));
    QCOMPARE(record.day, QDate(2012, 12, 1));
    Clock::setFixed(QDateTime(QDate(2012, 12, 16), QTime(7, 0)));
    const EntryForm form{record.type, record.name, record.person, record.remark, record.day, record.amount, incomeKind};
    CheckedEntry checked;
    QVERIFY(checkEntry(form, prompter, &checked));
    RecordForm theirs;
    QCOMPARE(saveModifiedRecord(userConnection, userRecordset, 1, record, form, checked, prompter, &theirs), ModifyOutcome::Saved);
    QCOMPARE(prompter.questions, QStringList());
    QCOMPARE(rowsOf(userRecordset, "select * from lcsj", {"srje", "rq", "bz", "tjrq", "gxrq"}),
             QStringList{"5000|2012-12-01|备注|2012-12-15 20:30:05|2012-12-16 07:00:00"});
}

void TestEntry::lookupsAndDefaults()
{
    QStringList types, names, persons;
    QString typeBox, nameBox, personBox;
    loadItemTypes(userRecordset, types, typeBox);
    loadItemNames(userRecordset, typeBox, names, nameBox);
    loadPersons(userRecordset, "张三", persons, personBox);
    QCOMPARE(QStringList({typeBox, nameBox, personBox}), (QStringList{"生活", "早餐", "张三"}));
    QVERIFY(types.isEmpty() && names.isEmpty() && persons.isEmpty());
    for (const char *s : {"insert into xmlxsj(xmlx) values ('交通')", "insert into xmlxsj(xmlx) values ('餐饮')",
                          "insert into xmmcsj(xmmc,xmlx) values ('地铁','交通')", "insert into xmmcsj(xmmc,xmlx) values ('公交','交通')",
                          "insert into xmmcsj(xmmc,xmlx) values ('Taxi','交通')", "insert into rysj(ry) values ('李四')",
                          "insert into rysj(ry) values ('bob')", "insert into rysj(ry) values ('Alice')"})
        QVERIFY(userConnection.Execute(QString::fromUtf8(s)));
    loadItemTypes(userRecordset, types, typeBox);
    loadItemNames(userRecordset, typeBox, names, nameBox);
    loadPersons(userRecordset, "张三", persons, personBox);
    QCOMPARE(types, (QStringList{"餐饮", "交通"}));
    QCOMPARE(typeBox, QStringLiteral("餐饮"));
    QCOMPARE(nameBox, QStringLiteral("早餐"));
    loadItemNames(userRecordset, "交通", names, nameBox);
    QCOMPARE(names, (QStringList{"Taxi", "地铁", "公交"}));
    QCOMPARE(persons, (QStringList{"Alice", "bob", "李四"}));
    QCOMPARE(personBox, QStringLiteral("Alice"));
}

void TestEntry::deletingTypesAndNames()
{
    for (const char *s : {"insert into xmlxsj(xmlx) values ('交通')", "insert into xmlxsj(xmlx) values ('生活')",
                          "insert into xmmcsj(xmmc,xmlx) values ('地铁','交通')", "insert into xmmcsj(xmmc,xmlx) values ('早餐','生活')",
                          "insert into xmmcsj(xmmc,xmlx) values ('早餐','交通')"})
        QVERIFY(userConnection.Execute(QString::fromUtf8(s)));
    QStringList types{"交通", "生活"}, names{"早餐", "地铁"};
    QString typeBox = "交通", nameBox = "早餐";
    prompter.answers = {false};
    QVERIFY(!deleteItemName(userConnection, "早餐", names, nameBox, prompter));
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from xmmcsj", {"n"}), QStringList{"3"});
    prompter.answers = {true};
    QVERIFY(deleteItemName(userConnection, "早餐", names, nameBox, prompter));
    QCOMPARE(rowsOf(userRecordset, "select xmmc from xmmcsj", {"xmmc"}), QStringList{"地铁"});
    QCOMPARE(names, QStringList{"地铁"});
    QCOMPARE(nameBox, QStringLiteral("地铁"));
    prompter.answers = {true};
    QVERIFY(deleteItemType(userConnection, userRecordset, "交通", types, typeBox, names, nameBox, prompter));
    QCOMPARE(prompter.questions.last(), QStringLiteral("删除项目类型后，与之相关的项目名称也会一起删除！是否继续？"));
    QCOMPARE(types, QStringList{"生活"});
    QCOMPARE(typeBox, QStringLiteral("生活"));
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from xmmcsj", {"n"}), QStringList{"0"});
    QCOMPARE(nameBox, QStringLiteral("早餐"));
}

void TestEntry::deletingARecord()
{
    QVERIFY(saveNewRecords(userConnection, {{"生活", "早餐", "1.00", "0.00", "张三", "2012-12-01", ""}}, prompter));
    prompter.answers = {false};
    QVERIFY(!deleteRecord(userConnection, 1, prompter, {}));
    prompter.answers = {true};
    bool removed = false;
    QVERIFY(deleteRecord(userConnection, 1, prompter, [&] { removed = true; }));
    QVERIFY(removed);
    QCOMPARE(prompter.messages, QStringList{"删除记录成功！"});
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from lcsj", {"n"}), QStringList{"0"});
}

void TestEntry::twoComputersOnOneRecord()
{
    // A second connection to the same ledger stands for the other computer.
    DbConnection otherConnection;
    DbRecordset otherRecordset;
    QVERIFY(otherConnection.OpenJet(userConnection.filePath(), databasePassword) && otherRecordset.SetConnection(otherConnection));
    QVERIFY(saveNewRecords(userConnection, {{"工资", "月薪", "0.00", "5000.00", "张三", "2012-12-01", ""}}, prompter));
    const auto load = [](DbConnection &c, DbRecordset &r) {
        RecordForm record;
        loadRecord(c, r, 1, &record);
        return record;
    };
    const auto edit = [](const RecordForm &record, const QString &amount, const QString &remark) {
        return EntryForm{record.type, record.name, record.person, remark, record.day, amount, incomeKind};
    };
    const auto save = [&](DbConnection &c, DbRecordset &r, const RecordForm &loaded, const EntryForm &form, RecordForm *theirs) {
        CheckedEntry checked;
        return checkEntry(form, prompter, &checked) ? saveModifiedRecord(c, r, 1, loaded, form, checked, prompter, theirs)
                                                    : ModifyOutcome::Failed;
    };
    const auto stored = [&] { return rowsOf(userRecordset, "select * from lcsj order by id", {"id", "srje", "bz"}); };

    // Both read the record; the other saves a new amount first. Saving a new remark here asks,
    // naming what the other changed; "no" takes theirs and writes nothing.
    RecordForm mine = load(userConnection, userRecordset);
    RecordForm other = load(otherConnection, otherRecordset);
    RecordForm theirs;
    QCOMPARE(save(otherConnection, otherRecordset, other, edit(other, "6000", ""), &theirs), ModifyOutcome::Saved);
    prompter.answers = {false};
    QCOMPARE(save(userConnection, userRecordset, mine, edit(mine, mine.amount, "年终"), &theirs), ModifyOutcome::TookTheirs);
    QCOMPARE(prompter.questions.size(), 1);
    QVERIFY2(prompter.questions[0].contains(QStringLiteral("金额：5000.00 → 6000.00")), qPrintable(prompter.questions[0]));
    QVERIFY(!prompter.questions[0].contains(QStringLiteral("备注")));
    QCOMPARE(theirs.amount, QStringLiteral("6000.00"));
    QCOMPARE(stored(), QStringList{"1|6000|"});
    // Edited again from what the other saved, it saves without a question.
    QCOMPARE(save(userConnection, userRecordset, theirs, edit(theirs, theirs.amount, "年终"), &theirs), ModifyOutcome::Saved);
    QCOMPARE(stored(), QStringList{"1|6000|年终"});

    // "Yes" keeps this computer's change over the other's.
    prompter = ScriptedPrompter();
    mine = load(userConnection, userRecordset);
    other = load(otherConnection, otherRecordset);
    QCOMPARE(save(otherConnection, otherRecordset, other, edit(other, "7000", "年终"), &theirs), ModifyOutcome::Saved);
    prompter.answers = {true};
    QCOMPARE(save(userConnection, userRecordset, mine, edit(mine, "6500", "年终奖"), &theirs), ModifyOutcome::Saved);
    QCOMPARE(prompter.questions.size(), 1);
    QCOMPARE(stored(), QStringList{"1|6500|年终奖"});

    // Deleted on the other computer: the change is let go, or saved as a new record.
    prompter = ScriptedPrompter();
    mine = load(userConnection, userRecordset);
    prompter.answers = {true};
    QVERIFY(deleteRecord(otherConnection, 1, prompter, {}));
    prompter.answers = {false, true};
    QCOMPARE(save(userConnection, userRecordset, mine, edit(mine, "1", ""), &theirs), ModifyOutcome::Dropped);
    QCOMPARE(stored(), QStringList());
    QCOMPARE(save(userConnection, userRecordset, mine, edit(mine, "2", "补记"), &theirs), ModifyOutcome::Saved);
    QCOMPARE(rowsOf(userRecordset, "select * from lcsj", {"srje", "bz"}), QStringList{"2|补记"});
    QVERIFY(prompter.questions[1].startsWith(QStringLiteral("这条记录已经在另一台电脑上删除了！")));

    // Deleting what the other computer deleted already says so, and still takes it off the list.
    prompter = ScriptedPrompter();
    prompter.answers = {true};
    bool removed = false;
    QVERIFY(!deleteRecord(userConnection, 1, prompter, [&] { removed = true; }));
    QVERIFY(removed);
    QCOMPARE(prompter.messages, QStringList{"这条记录已经在另一台电脑上删除了！"});
    otherRecordset.Close();
    otherConnection.Close();
}

void TestEntry::lookupsAddedOnTwoComputers()
{
    DbConnection otherConnection;
    QVERIFY(otherConnection.OpenJet(userConnection.filePath(), databasePassword));
    // Both lists were read empty; each computer adds the same type, name and person.
    LookupLists mine, other;
    const EntryForm form{"交通", "地铁", "李四", "", QDate(2012, 12, 1), "3", expenseKind};
    QVERIFY(addLookupValues(userConnection, form, mine, true, prompter));
    QVERIFY(addLookupValues(otherConnection, form, other, true, prompter));
    QCOMPARE(other.types, QStringList{"交通"});
    for (const char *table : {"xmlxsj", "xmmcsj", "rysj"})
        QCOMPARE(rowsOf(userRecordset, QStringLiteral("select count(*) as n from ") + table, {"n"}), QStringList{"1"});
    // On the server the database itself refuses a second copy, whoever writes it.
    QCOMPARE(otherConnection.Execute("insert into xmlxsj(xmlx) values ('交通')"), !databaseServer().has_value());
    QCOMPARE(prompter.messages, QStringList());
    otherConnection.Close();
}

QHash<QString, qint64> TestEntry::twoAccounts()
{
    QHash<QString, qint64> ids;
    for (const char *name : {"现金", "招商银行"}) {
        Account a;
        a.name = QString::fromUtf8(name);
        if (saveAccount(userConnection, userRecordset, &a, prompter))
            ids.insert(a.name, a.id);
    }
    return ids;
}

void TestEntry::recordsKeepTheirAccounts()
{
    const QHash<QString, qint64> ids = twoAccounts();
    const qint64 cash = ids.value("现金"), card = ids.value("招商银行");
    QVERIFY(cash && card);
    const auto line = [](qint64 record, qint64 account) { return QString::number(record) + '|' + QString::number(account); };

    // A batch whose last row fails leaves neither records nor account lines behind.
    QVERIFY(!saveNewRecords(userConnection,
                            {{"生活", "早餐", "1.00", "0.00", "张三", "2012-12-01", "", cash},
                             {"生活", "午餐", "2.00", "0.00", QString(21, u'人'), "2012-12-01", "", card}},
                            prompter));
    QCOMPARE(rowsOf(userRecordset, "select count(*) as n from lcsj", {"n"}), QStringList{"0"});
    QCOMPARE(accountLines(), QStringList());
    QCOMPARE(prompter.messages, QStringList{"保存记录失败!"});
    prompter = ScriptedPrompter();

    // Rows with and without an account, saved together.
    QVERIFY(saveNewRecords(userConnection,
                           {{"生活", "早餐", "12.50", "0.00", "张三", "2012-12-01", "", cash},
                            {"生活", "午餐", "20.00", "0.00", "张三", "2012-12-01", ""},
                            {"工资", "月薪", "0.00", "5000.00", "张三", "2012-12-02", "", card}},
                           prompter));
    userRecordset.Open("select id from lcsj order by id");
    QList<qint64> records;
    for (qint64 i = 0, n = userRecordset.RecordCount(); i < n; ++i, userRecordset.MoveNext())
        records.append(userRecordset.GetInteger(0));
    QCOMPARE(records.size(), 3);
    QCOMPARE(accountLines(), (QStringList{line(records[0], cash), line(records[2], card)}));

    // Modified: to another account, out of its account, into one.
    const auto modify = [&](qint64 id, qint64 account) {
        RecordForm loaded;
        if (!loadRecord(userConnection, userRecordset, id, &loaded))
            return false;
        const EntryForm form{loaded.type, loaded.name, loaded.person, loaded.remark, loaded.day, loaded.amount,
                             loaded.income ? incomeKind : expenseKind, account};
        CheckedEntry checked;
        RecordForm theirs;
        return checkEntry(form, prompter, &checked)
            && saveModifiedRecord(userConnection, userRecordset, id, loaded, form, checked, prompter, &theirs) == ModifyOutcome::Saved;
    };
    RecordForm loaded;
    QVERIFY(loadRecord(userConnection, userRecordset, records[1], &loaded));
    QCOMPARE(loaded.account, 0);
    QVERIFY(loadRecord(userConnection, userRecordset, records[2], &loaded));
    QCOMPARE(loaded.account, card);
    QVERIFY(modify(records[0], card));
    QVERIFY(modify(records[2], 0));
    QVERIFY(modify(records[1], cash));
    QCOMPARE(accountLines(), (QStringList{line(records[0], card), line(records[1], cash)}));
    QVERIFY(loadRecord(userConnection, userRecordset, records[1], &loaded));
    QCOMPARE(loaded.account, cash);
    QCOMPARE(prompter.messages, QStringList());
    QCOMPARE(prompter.questions, QStringList());
}

void TestEntry::twoComputersOnARecordsAccount()
{
    const QHash<QString, qint64> ids = twoAccounts();
    const qint64 cash = ids.value("现金"), card = ids.value("招商银行");
    DbConnection otherConnection;
    DbRecordset otherRecordset;
    QVERIFY(otherConnection.OpenJet(userConnection.filePath(), databasePassword) && otherRecordset.SetConnection(otherConnection));
    QVERIFY(saveNewRecords(userConnection, {{"生活", "早餐", "12.50", "0.00", "张三", "2012-12-01", "", cash}}, prompter));
    const auto save = [&](DbConnection &c, DbRecordset &r, const RecordForm &loaded, const QString &remark, qint64 account,
                          RecordForm *theirs) {
        const EntryForm form{loaded.type, loaded.name, loaded.person, remark, loaded.day, loaded.amount, expenseKind, account};
        CheckedEntry checked;
        return checkEntry(form, prompter, &checked) ? saveModifiedRecord(c, r, 1, loaded, form, checked, prompter, theirs)
                                                    : ModifyOutcome::Failed;
    };
    RecordForm mine, other, theirs;
    QVERIFY(loadRecord(userConnection, userRecordset, 1, &mine));
    QVERIFY(loadRecord(otherConnection, otherRecordset, 1, &other));
    // The other computer moves the record to the card, nothing else: the question names that
    // change, and taking theirs shows their account.
    QCOMPARE(save(otherConnection, otherRecordset, other, other.remark, card, &theirs), ModifyOutcome::Saved);
    prompter.answers = {false};
    QCOMPARE(save(userConnection, userRecordset, mine, "早饭", cash, &theirs), ModifyOutcome::TookTheirs);
    QCOMPARE(prompter.questions.size(), 1);
    QVERIFY2(prompter.questions[0].contains(QStringLiteral("账户：现金 → 招商银行")), qPrintable(prompter.questions[0]));
    QCOMPARE(theirs.account, card);
    QCOMPARE(accountLines(), QStringList{"1|" + QString::number(card)});

    // Deleted there meanwhile, the change saved as a new record keeps this computer's account.
    prompter = ScriptedPrompter();
    prompter.answers = {true, true};
    QVERIFY(deleteRecord(otherConnection, 1, prompter, {}));
    QCOMPARE(save(userConnection, userRecordset, theirs, "补记", cash, &theirs), ModifyOutcome::Saved);
    userRecordset.Open("select id from lcsj");
    QCOMPARE(accountLines(), QStringList{QString::number(userRecordset.GetInteger(0)) + '|' + QString::number(cash)});
    otherRecordset.Close();
    otherConnection.Close();
}

QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
