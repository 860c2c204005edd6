#pragma once
// The rise of the process's resident memory over a piece of work, for tests that hold a reader
// or an import to a bound whatever the size of its file.
#include <QFile>

#include <malloc.h>

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline qint64 statusKib(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Measures from now: what earlier work freed is handed back, and the peak starts again from what
// is resident. peakRiseMb() then tells how far the peak went above it.
class PeakMemory
{
public:
    PeakMemory()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        before = statusKib("VmRSS:");
    }
    qint64 peakRiseMb() const { return (statusKib("VmHWM:") - before) / 1024; }

private:
    qint64 before = 0;
};
