#pragma once
// The figures behind the chart window: where the money of a date range goes, the months of a year
// and the years of the whole ledger. Every amount is the text the view, summary or statistics page
// shows for the same range, with the value the chart draws; the window only draws them.
#include "common/prompter.h"
#include "dataaccess/dbrecordset.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

enum class MoneyFlow { Expense, Income };

struct ChartAmount
{
    QString text = QStringLiteral("0.00"); // as the pages show it; "超出范围" when no exact figure can be told
    double value = 0;                      // what the chart draws: the text's cents, 0 without a figure
    bool known = true;                     // false with "超出范围"
};

struct ShareGroup
{
    QString name;  // the item type, or the item name within one type
    ChartAmount amount;
    QString share; // "23.4%" of the chart's total; empty when the total is not above zero
};

struct ShareChart
{
    QList<ShareGroup> groups; // the largest first; a group with none of the flow is left out
    ChartAmount total;
};

// The expense or income of the range summed by item type, or within the given type by item name.
// Refused with the view's messages when nobody is logged in or the range ends before it starts.
bool computeShares(DbRecordset &recordset, bool loggedIn, MoneyFlow flow, const QDate &start, const QDate &end,
                   const std::optional<QString> &type, Prompter &prompter, ShareChart *chart);

struct PeriodFigures
{
    QString caption; // "3月" or "2012"
    ChartAmount income, expense;
    ChartAmount balance;        // income less expense
    ChartAmount runningBalance; // the years: the balance of every record up to the end of the year
};

struct MonthsChart
{
    int year = 0;
    QList<PeriodFigures> months; // January to December
    bool empty = true;           // nothing to draw: every month 0.00
};

// The twelve months of the year, each summed as the statistics page sums it, with their balances.
MonthsChart computeMonthsChart(DbRecordset &recordset, int year);

struct YearsChart
{
    QList<PeriodFigures> years; // the first year with records to the last, years between included
};

// Every year of the ledger with its sums, its balance and the running balance.
YearsChart computeYearsChart(DbRecordset &recordset);

// The amount axis of a chart: round limits just above (and below) the figures, in steps of 1, 2, 2.5
// or 5 times a power of ten, zero always on it, and labels in 万 or 亿 when the amounts are large.
struct AmountScale
{
    double step = 1;
    int below = 0; // steps under zero
    int above = 1; // steps over zero

    double low() const { return -below * step; }
    double high() const { return above * step; }
    int intervals() const { return below + above; }
    // The label of every step from the lowest to the highest: "0", "5000", "1万", "2.5万", "1.5亿".
    QStringList labels() const;
};

// The scale of figures from low to high in about the given number of steps.
AmountScale amountScale(double low, double high, int steps = 5);
// The scales of one chart's left and right axis, for the figures of each: both get as many steps
// under and over zero, so their zero and their grid lines meet, with the step of the right one
// chosen to leave the least room unused on both.
std::pair<AmountScale, AmountScale> alignedScales(double leftLow, double leftHigh, double rightLow, double rightHigh);
