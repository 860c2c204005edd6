#include "schedule.h"

#include <algorithm>

namespace {

// The nth period's day (n from 0), worked out from the first day alone.
QDate periodDay(const ScheduleRule &rule, const QDate &start, qint64 n)
{
    switch (rule.repeat) {
    case Repeat::Monthly:
    case Repeat::LastDayOfMonth: {
        const QDate month = QDate(start.year(), start.month(), 1).addMonths(int(n * rule.every));
        const int day = rule.repeat == Repeat::LastDayOfMonth ? month.daysInMonth() : std::min(rule.day, month.daysInMonth());
        return QDate(month.year(), month.month(), day);
    }
    case Repeat::Weekly:
        return start.addDays(n * 7 * rule.every);
    case Repeat::Yearly: {
        const int year = start.year() + int(n * rule.every);
        const QDate month(year, rule.month, 1);
        return QDate(year, rule.month, std::min(rule.day, month.daysInMonth()));
    }
    }
    return {};
}

// Where the periods start: the first day's month or year, or its first chosen weekday.
QDate periodStart(const ScheduleRule &rule)
{
    if (rule.repeat == Repeat::Weekly)
        return rule.first.addDays((rule.weekday - rule.first.dayOfWeek() + 7) % 7);
    return rule.first;
}

} // namespace

QString ruleProblem(const ScheduleRule &rule)
{
    if (!rule.first.isValid())
        return QStringLiteral("请选择开始日期！");
    if (rule.every < 1 || rule.every > 99)
        return QStringLiteral("间隔必须是1到99之间的整数！");
    if ((rule.repeat == Repeat::Monthly || rule.repeat == Repeat::Yearly) && (rule.day < 1 || rule.day > 31))
        return QStringLiteral("日期必须是1到31之间的整数！");
    if (rule.repeat == Repeat::Yearly && (rule.month < 1 || rule.month > 12 || rule.day > QDate(2000, rule.month, 1).daysInMonth()))
        return QStringLiteral("每年的日期不存在，请重新选择！");
    if (rule.repeat == Repeat::Weekly && (rule.weekday < 1 || rule.weekday > 7))
        return QStringLiteral("请选择星期几！");
    if (rule.end.isValid() && rule.end < rule.first)
        return QStringLiteral("结束日期不能早于开始日期！");
    if (rule.payments < 0 || rule.payments > 9999)
        return QStringLiteral("付款次数必须是0到9999之间的整数！");
    return {};
}

QList<QDate> occurrences(const ScheduleRule &rule, const QDate &from, const QDate &to)
{
    QList<QDate> days;
    if (!ruleProblem(rule).isEmpty() || !from.isValid() || !to.isValid() || to < from)
        return days;
    const QDate start = periodStart(rule);
    const QDate last = rule.end.isValid() ? std::min(rule.end, to) : to;
    qint64 paid = 0;
    for (qint64 n = 0;; ++n) {
        const QDate day = periodDay(rule, start, n);
        if (!day.isValid() || day > last)
            break;
        if (day < rule.first)
            continue; // a first day past the chosen day of its month or year: the next period
        if (rule.payments > 0 && ++paid > rule.payments)
            break;
        if (day >= from)
            days.append(day);
    }
    return days;
}

QDate localDay(const QDateTime &moment)
{
    return moment.toLocalTime().date();
}

QList<QDate> dueSince(const ScheduleRule &rule, const QDateTime &lastLogin, const QDateTime &now)
{
    const QDate from = lastLogin.isValid() ? localDay(lastLogin).addDays(1) : rule.first;
    return occurrences(rule, from, localDay(now));
}
