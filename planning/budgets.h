#pragma once
// Budgets: an amount a month may spend on an item type, on one item name within a type, or in all
// (the month's total expense); what the month has spent against each, read as the summary view of
// that month reads it; and the warning lines a save may cross (90% of the budget, and the budget
// itself).
#include <QDate>
#include <QList>
#include <QString>

class DbRecordset;

struct Budget
{
    QString type;  // empty with an empty name: the month's total expense
    QString name;  // empty: the whole type
    qint64 cents = 0;
};

struct BudgetLine
{
    Budget budget;
    qint64 spentCents = 0;
    qint64 restCents = 0; // below zero once spent past the budget
    int percent = 0;      // spent of the budget, rounded down
};

// The month's spending against each budget, in the budgets' order. False when the ledger could not
// be read.
bool monthBudgetLines(DbRecordset &recordset, const QDate &month, const QList<Budget> &budgets, QList<BudgetLine> *lines);

enum class BudgetLevel { Under, Near, Over }; // below 90%; from 90% up to the budget; past it

BudgetLevel budgetLevel(qint64 spentCents, qint64 budgetCents);
// The line a change of the month's spending from `before` to `after` crosses upwards (Near, Over),
// or Under when it crosses none: a person is told once per line, not at every save beyond it.
BudgetLevel crossedLevel(qint64 beforeCents, qint64 afterCents, qint64 budgetCents);
