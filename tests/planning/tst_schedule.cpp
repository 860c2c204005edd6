// The days a recurring bill falls on, and which are due at a login, east and west of UTC.
#include "planning/schedule.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

Q_DECLARE_METATYPE(ScheduleRule)

class TestSchedule : public QObject
{
    Q_OBJECT
private slots:
    void days_data();
    void days();
    void problems_data();
    void problems();
    void dueAroundMidnight_data();
    void dueAroundMidnight();
    void cleanupTestCase();

private:
    QByteArray zoneBefore = qgetenv("TZ");
};

namespace {

ScheduleRule rule(Repeat repeat, int every, int day, const QDate &first, const QDate &end = {}, int payments = 0)
{
    ScheduleRule r;
    r.repeat = repeat;
    r.every = every;
    r.day = day;
    r.weekday = day;
    r.first = first;
    r.end = end;
    r.payments = payments;
    return r;
}

QStringList texts(const QList<QDate> &days)
{
    QStringList shown;
    for (const QDate &d : days)
        shown.append(d.toString(Qt::ISODate));
    return shown;
}

void useZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

void TestSchedule::days_data()
{
    QTest::addColumn<ScheduleRule>("rule");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("days");
    QTest::newRow("the 31st in shorter months, none moved by them")
        << rule(Repeat::Monthly, 1, 31, QDate(2026, 1, 31)) << QDate(2026, 1, 1) << QDate(2026, 6, 30)
        << QStringList{"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31", "2026-06-30"};
    QTest::newRow("29 February, the 28th in other years") << [] {
        ScheduleRule r = rule(Repeat::Yearly, 1, 29, QDate(2024, 2, 29));
        r.month = 2;
        return r;
    }() << QDate(2024, 1, 1) << QDate(2028, 12, 31)
        << QStringList{"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"};
    QTest::newRow("the last day of the month, a leap February")
        << rule(Repeat::LastDayOfMonth, 1, 0, QDate(2024, 1, 15)) << QDate(2024, 1, 1) << QDate(2024, 4, 30)
        << QStringList{"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"};
    QTest::newRow("every three months, the first day past the chosen one")
        << rule(Repeat::Monthly, 3, 10, QDate(2026, 1, 20)) << QDate(2026, 1, 1) << QDate(2026, 12, 31)
        << QStringList{"2026-04-10", "2026-07-10", "2026-10-10"};
    QTest::newRow("every other Friday, from a Wednesday")
        << rule(Repeat::Weekly, 2, 5, QDate(2026, 12, 2)) << QDate(2026, 12, 1) << QDate(2027, 1, 10)
        << QStringList{"2026-12-04", "2026-12-18", "2027-01-01"};
    QTest::newRow("twelve payments, counted from the first whatever the range")
        << rule(Repeat::Monthly, 1, 5, QDate(2026, 1, 5), {}, 12) << QDate(2026, 11, 1) << QDate(2027, 6, 30)
        << QStringList{"2026-11-05", "2026-12-05"};
    QTest::newRow("an end day") << rule(Repeat::Monthly, 1, 5, QDate(2026, 1, 5), QDate(2026, 3, 4)) << QDate(2026, 1, 1)
                                << QDate(2026, 12, 31) << QStringList{"2026-01-05", "2026-02-05"};
    QTest::newRow("a first day after the end: none") << rule(Repeat::Monthly, 1, 5, QDate(2026, 5, 1), QDate(2026, 4, 30))
                                                     << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QStringList{};
    QTest::newRow("a range before the first day: none") << rule(Repeat::Weekly, 1, 1, QDate(2026, 5, 1)) << QDate(2026, 1, 1)
                                                         << QDate(2026, 4, 30) << QStringList{};
}

void TestSchedule::days()
{
    QFETCH(ScheduleRule, rule);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, days);
    QCOMPARE(texts(occurrences(rule, from, to)), days);
}

void TestSchedule::problems_data()
{
    QTest::addColumn<ScheduleRule>("rule");
    QTest::addColumn<QString>("problem");
    QTest::newRow("sound") << rule(Repeat::Monthly, 1, 31, QDate(2026, 1, 1)) << "";
    QTest::newRow("no first day") << rule(Repeat::Monthly, 1, 1, {}) << "请选择开始日期！";
    QTest::newRow("every 0 months") << rule(Repeat::Monthly, 0, 1, QDate(2026, 1, 1)) << "间隔必须是1到99之间的整数！";
    QTest::newRow("the 32nd") << rule(Repeat::Monthly, 1, 32, QDate(2026, 1, 1)) << "日期必须是1到31之间的整数！";
    QTest::newRow("30 February") << [] {
        ScheduleRule r = rule(Repeat::Yearly, 1, 30, QDate(2026, 1, 1));
        r.month = 2;
        return r;
    }() << "每年的日期不存在，请重新选择！";
    QTest::newRow("an eighth weekday") << rule(Repeat::Weekly, 1, 8, QDate(2026, 1, 1)) << "请选择星期几！";
    QTest::newRow("the end before the first day") << rule(Repeat::Monthly, 1, 1, QDate(2026, 5, 1), QDate(2026, 4, 30))
                                                  << "结束日期不能早于开始日期！";
}

void TestSchedule::problems()
{
    QFETCH(ScheduleRule, rule);
    QFETCH(QString, problem);
    QCOMPARE(ruleProblem(rule), problem);
}

void TestSchedule::dueAroundMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("due");
    // Rent on the 1st, last seen on 15 March. 16:30 UTC on 31 March is 00:30 on 1 April in
    // Shanghai (UTC+8) and still 09:30 on 31 March in Los Angeles; 06:30 UTC on 1 April is 23:30
    // on 31 March there (UTC-7: summer time began on 8 March).
    const QDateTime beforeWestMidnight(QDate(2026, 4, 1), QTime(6, 30), Qt::UTC);
    const QDateTime afterEastMidnight(QDate(2026, 3, 31), QTime(16, 30), Qt::UTC);
    QTest::newRow("east, just past midnight") << QByteArray("Asia/Shanghai") << afterEastMidnight << QStringList{"2026-04-01"};
    QTest::newRow("east, the evening before") << QByteArray("Asia/Shanghai") << afterEastMidnight.addSecs(-3600) << QStringList{};
    QTest::newRow("west, the evening before") << QByteArray("America/Los_Angeles") << beforeWestMidnight << QStringList{};
    QTest::newRow("west, just past midnight") << QByteArray("America/Los_Angeles") << beforeWestMidnight.addSecs(3600)
                                              << QStringList{"2026-04-01"};
    QTest::newRow("UTC itself") << QByteArray("UTC") << afterEastMidnight << QStringList{};
}

void TestSchedule::dueAroundMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, due);
    useZone(zone.constData());
    const ScheduleRule rent = rule(Repeat::Monthly, 1, 1, QDate(2026, 1, 1));
    const QDateTime lastLogin(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC);
    QCOMPARE(texts(dueSince(rent, lastLogin, now)), due);
    // Seen again the same local day, nothing is due twice.
    QCOMPARE(texts(dueSince(rent, now, now)), QStringList{});
}

void TestSchedule::cleanupTestCase()
{
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
}

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
