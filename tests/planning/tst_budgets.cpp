// A month's spending against its budgets, checked against the summary view of the same month,
// and the warning lines a save crosses.
#include "dataaccess/ledgerfixture.h"

#include "common/numbers.h"
#include "dataaccess/instances.h"
#include "ledger/entry.h"
#include "planning/budgets.h"
#include "reports/views.h"
#include "support/scriptedprompter.h"

class TestBudgets : public QObject
{
    Q_OBJECT
private slots:
    void spendingEqualsTheSummaryView();
    void levels_data();
    void levels();
};

void TestBudgets::spendingEqualsTheSummaryView()
{
    LedgerFolder folder;
    QVERIFY(folder.openLedger("张三", userConnection, userRecordset));
    ScriptedPrompter prompter;
    const QList<PendingRow> rows{
        {"餐饮", "早餐", "12.50", "0.00", "张三", "2026-03-01", {}},
        {"餐饮", "午餐", "30.10", "0.00", "张三", "2026-03-15", {}},
        {"餐饮", "早餐", "7.40", "0.00", "李四", "2026-03-31", {}},
        {"交通", "地铁", "4.00", "0.00", "张三", "2026-03-02", {}},
        {"工资", "月薪", "0.00", "8000.00", "张三", "2026-03-05", {}},
        {"餐饮", "早餐", "99.00", "0.00", "张三", "2026-02-28", {}}, // another month
        {"餐饮", "晚餐", "50.00", "0.00", "张三", "2026-04-01", {}},
    };
    QVERIFY(saveNewRecords(userConnection, rows, prompter));

    const QList<Budget> budgets{{"餐饮", {}, 5000}, {"餐饮", "早餐", 1500}, {"交通", {}, 10000}, {"购物", {}, 20000}, {{}, {}, 6000}};
    QList<BudgetLine> lines;
    QVERIFY(monthBudgetLines(userRecordset, QDate(2026, 3, 20), budgets, &lines));
    QStringList shown;
    for (const BudgetLine &l : lines)
        shown.append(QStringLiteral("%1/%2 %3 of %4, %5 left, %6%").arg(l.budget.type, l.budget.name, centsText(l.spentCents),
                                                                          centsText(l.budget.cents), centsText(l.restCents))
                         .arg(l.percent));
    QCOMPARE(shown, (QStringList{"餐饮/ 50.00 of 50.00, 0.00 left, 100%", "餐饮/早餐 19.90 of 15.00, -4.90 left, 132%",
                                 "交通/ 4.00 of 100.00, 96.00 left, 4%", "购物/ 0.00 of 200.00, 200.00 left, 0%",
                                 "/ 54.00 of 60.00, 6.00 left, 90%"}));

    // The summary view of the month, by type and by name (its rows name the name alone), shows the
    // same expense.
    for (const auto &[grouping, budget] : {std::pair{ViewGrouping::ItemType, 0}, std::pair{ViewGrouping::ItemName, 1}}) {
        QList<ViewRow> view;
        QVERIFY(queryView(userRecordset, true, summaryMode, grouping, QDate(2026, 3, 1), QDate(2026, 3, 31), prompter, &view));
        const Budget &b = budgets[budget];
        const auto row = std::find_if(view.begin(), view.end(), [&](const ViewRow &r) {
            return r.cells.value(0) == (grouping == ViewGrouping::ItemType ? b.type : b.name);
        });
        QVERIFY(row != view.end());
        QCOMPARE(row->cells.value(2), centsText(lines[budget].spentCents));
    }
    userRecordset.Close();
    userConnection.Close();
}

void TestBudgets::levels_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<int>("crossed"); // BudgetLevel
    const qint64 budget = 10000;
    Q_UNUSED(budget)
    QTest::newRow("well below") << qint64(1000) << qint64(2000) << int(BudgetLevel::Under);
    QTest::newRow("up to 90% exactly") << qint64(8999) << qint64(9000) << int(BudgetLevel::Near);
    QTest::newRow("up to the budget exactly: still near") << qint64(8000) << qint64(10000) << int(BudgetLevel::Near);
    QTest::newRow("one cent past it") << qint64(10000) << qint64(10001) << int(BudgetLevel::Over);
    QTest::newRow("from nothing past both lines") << qint64(0) << qint64(20000) << int(BudgetLevel::Over);
    QTest::newRow("near already: told once") << qint64(9100) << qint64(9200) << int(BudgetLevel::Under);
    QTest::newRow("over already: told once") << qint64(12000) << qint64(13000) << int(BudgetLevel::Under);
    QTest::newRow("a deletion goes down") << qint64(12000) << qint64(9500) << int(BudgetLevel::Under);
}

void TestBudgets::levels()
{
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    QFETCH(int, crossed);
    QCOMPARE(int(crossedLevel(before, after, 10000)), crossed);
    QCOMPARE(crossedLevel(before, after, 0), BudgetLevel::Under); // no budget, no warning
}

QTEST_GUILESS_MAIN(TestBudgets)
#include "tst_budgets.moc"
