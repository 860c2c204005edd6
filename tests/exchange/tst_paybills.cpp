// Alipay and WeChat Pay bills: reading each kind and generation, the records they become, and
// saving them into a real ledger.
#include "sessionfixture.h"

#include "dataaccess/sqlite/databasefile.h"
#include "dataaccess/instances.h"
#include "dataaccess/sheets/xlsxfile.h"
#include "exchange/paybills.h"
#include "support/filebytes.h"
#include "support/scriptedprompter.h"
#include "testpaths.h"

#include <QFile>
#include <QThread>
#include <QStringEncoder>

namespace {

const QString billDir = QStringLiteral(KELM_TEST_DATA_DIR "/exchange/bills/");

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A row as the tests compare it: "支出 18.00", "收入 50.00", "退款 12.00" or the reason it moves no money.
QString summary(const BillRow &r)
{
    if (!r.noMoney.isEmpty())
        return r.noMoney;
    return (r.refund ? QStringLiteral("退款 ") : r.income ? QStringLiteral("收入 ") : QStringLiteral("支出 "))
        + QString::number(r.amount, 'f', 2);
}

// The WeChat CSV bill as the .xlsx bill lays out the same cells.
QString wechatWorkbook(const QString &dir)
{
    QList<QList<XlsValue>> rows;
    QString error;
    if (!readCsvRows(billDir + "wechat.csv", [&](QList<XlsValue> &row) { rows.append(row); return true; }, &error))
        return {};
    QList<XlsColumn> columns;
    for (const XlsValue &v : rows.takeFirst())
        columns.append({v.text});
    while (columns.size() < 11)
        columns.append({QString()});
    qsizetype next = 0;
    const QString path = dir + "/wechat.xlsx";
    const bool written = writeXlsxFile(path, "Sheet1", columns, [&](QList<XlsValue> &row) {
        if (next == rows.size())
                return RowPull::End;
        row = rows[next++];
        while (row.size() < columns.size())
            row.append(XlsValue());
        return RowPull::Row;
    });
    return written ? path : QString();
}

// Every account of the ledger with its balance today, "name=balance", by name.
QStringList balancesByName()
{
    QHash<qint64, qint64> balances;
    if (!accountBalances(userRecordset, Clock::today(), &balances))
        return {"unreadable"};
    QStringList named;
    for (const Account &a : listAccounts(userRecordset, true))
        named << a.name + "=" + centsAmount(balances.value(a.id));
    named.sort();
    return named;
}

// The accounts the ledger's records name, in the order of the records.
QStringList recordAccounts()
{
    QStringList names;
    userRecordset.OpenEach("select a.zhmc from lcsj as l, lczh as k, zhsj as a where k.lcid=l.id and a.id=k.zhid order by l.id",
                           [&] { names << userRecordset.GetText(0); });
    return names;
}

qint64 countOf(const QString &query)
{
    userRecordset.Open(query);
    return userRecordset.GetInteger(0);
}

QList<BillRecord> recordsOf(const QString &file)
{
    PayBill bill;
    if (!readPayBill(billDir + file, &bill, nullptr))
        return {};
    return proposedRecords(bill, bill.kind == BillKind::WeChat ? "微信支付" : "支付宝", "张三", {});
}

} // namespace

class TestPayBills : public QObject
{
    Q_OBJECT
private slots:
    void init() { dir = new QTemporaryDir; }
    void cleanup()
    {
        closeFixtureSession();
        delete dir;
    }
    void readsEachKind_data();
    void readsEachKind();
    void records_data();
    void records();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void savesOnceAndRemembersChoices();
    void oddTradeNumbersAreKnownAgain();
    void refundsFollowTheirPurchase();
    void twoComputersStoreATradeOnce();
    void twoComputersRememberAMethodOnce();
    void upgradesAnOlderLedger();
    void stoppedImportLeavesNothing();
    void ownAccountMoves_data();
    void ownAccountMoves();
    void methodsProposedAndRemembered();
    void transfersBookedOnce_data();
    void transfersBookedOnce();
    void olderBillImportsAsBefore();

private:
    QTemporaryDir *dir = nullptr;
};

void TestPayBills::readsEachKind_data()
{
    QTest::addColumn<QString>("file"); // a fixture, or how the test makes one
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("rows");
    const QStringList older{"支出 18.00", "交易关闭", "本人账户间转账", "收入 50.00"};
    const QStringList newer{"支出 58.80", "支出 70.00", "退款 12.00", "本人账户间转账", "交易关闭"};
    const QStringList wechat{"收入 200.00", "支出 8.50", "支出 37.00", "退款 37.00", "本人账户间转账", "本人账户间转账"};
    const QStringList refunds{"退款 25.00", "退款 99.00", "支出 199.00", "支出 18.00", "已退还", "支出 50.00"};
    QTest::newRow("older Alipay, GB18030") << "alipay-older.csv" << int(BillKind::AlipayOlder) << older;
    QTest::newRow("newer Alipay, GB18030") << "alipay-newer.csv" << int(BillKind::AlipayNewer) << newer;
    QTest::newRow("newer Alipay, UTF-8") << "utf8:alipay-newer.csv" << int(BillKind::AlipayNewer) << newer;
    QTest::newRow("WeChat CSV, UTF-8 with BOM") << "wechat.csv" << int(BillKind::WeChat) << wechat;
    QTest::newRow("WeChat CSV, GB18030") << "gb18030:wechat.csv" << int(BillKind::WeChat) << wechat;
    QTest::newRow("WeChat xlsx") << "xlsx" << int(BillKind::WeChat) << wechat;
    QTest::newRow("WeChat: a transfer sent back moves no money") << "wechat-refunds.csv" << int(BillKind::WeChat) << refunds;
}

void TestPayBills::readsEachKind()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QStringList, rows);
    QString path = billDir + file;
    if (file == "xlsx") {
        path = wechatWorkbook(dir->path());
        QVERIFY(!path.isEmpty());
    } else if (file.contains(':')) {
        const QString fixture = file.section(':', 1);
        QStringDecoder decoder(fixture.startsWith("alipay") ? "GB18030" : "UTF-8");
        const QString text = QString(decoder.decode(bytesOf(billDir + fixture))).remove(QChar(0xfeff));
        QStringEncoder encoder(file.startsWith("gb") ? "GB18030" : "UTF-8");
        path = dir->path() + "/" + file.section(':', 1);
        writeBytes(path, encoder.encode(text));
    }
    PayBill bill;
    QString error;
    QVERIFY2(readPayBill(path, &bill, &error), qPrintable(error));
    QCOMPARE(int(bill.kind), kind);
    QStringList read;
    for (const BillRow &r : bill.rows)
        read.append(summary(r));
    QCOMPARE(read, rows);
}

void TestPayBills::records_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("record"); // type, name, expense, income, day, remark, imported
    QTest::newRow("newer Alipay: category, counterparty, goods with a comma, trade number")
        << "alipay-newer.csv" << 0
        << QStringList{"餐饮美食", "好味道餐厅", "58.80", "0.00", "2023-05-02", "午餐, 两份 交易号：2023050222001400000011", "1"};
    QTest::newRow("newer Alipay: a refund is income")
        << "alipay-newer.csv" << 2
        << QStringList{"日用百货", "超市发", "0.00", "12.00", "2023-05-04", "退款-洗衣液 交易号：2023050322001400000012_R1", "1"};
    QTest::newRow("newer Alipay: a savings transfer comes in as a transfer")
        << "alipay-newer.csv" << 3
        << QStringList{"投资理财", "余额宝", "1000.00", "0.00", "2023-05-05", "余额宝-转入 交易号：2023050522001400000013", "1"};
    QTest::newRow("older Alipay: a savings transfer without the account it left is listed only")
        << "alipay-older.csv" << 2
        << QStringList{"支付宝", "天弘基金", "500.00", "0.00", "2019-03-20", "余额宝-转入 交易号：2019032022001100000003", "0"};
    QTest::newRow("older Alipay: the default type, the payment day, the note")
        << "alipay-older.csv" << 3
        << QStringList{"支付宝", "李四", "0.00", "50.00", "2019-03-25", "还饭钱 谢谢 交易号：2019032522001100000004", "1"};
    QTest::newRow("WeChat: the remembered choice of a counterparty")
        << "wechat.csv" << 1
        << QStringList{"餐饮", "早点", "8.50", "0.00", "2024-02-10", "包子,豆浆 交易号：4200002024021000002", "1"};
    QTest::newRow("WeChat: a slash is no goods; a channel is no type")
        << "wechat.csv" << 0 << QStringList{"微信支付", "妈妈", "0.00", "200.00", "2024-02-09", "交易号：10000498012024020900001", "1"};
    QTest::newRow("WeChat: a purchase by QR code")
        << "wechat-refunds.csv" << 3 << QStringList{"微信支付", "面馆", "18.00", "0.00", "2024-04-05", "牛肉面 交易号：4200002024040500003", "1"};
    QTest::newRow("WeChat: a refund is booked as its purchase in the bill")
        << "wechat-refunds.csv" << 1 << QStringList{"微信支付", "京东", "0.00", "99.00", "2024-04-12", "退款-耳机 交易号：50300002024041200005", "1"};
    QTest::newRow("WeChat: a refund without its purchase")
        << "wechat-refunds.csv" << 0 << QStringList{"微信支付", "美团", "0.00", "25.00", "2024-04-20", "退款-午餐 交易号：50300002024042000006", "1"};
    QTest::newRow("WeChat: a transfer sent back is listed only")
        << "wechat-refunds.csv" << 4 << QStringList{"微信支付", "李四", "800.00", "0.00", "2024-04-03", "交易号：1000050001202404030002", "0"};
}

void TestPayBills::records()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QStringList, record);
    PayBill bill;
    QVERIFY(readPayBill(billDir + file, &bill, nullptr));
    const CounterpartyChoices choices{{"早餐铺", {"餐饮", "早点"}}};
    const QList<BillRecord> records = proposedRecords(bill, bill.kind == BillKind::WeChat ? "微信支付" : "支付宝", "张三", choices);
    const BillRecord r = records.at(row);
    QCOMPARE(r.person, QString("张三"));
    const QStringList got{r.type, r.name, QString::number(r.expense, 'f', 2), QString::number(r.income, 'f', 2),
                          r.day.toString(Qt::ISODate), r.remark, r.import ? "1" : "0"};
    QCOMPARE(got, record);
}

void TestPayBills::refusesBadFiles_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("bytes"); // written over the source's bytes from this offset on; see below
    QTest::addColumn<int>("keep");         // bytes of the source kept; -1 all
    QTest::addColumn<QString>("message");
    const QString damaged = "账单已损坏或不完整，未导入任何记录！";
    const QString notABill = "所选文件不是支付宝或微信支付的账单！";
    const int wechatSize = int(bytesOf(billDir + "wechat.csv").size());
    const int olderSize = int(bytesOf(billDir + "alipay-older.csv").size());
    QTest::newRow("no bill") << "" << QByteArray("日期,金额\n2024-01-01,3\n") << 0 << notABill;
    QTest::newRow("empty") << "" << QByteArray() << 0 << notABill;
    QTest::newRow("cut inside a row") << "wechat.csv" << QByteArray() << wechatSize - 40 << damaged;
    QTest::newRow("cut after a row: fewer than announced")
        << "wechat.csv" << QByteArray() << int(bytesOf(billDir + "wechat.csv").lastIndexOf("2024-02-15")) << damaged;
    QTest::newRow("older Alipay without its summary")
        << "alipay-older.csv" << QByteArray() << int(bytesOf(billDir + "alipay-older.csv").indexOf("-----\r\n共")) << damaged;
    QTest::newRow("an amount that is no number")
        << "wechat.csv" << QByteArray("2024-02-16 09:00:00,商户消费,店,x,支出,¥abc,零钱,支付成功,1,2,/\n") << wechatSize
        << damaged;
    QTest::newRow("an amount beyond what the ledger keeps")
        << "" << QByteArray("交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n"
                            "2024-02-16 09:00:00,零钱充值,招商银行(1),/,/,¥100000000000000000.00,招商银行(1),充值完成,1,/,/\n")
        << 0 << damaged;
    QTest::newRow("a date that is no date")
        << "alipay-older.csv" << QByteArray() << -1 << damaged; // the rows are shifted below
    Q_UNUSED(olderSize)
}

void TestPayBills::refusesBadFiles()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, bytes);
    QFETCH(int, keep);
    QFETCH(QString, message);
    QByteArray content = source.isEmpty() ? QByteArray() : bytesOf(billDir + source);
    if (keep >= 0)
        content = content.left(keep) + bytes;
    else
        content.replace("2019-03-15 12:01:05", "2019-13-45 12:01:05");
    const QString path = dir->path() + "/bill.csv";
    writeBytes(path, content);
    PayBill bill;
    bill.rows.append(BillRow());
    QString error;
    QVERIFY(!readPayBill(path, &bill, &error));
    QCOMPARE(error, message);
    QCOMPARE(bill.rows.size(), 1); // the bill handed in is left as it was
}

void TestPayBills::savesOnceAndRemembersChoices()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    prompter = ScriptedPrompter();
    const auto ledgerCount = [] {
        userRecordset.Open("select count(*) from lcsj");
        return userRecordset.GetText(0).toLongLong();
    };
    PayBill wechat;
    QVERIFY(readPayBill(billDir + "wechat.csv", &wechat, nullptr));
    QVERIFY(rememberedChoices(userRecordset).isEmpty());
    CounterpartyChoices choices{{"早餐铺", {"餐饮", "早点"}}};
    qint64 added = -1, transfers = -1;
    const QList<BillRecord> records = proposedRecords(wechat, "微信支付", "张三", choices);
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + "wechat.csv", records, choices,
                            proposedAccounts(records, userRecordset), prompter, &added, &transfers));
    QCOMPARE(added, 4);
    QCOMPARE(transfers, 2); // the withdrawal and the card repayment, between own accounts
    QCOMPARE(ledgerCount(), 4);
    QCOMPARE(prompter.messages, QStringList{"导入账单成功！共 4 个记录，2 笔转账"});
    userRecordset.Open("select xmlx,xmmc,zcje,ry,rq from lcsj where xmmc='早点'");
    QCOMPARE(userRecordset.RecordCount(), 1);
    QCOMPARE(userRecordset.GetText(0), QString("餐饮"));
    QCOMPARE(userRecordset.GetNumber(2), 8.5);
    QCOMPARE(userRecordset.GetText(3), QString("张三"));
    userRecordset.Open("select count(*) from xmmcsj where xmmc='早点' and xmlx='餐饮'");
    QCOMPARE(userRecordset.GetText(0), QString("1")); // the entry page offers the new name
    userRecordset.Open("select count(*) from rysj where ry='张三'");
    QCOMPARE(userRecordset.GetText(0), QString("1")); // and the person

    // The next bill arrives sorted as chosen.
    const CounterpartyChoices remembered = rememberedChoices(userRecordset);
    QCOMPARE(remembered.value("早餐铺").type, QString("餐饮"));
    QCOMPARE(remembered.value("早餐铺").name, QString("早点"));

    // The same bill again adds nothing, even after a record was re-sorted in the ledger; another
    // bill comes in beside it.
    QVERIFY(userConnection.Execute("update lcsj set xmlx='水果' where xmmc='水果店'"));
    prompter = ScriptedPrompter();
    QList<BillRecord> again = proposedRecords(wechat, "微信支付", "张三", remembered);
    // The window shows the rows the ledger holds as such, and offers none of them for import.
    QCOMPARE(markHeldRecords(userRecordset, &again), 6);
    QStringList held;
    for (const BillRecord &r : again) {
        QVERIFY(!r.import);
        if (r.held)
            held << r.name;
    }
    QCOMPARE(held, QStringList({"妈妈", "早点", "水果店", "水果店", "招商银行(1234)", "招商银行"}));
    again.first().import = true; // chosen again by hand: still not written twice
    again.last().import = true;
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + "wechat.csv", again, {}, proposedAccounts(again, userRecordset),
                            prompter, &added, &transfers));
    QCOMPARE(added, 0);
    QCOMPARE(transfers, 0);
    QCOMPARE(prompter.messages, QStringList{"导入账单成功！共 0 个记录"});
    PayBill alipay;
    QVERIFY(readPayBill(billDir + "alipay-newer.csv", &alipay, nullptr));
    const QList<BillRecord> alipayRecords = proposedRecords(alipay, "支付宝", "张三", remembered);
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + "alipay-newer.csv", alipayRecords, remembered,
                            proposedAccounts(alipayRecords, userRecordset), prompter, &added, &transfers));
    QCOMPARE(added, 3);
    QCOMPARE(transfers, 1);
    QCOMPARE(ledgerCount(), 7);
}

// A trade number holding a blank, and goods that hold the trade label themselves, are still known
// on the next import: the same bill adds nothing twice.
void TestPayBills::oddTradeNumbersAreKnownAgain()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    QByteArray bytes = fileBytes(billDir + "wechat.csv");
    QVERIFY(bytes.contains("10000498012024020900001"));
    QVERIFY(bytes.contains("包子,豆浆"));
    bytes.replace("10000498012024020900001", "10000498 012024020900001").replace("包子,豆浆", "交易号：另一个 号");
    const QString path = dir->filePath("odd.csv");
    writeBytes(path, bytes);
    PayBill bill;
    QVERIFY(readPayBill(path, &bill, nullptr));
    qint64 added = -1;
    QList<BillRecord> records = proposedRecords(bill, "微信支付", "张三", {});
    for (BillRecord &r : records)
        r.import = true;
    qint64 transfers = -1;
    QVERIFY(saveBillRecords(userConnection, userRecordset, path, records, {}, proposedAccounts(records, userRecordset), prompter, &added,
                            &transfers));
    QVERIFY(added > 0 && transfers > 0);
    QList<BillRecord> again = proposedRecords(bill, "微信支付", "张三", {});
    QCOMPARE(markHeldRecords(userRecordset, &again), again.size());
    for (BillRecord &r : again)
        r.import = true;
    QVERIFY(saveBillRecords(userConnection, userRecordset, path, again, {}, proposedAccounts(again, userRecordset), prompter, &added,
                            &transfers));
    QCOMPARE(added, 0);
    QCOMPARE(transfers, 0);
}

// A refund is booked as the purchase it gives money back for: in the bill, the purchase its number
// names, or the latest one from the same counterparty of at least its amount before it; else the
// ledger's. A choice the person made for the counterparty comes first.
void TestPayBills::refundsFollowTheirPurchase()
{
    const auto sorted = [](const QList<BillRecord> &records, int row) { return records[row].type + "/" + records[row].name; };
    PayBill alipay;
    QVERIFY(readPayBill(billDir + "alipay-newer.csv", &alipay, nullptr));
    alipay.rows[2].category = "退款"; // the category of the refund, not of what was bought
    QVERIFY(alipay.rows[2].refund);
    QCOMPARE(sorted(proposedRecords(alipay, "支付宝", "张三", {}), 2), QString("日用百货/超市发"));
    alipay.rows[2].counterparty = "超市发总店"; // its number still names the purchase
    QCOMPARE(sorted(proposedRecords(alipay, "支付宝", "张三", {}), 2), QString("日用百货/超市发"));
    alipay.rows[2].counterparty = "超市发";
    alipay.rows[2].tradeNumber = "2023050422001400000099";
    alipay.rows[1].amount = 10; // a purchase smaller than the refund is not the one refunded
    QCOMPARE(sorted(proposedRecords(alipay, "支付宝", "张三", {}), 2), QString("退款/超市发"));

    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 5, 2), QTime(9, 0)), session, prompter);
    for (const char *values : {"'餐饮','美团',30,0,'张三','2024-04-15'", "'零食','美团',20,0,'张三','2024-04-18'",
                                  "'外卖','美团',40,0,'张三','2024-04-25'", "'杂项','美团优选',50,0,'张三','2024-04-19'"})
        QVERIFY(userConnection.Execute(QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq) values (%1)").arg(values)));
    PayBill wechat;
    QVERIFY(readPayBill(billDir + "wechat-refunds.csv", &wechat, nullptr));
    QCOMPARE(sorted(proposedRecords(wechat, "微信支付", "张三", {}, &userRecordset), 0), QString("餐饮/美团"));
    QCOMPARE(sorted(proposedRecords(wechat, "微信支付", "张三", {}), 0), QString("微信支付/美团"));
    QCOMPARE(sorted(proposedRecords(wechat, "微信支付", "张三", {{"美团", {"外卖", "午饭"}}}, &userRecordset), 0),
             QString("外卖/午饭"));
}

// Two computers import the same bill at the same moment: the one that saves second finds the
// first one's trades and accounts, written but not yet committed, and stores none of them again,
// without failing.
void TestPayBills::twoComputersStoreATradeOnce()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    PayBill bill;
    QVERIFY(readPayBill(billDir + "wechat.csv", &bill, nullptr));
    const QList<BillRecord> records = proposedRecords(bill, "微信支付", "张三", {});
    DbConnection other;
    DbRecordset otherRows;
    QVERIFY(other.OpenJet(session.currentDbPath, databasePassword));
    otherRows.SetConnection(other);
    const BillAccounts accounts = proposedAccounts(records, otherRows);

    QVERIFY(userConnection.BeginTrans() != 0);
    QVERIFY(userConnection.Execute("insert into zhsj(zhmc,zhlx,fz,qcye,px,gb) values ('微信零钱','微信',0,0,0,0)"));
    QVERIFY(userConnection.Execute("insert into zffssj(zffs,zhid) select '零钱',id from zhsj where zhmc='微信零钱'"));
    for (const BillRecord &r : records)
        if (r.import && !r.transfer)
            QVERIFY(userConnection.Execute(QStringLiteral("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,jyh) values ('%1','%2',%3,%4,'张三','%5','%6')")
                                               .arg(r.type, r.name)
                                               .arg(r.expense)
                                               .arg(r.income)
                                               .arg(r.day.toString(Qt::ISODate), r.tradeNumber)));
    bool saved = false;
    qint64 added = -1, transfers = -1;
    ScriptedPrompter otherPrompter;
    QThread *second = QThread::create([&] {
        saved = saveBillRecords(other, otherRows, billDir + "wechat.csv", records, {}, accounts, otherPrompter, &added, &transfers);
    });
    second->start();
    QThread::msleep(400);
    QVERIFY(userConnection.CommitTrans());
    QVERIFY(second->wait(30000));
    delete second;
    QVERIFY2(saved, qPrintable(otherPrompter.messages.join(' ')));
    QCOMPARE(added, 0);
    QCOMPARE(transfers, 2);
    userRecordset.Open("select count(*) from lcsj");
    QCOMPARE(userRecordset.GetText(0), QString("4"));
    userRecordset.Open("select count(*) from zhsj where zhmc='微信零钱'");
    QCOMPARE(userRecordset.GetText(0), QString("1"));
    QCOMPARE(rememberedMethods(userRecordset).size(), 3); // 零钱, and the two cards, each once
    otherRows.Close();
    other.Close();
}

// Two computers remember the account of the same payment method at the same moment: the one that
// saves second writes the line over once the first commits, and does not fail.
void TestPayBills::twoComputersRememberAMethodOnce()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    Account change;
    change.name = "微信零钱";
    change.kind = "微信";
    QVERIFY(saveAccount(userConnection, userRecordset, &change, prompter));
    const QList<BillRecord> records = recordsOf("wechat.csv");
    DbConnection other;
    DbRecordset otherRows;
    QVERIFY(other.OpenJet(session.currentDbPath, databasePassword));
    otherRows.SetConnection(other);
    const BillAccounts accounts = proposedAccounts(records, otherRows);

    QVERIFY(userConnection.BeginTrans() != 0);
    QVERIFY(userConnection.Execute("insert into zffssj(zffs,zhid) values ('零钱'," + QString::number(change.id) + ")"));
    bool saved = false;
    ScriptedPrompter otherPrompter;
    QThread *second = QThread::create([&] {
        saved = saveBillRecords(other, otherRows, billDir + "wechat.csv", records, {}, accounts, otherPrompter);
    });
    second->start();
    QThread::msleep(400);
    QVERIFY(userConnection.CommitTrans());
    QVERIFY(second->wait(30000));
    delete second;
    QVERIFY2(saved, qPrintable(otherPrompter.messages.join(' ')));
    QCOMPARE(countOf("select count(*) from zffssj where zffs='零钱'"), 1);
    QCOMPARE(rememberedMethods(userRecordset).value("零钱"), change.id);
    otherRows.Close();
    other.Close();
}

// A ledger of the version before the trade number column: the first login adds it, and the
// records of bills imported then count as held, their numbers read from the remarks.
void TestPayBills::upgradesAnOlderLedger()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    QVERIFY(userConnection.Execute("drop index lcsj_jyh"));
    QVERIFY(userConnection.Execute("alter table lcsj drop column jyh"));
    const QStringList remarks{"交易号：10000498012024020900001 已核对", // written on after the number
                              "包子 交易号：见小票 交易号：4200 0020 2402 1000 002", // goods with the label, a number with blanks
                              "苹果 交易号：4200002024021100003",
                              "苹果 交易号：4200002024021100003", // imported twice by an earlier version
                              "午饭"};
    for (const QString &remark : remarks)
        QVERIFY(userConnection.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,bz) values ('生活','记录',1,0,'张三','2024-02-20','"
                                       + remark + "')"));
    const auto numbers = [] {
        QStringList held;
        userRecordset.OpenEach("select jyh from lcsj order by id", [&] { held << userRecordset.GetText(0); });
        return held;
    };
    const QStringList expected{"10000498012024020900001", "4200002024021000002", "4200002024021100003", "", ""};
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(numbers(), expected);
    // A number goes in once.
    QVERIFY(!userConnection.Execute("insert into lcsj(xmlx,xmmc,zcje,srje,ry,rq,jyh) values ('生活','又一条',1,0,'张三','2024-02-21','4200002024021100003')"));
    // Records that came in without their number (a copy of an older ledger put in) get it at the next login.
    QVERIFY(userConnection.Execute("update lcsj set jyh=null"));
    QCOMPARE(logIn(userConnection, userRecordset, session, "张三", "secret", prompter), LoginOutcome::LoggedIn);
    QCOMPARE(numbers(), expected);

    PayBill bill;
    QVERIFY(readPayBill(billDir + "wechat.csv", &bill, nullptr));
    QList<BillRecord> records = proposedRecords(bill, "微信支付", "张三", {});
    QCOMPARE(markHeldRecords(userRecordset, &records), 3);
    for (BillRecord &r : records)
        r.import = true;
    qint64 added = -1, transfers = -1;
    prompter = ScriptedPrompter();
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + "wechat.csv", records, {}, proposedAccounts(records, userRecordset),
                            prompter, &added, &transfers));
    QCOMPARE(added, 1); // the refund
    QCOMPARE(transfers, 2);
}

namespace {

struct StoppingPrompter : ScriptedPrompter
{
    bool stepProgress(qint64) override { return false; }
};

} // namespace

// A bill import stopped part-way leaves the ledger and its lookup lists as they were, and says so.
void TestPayBills::stoppedImportLeavesNothing()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), session, prompter);
    QByteArray bytes = "\xef\xbb\xbf共300笔记录\n交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n";
    for (int i = 0; i < 300; ++i)
        bytes += QStringLiteral("2024-02-10 08:15:00,商户消费,店%1,货,支出,¥1.00,零钱,支付成功,42%1,/,/\n").arg(i).toUtf8();
    const QString path = dir->filePath("long.csv");
    writeBytes(path, bytes);
    PayBill bill;
    QVERIFY(readPayBill(path, &bill, nullptr));
    const auto counts = [] {
        QStringList n;
        for (const char *table : {"lcsj", "xmlxsj", "xmmcsj", "rysj", "zdxzsj", "zhsj", "lczh", "zffssj"}) {
            userRecordset.Open(QStringLiteral("select count(*) from %1").arg(table));
            n << userRecordset.GetText(0);
        }
        return n;
    };
    const QStringList before = counts();
    StoppingPrompter stopper;
    const QList<BillRecord> records = proposedRecords(bill, "微信支付", "张三", {});
    QVERIFY(!saveBillRecords(userConnection, userRecordset, path, records, {{"店1", {"餐饮", "早点"}}},
                             proposedAccounts(records, userRecordset), stopper));
    QCOMPARE(stopper.messages, QStringList{"已取消导入，没有导入任何记录！"});
    QCOMPARE(counts(), before);
}

// Where each trade's money is booked, as the accounts its methods propose: a record names the
// account of its payment method; a move between own accounts is a transfer between the two
// accounts its category, goods, counterparty and method tell; one whose side the bill does not
// tell is listed only, with the reason.
void TestPayBills::ownAccountMoves_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("booked"); // "from → to", the account of a record, or why it is no transfer
    QTest::addColumn<QString>("edited"); // the account the window's account column changes for the row
    const QString wechat = "wechat-accounts.csv", alipay = "alipay-accounts.csv";
    QTest::newRow("WeChat: a top-up from the card") << wechat << 0 << "招商银行 9876 → 微信零钱" << "招商银行 9876";
    QTest::newRow("WeChat: paid from the change") << wechat << 1 << "微信零钱" << "微信零钱";
    QTest::newRow("WeChat: paid by credit card") << wechat << 3 << "招商银行信用卡 1234" << "招商银行信用卡 1234";
    QTest::newRow("WeChat: into the savings fund, from what the type names") << wechat << 4 << "微信零钱 → 零钱通" << "微信零钱";
    QTest::newRow("WeChat: out of the savings fund to a card") << wechat << 5 << "零钱通 → 招商银行 9876" << "零钱通";
    QTest::newRow("WeChat: a withdrawal to the card the counterparty names") << wechat << 6 << "微信零钱 → 招商银行 9876" << "微信零钱";
    QTest::newRow("WeChat: a card repayment, the card with its digits") << wechat << 7 << "微信零钱 → 招商银行信用卡 1234" << "微信零钱";
    QTest::newRow("WeChat: a red packet went into the change") << wechat << 8 << "微信零钱" << "微信零钱";
    QTest::newRow("WeChat: a fund bought with no method") << wechat << 9 << "看不出转出账户" << "";
    QTest::newRow("WeChat: paid from change and red packet") << wechat << 10 << "微信零钱" << "微信零钱";
    QTest::newRow("WeChat: a card repayment without digits") << "wechat.csv" << 5 << "微信零钱 → 招商银行信用卡" << "微信零钱";
    QTest::newRow("Alipay: a top-up into the balance") << alipay << 0 << "招商银行 9876 → 支付宝余额" << "招商银行 9876";
    QTest::newRow("Alipay: paid by 花呗") << alipay << 1 << "花呗" << "花呗";
    QTest::newRow("Alipay: into 余额宝 from the balance") << alipay << 2 << "支付宝余额 → 余额宝" << "支付宝余额";
    QTest::newRow("Alipay: out of 余额宝 to the balance") << alipay << 3 << "余额宝 → 支付宝余额" << "余额宝";
    QTest::newRow("Alipay: 花呗 repaid") << alipay << 4 << "余额宝 → 花呗" << "余额宝";
    QTest::newRow("Alipay: a card repayment, the digits in the goods") << alipay << 5 << "支付宝余额 → 招商银行信用卡 1234" << "支付宝余额";
    QTest::newRow("Alipay: a withdrawal, the card is the method") << alipay << 6 << "支付宝余额 → 招商银行 9876" << "招商银行 9876";
    QTest::newRow("Alipay: money received") << alipay << 7 << "支付宝余额" << "支付宝余额";
    QTest::newRow("older Alipay: no methods") << "alipay-older.csv" << 0 << "" << "";
    QTest::newRow("older Alipay: a savings move") << "alipay-older.csv" << 2 << "账单无付款方式" << "";
}

void TestPayBills::ownAccountMoves()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QString, booked);
    QFETCH(QString, edited);
    const QList<BillRecord> records = recordsOf(file);
    QVERIFY(row < records.size());
    const BillRecord &r = records[row];
    const auto account = [](const QString &method) { return proposedAccount(method).name; };
    QString got = r.transfer ? account(r.from) + " → " + account(r.to) : r.unknownSide.isEmpty() ? account(r.method) : r.unknownSide;
    QCOMPARE(got, booked);
    QCOMPARE(account(r.method), edited);
    // A transfer is offered for import; a move whose side is unknown is listed only.
    QVERIFY(r.transfer ? r.import : r.unknownSide.isEmpty() || !r.import);
}

// A method goes to the account the person chose for it before, else to the one it proposes: a
// ledger's account of that name, or a new one. The person's changes apply to every row of the
// method; a new account is made only when a saved row names it; the choices are remembered.
void TestPayBills::methodsProposedAndRemembered()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 4, 2), QTime(9, 0)), session, prompter);
    qint64 ids[3] = {};
    const char *existing[3][2] = {{"工资卡", "储蓄卡"}, {"微信零钱", "微信"}, {"旧零钱通", "微信"}};
    for (int i = 0; i < 3; ++i) {
        Account a;
        a.name = existing[i][0];
        a.kind = existing[i][1];
        a.closed = i == 2;
        QVERIFY(saveAccount(userConnection, userRecordset, &a, prompter));
        ids[i] = a.id;
    }
    QVERIFY(rememberMethods(userConnection, {{"招商银行(9876)", ids[0]}, {"零钱通", ids[2]}}));

    const QList<BillRecord> records = recordsOf("wechat-accounts.csv");
    BillAccounts accounts = proposedAccounts(records, userRecordset);
    const QHash<QString, QString> expected{{"招商银行(9876)", "工资卡"},             // remembered
                                           {"零钱", "微信零钱"},                     // the ledger's, by name
                                           {"零钱&红包", "微信零钱"},
                                           {"零钱通", "零钱通"},                     // remembered, but closed since
                                           {"招商银行信用卡(1234)", "招商银行信用卡 1234"}};
    QCOMPARE(accounts.byMethod, expected);
    QStringList offeredNew;
    for (const Account &a : accounts.accounts)
        if (a.id == 0)
            offeredNew << a.name + "|" + a.kind + "|" + QString::number(a.debt);
    QCOMPARE(offeredNew, QStringList({"招商银行信用卡 1234|信用卡|1", "零钱通|微信|0"})); // as the bill meets them

    accounts.choose("零钱通", "");       // the savings fund is kept out of the ledger
    accounts.choose("零钱&红包", "工资卡");
    qint64 added = -1, transfers = -1;
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + "wechat-accounts.csv", records, {}, accounts, prompter, &added,
                            &transfers));
    QCOMPARE(prompter.messages.last(), QString("导入账单成功！共 5 个记录，3 笔转账")); // none into or out of the fund
    QCOMPARE(recordAccounts(), QStringList({"微信零钱", "工资卡", "招商银行信用卡 1234", "微信零钱", "工资卡"}));
    QCOMPARE(countOf("select count(*) from zhsj where zhmc='零钱通'"), 0);
    QCOMPARE(countOf("select count(*) from zhsj where zhmc='招商银行信用卡 1234' and zhlx='信用卡' and fz=1"), 1);

    const QHash<QString, qint64> remembered = rememberedMethods(userRecordset);
    QCOMPARE(remembered.value("招商银行(9876)"), ids[0]);
    QCOMPARE(remembered.value("零钱"), ids[1]);
    QCOMPARE(remembered.value("零钱&红包"), ids[0]);
    QVERIFY(remembered.contains("零钱通"));
    QCOMPARE(remembered.value("零钱通"), 0); // kept out by choice
    QVERIFY(remembered.value("招商银行信用卡(1234)") > 0);
    // The next bill finds the choices, the fund kept out of the ledger included.
    const BillAccounts next = proposedAccounts(records, userRecordset);
    QCOMPARE(next.accountOf("零钱&红包"), QString("工资卡"));
    QCOMPARE(next.accountOf("零钱通"), QString());
    QVERIFY(next.named("招商银行信用卡 1234")->id > 0);
}

// A bill's records and transfers land in the accounts with the balances right; the same bill
// again, every held row chosen again by hand, adds nothing, transfers included.
void TestPayBills::transfersBookedOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("balances");
    QTest::newRow("WeChat") << "wechat-accounts.csv" << "导入账单成功！共 5 个记录，5 笔转账"
                            << QStringList{"招商银行 9876=-438.00", "招商银行信用卡 1234=0.00", "微信零钱=-66.00", "零钱通=150.00"};
    QTest::newRow("Alipay") << "alipay-accounts.csv" << "导入账单成功！共 2 个记录，6 笔转账"
                            << QStringList{"余额宝=301.00", "招商银行信用卡 1234=1000.00", "招商银行 9876=-1800.00",
                                           "支付宝余额=450.00", "花呗=0.00"};
}

void TestPayBills::transfersBookedOnce()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QStringList, balances);
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2024, 4, 2), QTime(9, 0)), session, prompter);
    prompter = ScriptedPrompter();
    const QList<BillRecord> records = recordsOf(file);
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + file, records, {}, proposedAccounts(records, userRecordset), prompter));
    QCOMPARE(prompter.messages, QStringList{message});
    QStringList sorted = balances;
    sorted.sort();
    QCOMPARE(balancesByName(), sorted);
    // Transfers move money between accounts: what the household owns changed by the records alone.
    QHash<qint64, qint64> all;
    QVERIFY(accountBalances(userRecordset, Clock::today(), &all));
    userRecordset.Open("select sum(srje)-sum(zcje) from lcsj");
    QCOMPARE(centsAmount(netWorth(all)), centsAmount(qRound64(userRecordset.GetNumber(0) * 100)));
    const qint64 transfers = countOf("select count(*) from zzsj where jyh is not null and zczh is not null and zrzh is not null");

    QList<BillRecord> again = records;
    QCOMPARE(markHeldRecords(userRecordset, &again), std::count_if(records.begin(), records.end(), [](const BillRecord &r) { return r.import; }));
    for (BillRecord &r : again)
        r.import = r.import || r.held;
    prompter = ScriptedPrompter();
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + file, again, {}, proposedAccounts(again, userRecordset), prompter));
    QCOMPARE(prompter.messages, QStringList{"导入账单成功！共 0 个记录"});
    QCOMPARE(countOf("select count(*) from zzsj"), transfers);
    QCOMPARE(balancesByName(), sorted);
}

// The older Alipay bill writes no payment method: its records name no account, no account is
// made, and a move between own accounts chosen by hand comes in as a record, as it always did.
void TestPayBills::olderBillImportsAsBefore()
{
    Session session;
    ScriptedPrompter prompter;
    openFixtureSession(*dir, QDateTime(QDate(2019, 4, 2), QTime(9, 0)), session, prompter);
    prompter = ScriptedPrompter();
    QList<BillRecord> records = recordsOf("alipay-older.csv");
    const BillAccounts accounts = proposedAccounts(records, userRecordset);
    QVERIFY(accounts.byMethod.isEmpty());
    QVERIFY(!records[2].import && !records[2].transfer);
    records[2].import = true;
    QVERIFY(saveBillRecords(userConnection, userRecordset, billDir + "alipay-older.csv", records, {}, accounts, prompter));
    QCOMPARE(prompter.messages, QStringList{"导入账单成功！共 3 个记录"});
    for (const char *table : {"zhsj", "lczh", "zzsj", "zffssj"})
        QCOMPARE(countOf(QStringLiteral("select count(*) from ") + table), 0);
}

QTEST_GUILESS_MAIN(TestPayBills)
#include "tst_paybills.moc"
