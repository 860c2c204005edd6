#include "charts.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "common/sqltext.h"
#include "reports/statistics.h"
#include "reports/views.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// An amount from its page text: the value drawn is the text's own cents, so the bar ends where the
// figure beside it says.
ChartAmount amountOf(const QString &text)
{
    ChartAmount a;
    a.text = text;
    qint64 cents = 0;
    a.known = amountTextCents(text, &cents);
    a.value = a.known ? double(cents) / 100 : 0;
    return a;
}

ChartAmount amountOfCents(__int128 cents, bool known)
{
    ChartAmount a;
    a.known = known;
    a.text = known ? centsText(cents) : amountOutOfRangeText;
    a.value = known ? double(cents) / 100 : 0;
    return a;
}

__int128 centsOf(const ChartAmount &a)
{
    qint64 cents = 0;
    amountTextCents(a.text, &cents);
    return cents;
}

ChartAmount difference(const ChartAmount &income, const ChartAmount &expense)
{
    return amountOfCents(centsOf(income) - centsOf(expense), income.known && expense.known);
}

// One decimal of a percent, halves away from zero.
QString shareText(__int128 part, __int128 whole)
{
    const __int128 magnitude = (part < 0 ? -part : part) * 1000;
    const __int128 tenths = (2 * magnitude + whole) / (2 * whole);
    const qint64 shown = qint64(part < 0 ? -tenths : tenths);
    return QStringLiteral("%1%2.%3%").arg(shown < 0 ? QStringLiteral("-") : QString()).arg(std::abs(shown) / 10).arg(std::abs(shown) % 10);
}

PeriodFigures periodOf(const QString &caption, const QString &income, const QString &expense)
{
    PeriodFigures p;
    p.caption = caption;
    p.income = amountOf(income);
    p.expense = amountOf(expense);
    p.balance = difference(p.income, p.expense);
    return p;
}

} // namespace

bool computeShares(DbRecordset &recordset, bool loggedIn, MoneyFlow flow, const QDate &start, const QDate &end,
                   const std::optional<QString> &type, Prompter &prompter, ShareChart *chart)
{
    if (!viewAllowed(loggedIn, start, end, prompter))
        return false;
    // The summary view's statement, narrowed to one type when a type is opened.
    const QString key = type ? QStringLiteral("xmmc") : QStringLiteral("xmlx");
    QString query = QStringLiteral("select ") + key + QStringLiteral(",sum(zcje) as zcje1,sum(srje) as srje1 from lcsj where rq>=#")
        + dateText(start, 1) + QStringLiteral("# and rq<=#") + dateText(end, 1) + u'#';
    if (type)
        query += type->isEmpty() ? QStringLiteral(" and (xmlx is null or xmlx='')") : QStringLiteral(" and xmlx=") + quoteText(*type);
    query += QStringLiteral(" group by ") + key;
    const QString column = flow == MoneyFlow::Expense ? QStringLiteral("zcje1") : QStringLiteral("srje1");

    ShareChart result;
    AmountTotal total;
    recordset.Open(query);
    const qint64 n = recordset.RecordCount();
    for (qint64 i = 0; i < n; ++i) {
        const QString text = amountText(recordset.GetNumber(column));
        if (text != QStringLiteral("0.00")) {
            result.groups.append({recordset.GetText(key), amountOf(text), {}});
            total.add(text);
        }
        recordset.MoveNext();
    }
    recordset.Close();
    result.total = amountOfCents(total.cents, total.known);
    if (total.known && total.cents > 0)
        for (ShareGroup &g : result.groups)
            g.share = shareText(centsOf(g.amount), total.cents);
    // Largest first; equal amounts keep the collation order the statement gave them.
    std::stable_sort(result.groups.begin(), result.groups.end(),
                     [](const ShareGroup &a, const ShareGroup &b) { return a.amount.value > b.amount.value; });
    *chart = result;
    return true;
}

MonthsChart computeMonthsChart(DbRecordset &recordset, int year)
{
    // The statistics page's month sums, each over the month's range of days: the day column's
    // index reads the month's records alone, and no date is taken apart row by row, where
    // month(rq) and year(rq) would read and parse the whole ledger.
    QList<Sums> months(12);
    // Twelve sums of one moment of the ledger.
    const DbSnapshot snapshot(recordset.GetObject());
    for (int m = 0; m < 12; ++m) {
        const QDate from(year, m + 1, 1);
        recordset.Open(QStringLiteral("select sum(zcje) as zc,sum(srje) as sr from lcsj where rq>=#")
                       + dateText(from, 1) + QStringLiteral("# and rq<#") + dateText(from.addMonths(1), 1) + u'#');
        months[m].expense = amountText(recordset.GetNumber(QStringLiteral("zc")));
        months[m].income = amountText(recordset.GetNumber(QStringLiteral("sr")));
    }
    recordset.Close();
    MonthsChart chart;
    chart.year = year;
    for (int m = 0; m < 12; ++m) {
        chart.months.append(periodOf(QString::number(m + 1) + QStringLiteral("月"), months[m].income, months[m].expense));
        chart.empty = chart.empty && months[m].income == QStringLiteral("0.00") && months[m].expense == QStringLiteral("0.00");
    }
    return chart;
}

YearsChart computeYearsChart(DbRecordset &recordset)
{
    // Each year's sums as the statistics page sums the year.
    QMap<qint64, PeriodFigures> found;
    recordset.Open(QStringLiteral("select year(rq) as nf,sum(zcje) as zc,sum(srje) as sr from lcsj group by year(rq)"));
    const qint64 n = recordset.RecordCount();
    for (qint64 i = 0; i < n; ++i) {
        const qint64 year = recordset.GetInteger(QStringLiteral("nf"));
        found.insert(year,
                     periodOf(QString::number(year), amountText(recordset.GetNumber(QStringLiteral("sr"))),
                              amountText(recordset.GetNumber(QStringLiteral("zc")))));
        recordset.MoveNext();
    }
    recordset.Close();

    YearsChart chart;
    if (found.isEmpty())
        return chart;
    // Years without records between them show as empty years, unless a stray date (a year typed
    // as 2102) would stretch the chart over a century of nothing.
    constexpr qint64 longestSpan = 100;
    const qint64 first = found.firstKey(), last = found.lastKey();
    if (last - first < longestSpan)
        for (qint64 y = first; y <= last; ++y)
            if (!found.contains(y))
                found.insert(y, periodOf(QString::number(y), QStringLiteral("0.00"), QStringLiteral("0.00")));
    __int128 running = 0;
    bool known = true;
    for (PeriodFigures &year : found) {
        running += centsOf(year.balance);
        known = known && year.balance.known;
        year.runningBalance = amountOfCents(running, known);
        chart.years.append(year);
    }
    return chart;
}

AmountScale amountScale(double low, double high, int steps)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    if (high - low <= 0)
        return {}; // nothing but zero: 0 to 1
    const double rough = (high - low) / std::max(steps, 1);
    // The smallest of 1, 2, 2.5, 5 times a power of ten that reaches the rough step; a figure a
    // hair over a round limit (as a double may be) does not take another step.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * power >= rough * (1 - 1e-9)) {
            step = factor * power;
            break;
        }
    AmountScale scale;
    scale.step = step;
    scale.below = int(std::ceil(-low / step - 1e-9));
    scale.above = int(std::ceil(high / step - 1e-9));
    if (scale.intervals() == 0)
        scale.above = 1;
    return scale;
}

namespace {

// The next round step above the given one.
double nextStep(double step)
{
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    for (const double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * power > step * (1 + 1e-9))
            return factor * power;
    return 10 * power;
}

int stepsFor(double figure, double step)
{
    return std::max(0, int(std::ceil(figure / step - 1e-9)));
}

} // namespace

std::pair<AmountScale, AmountScale> alignedScales(double leftLow, double leftHigh, double rightLow, double rightHigh)
{
    const AmountScale left = amountScale(leftLow, leftHigh);
    const AmountScale fine = amountScale(rightLow, rightHigh, left.intervals());
    const double leftSpan = std::max(std::max(leftHigh, 0.0) - std::min(leftLow, 0.0), 0.01);
    const double rightSpan = std::max(std::max(rightHigh, 0.0) - std::min(rightLow, 0.0), 0.01);
    std::pair<AmountScale, AmountScale> best;
    double leastRoom = 0;
    double step = fine.step;
    for (int tried = 0; tried < 4; ++tried, step = nextStep(step)) {
        AmountScale l = left, r;
        r.step = step;
        l.below = r.below = std::max(left.below, stepsFor(-rightLow, step));
        l.above = r.above = std::max(left.above, stepsFor(rightHigh, step));
        const double room = l.intervals() * l.step / leftSpan + r.intervals() * r.step / rightSpan;
        if (tried == 0 || room < leastRoom)
            best = {l, r}, leastRoom = room;
    }
    return best;
}

QStringList AmountScale::labels() const
{
    // Each label in its own unit, as amounts are said: 5000, 1万, 2.5万, 5000万, 1.5亿.
    QStringList labels;
    for (int i = -below; i <= above; ++i) {
        const double value = i * step;
        const double size = std::abs(value);
        const double unit = size >= 1e8 ? 1e8 : size >= 1e4 ? 1e4 : 1;
        QString text = QString::number(value / unit, 'f', 6);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        if (text == QStringLiteral("-0"))
            text = QStringLiteral("0");
        labels << text + (unit == 1e8 ? QStringLiteral("亿") : unit == 1e4 ? QStringLiteral("万") : QString());
    }
    return labels;
}
