#pragma once
// When a recurring bill falls due: rent on the 5th, a card every month on its last day, a swim
// class every other Friday, insurance every year on a date, an instalment plan (分期) of twelve
// payments. A schedule's days are worked out from its first day each time, never from the one
// before, so a month that cuts the 31st short does not move the months after it.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

enum class Repeat {
    Monthly,        // every N months on a day of the month (a shorter month: its last day)
    LastDayOfMonth, // every N months on the month's last day
    Weekly,         // every N weeks on a weekday
    Yearly,         // every N years on a date (29 February: the 28th in other years)
};

struct ScheduleRule
{
    Repeat repeat = Repeat::Monthly;
    int every = 1;   // months, weeks or years between two payments
    int day = 1;     // Monthly, Yearly: the day of the month, 1 to 31
    int month = 1;   // Yearly: the month
    int weekday = 1; // Weekly: 1 Monday to 7 Sunday
    QDate first;     // no payment before this day
    QDate end;       // none after this day; invalid: no end
    int payments = 0; // payments in all, counted from the first; 0: no count
};

// What is wrong with a rule, as the person is told; empty when it is sound.
QString ruleProblem(const ScheduleRule &rule);

// The days the schedule falls on from `from` to `to`, both included, in order. Payments are
// counted from the schedule's first one, whatever the range.
QList<QDate> occurrences(const ScheduleRule &rule, const QDate &from, const QDate &to);

// The day a moment falls on where the person is (the computer's time zone): a payment of the
// 1st is due once the local clock has passed midnight, whatever the hour in UTC.
QDate localDay(const QDateTime &moment);

// The payments due after the day of the last login up to the day of now, both local: what the
// login window lists. Without a last login, from the schedule's first day.
QList<QDate> dueSince(const ScheduleRule &rule, const QDateTime &lastLogin, const QDateTime &now);
