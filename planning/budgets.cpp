#include "budgets.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "common/sqltext.h"
#include "dataaccess/dbrecordset.h"

#include <QHash>

bool monthBudgetLines(DbRecordset &recordset, const QDate &month, const QList<Budget> &budgets, QList<BudgetLine> *lines)
{
    lines->clear();
    const QDate first(month.year(), month.month(), 1);
    const QString range = QStringLiteral(" where rq>=") + quoteText(dateText(first, 1)) + QStringLiteral(" and rq<")
        + quoteText(dateText(first.addMonths(1), 1));
    // The month's expense by type and name, summed as the summary view sums them; the budgets take
    // their figures from these few rows.
    QHash<QString, qint64> byType, byName;
    qint64 total = 0;
    const bool read = recordset.OpenEach(QStringLiteral("select xmlx, xmmc, sum(zcje) from lcsj") + range + QStringLiteral(" group by xmlx, xmmc"), [&] {
        qint64 cents = 0;
        amountCents(recordset.GetNumber(2), &cents);
        const QString type = recordset.GetText(0).toCaseFolded();
        byType[type] += cents;
        byName[type + QChar(0x1f) + recordset.GetText(1).toCaseFolded()] += cents;
        total += cents;
    });
    if (!read)
        return false;
    for (const Budget &b : budgets) {
        BudgetLine line;
        line.budget = b;
        const QString type = b.type.toCaseFolded();
        line.spentCents = b.type.isEmpty() ? total
                        : b.name.isEmpty() ? byType.value(type)
                                           : byName.value(type + QChar(0x1f) + b.name.toCaseFolded());
        line.restCents = b.cents - line.spentCents;
        line.percent = b.cents > 0 ? int(std::min<qint64>(line.spentCents * 100 / b.cents, 9999)) : 0;
        lines->append(line);
    }
    return true;
}

BudgetLevel budgetLevel(qint64 spentCents, qint64 budgetCents)
{
    if (budgetCents <= 0)
        return BudgetLevel::Under;
    if (spentCents > budgetCents)
        return BudgetLevel::Over;
    // 90% and more, counted in whole cents so that no rounding says otherwise.
    return spentCents * 10 >= budgetCents * 9 ? BudgetLevel::Near : BudgetLevel::Under;
}

BudgetLevel crossedLevel(qint64 beforeCents, qint64 afterCents, qint64 budgetCents)
{
    const BudgetLevel before = budgetLevel(beforeCents, budgetCents), after = budgetLevel(afterCents, budgetCents);
    return after > before ? after : BudgetLevel::Under;
}
