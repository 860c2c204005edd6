#pragma once
// A PostgreSQL cluster of one test's own (tools/pgcluster.sh), for the tests of what the program
// does when its server stops, restarts or stops answering; the shared cluster of the other server
// tests is never disturbed. Removed when the test ends.
#include "testpaths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>

class ThrowawayCluster
{
public:
    ThrowawayCluster()
    {
        const QString out = run({QStringLiteral("start")});
        const QRegularExpressionMatch host = QRegularExpression(QStringLiteral("host=(\\S+)")).match(out);
        if (host.hasMatch()) {
            connection = out.trimmed();
            folder = host.captured(1);
        }
    }
    ~ThrowawayCluster()
    {
        if (!folder.isEmpty()) {
            event("resume");
            run({QStringLiteral("stop"), folder});
        }
    }
    ThrowawayCluster(const ThrowawayCluster &) = delete;
    ThrowawayCluster &operator=(const ThrowawayCluster &) = delete;

    bool started() const { return !folder.isEmpty(); }
    // "down" (stopped, its data kept), "up", "restart", "pause" (its processes stopped), "resume".
    bool event(const char *what)
    {
        QProcess p;
        p.start(script(), {QString::fromLatin1(what), folder});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString connection; // the libpq connection text
    QString folder;

private:
    static QString script() { return QStringLiteral(KELM_TEST_DATA_DIR "/../tools/pgcluster.sh"); }
    static QString run(const QStringList &arguments)
    {
        QProcess p;
        p.start(script(), arguments);
        p.waitForFinished(120000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput())
                                                                           : QString();
    }
};

// Pauses the cluster for a scope, resuming it whatever the test does.
class PausedCluster
{
public:
    explicit PausedCluster(ThrowawayCluster &cluster) : cluster(cluster) { paused = cluster.event("pause"); }
    ~PausedCluster() { cluster.event("resume"); }
    bool paused = false;

private:
    ThrowawayCluster &cluster;
};
