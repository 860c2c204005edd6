#include "dbengine.h"

#include <QCryptographicHash>

#include <algorithm>

// The engines, in the order they are asked whether they open a source; the files take what no
// other engine claims, so they stand last. One line per engine.
#define DATA_ENGINES(ENGINE)                                                                                                  \
    ENGINE(workbookEngine)                                                                                                    \
    ENGINE(serverEngine)                                                                                                      \
    ENGINE(fileEngine)

#define DECLARE_ENGINE(name) extern const DbEngineKind name;
DATA_ENGINES(DECLARE_ENGINE)
#undef DECLARE_ENGINE

const DbEngineKind &engineFor(const EngineSource &source)
{
#define LIST_ENGINE(name) &name,
    static const DbEngineKind *const engines[] = {DATA_ENGINES(LIST_ENGINE)};
#undef LIST_ENGINE
    for (const DbEngineKind *kind : engines) {
        if (kind->opens(source))
            return *kind;
    }
    return *engines[std::size(engines) - 1];
}

namespace {

std::function<bool(qint64)> &waitWatcher()
{
    static std::function<bool(qint64)> watcher;
    return watcher;
}

int waitsGoingOn = 0;

} // namespace

void setEngineWaitWatcher(std::function<bool(qint64 waited)> watcher)
{
    waitWatcher() = std::move(watcher);
}

bool engineWaitGoesOn(qint64 waited)
{
    return !waitWatcher() || waitWatcher()(waited);
}

bool engineWaiting()
{
    return waitsGoingOn > 0;
}

void noteEngineWait(bool begins)
{
    waitsGoingOn = std::max(0, waitsGoingOn + (begins ? 1 : -1));
}

bool DbEngine::keepDefinition(const QStringList &)
{
    return true;
}

bool DbEngine::rowVersion(const QString &table, qint64 id, std::optional<QString> *version)
{
    std::unique_ptr<EngineCursor> rows = openNativeRows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
    if (!rows)
        return false;
    version->reset();
    if (!rows->next())
        return !rows->failed();
    QCryptographicHash content(QCryptographicHash::Sha1);
    QByteArray pool;
    for (int c = 0; c < int(rows->columns().size()); ++c) {
        pool.clear();
        const DbCell cell = rows->read(c, pool);
        content.addData(QByteArray::number(int(cell.kind)) + ':' + QByteArray::number(cell.integer) + ':'
                        + QByteArray::number(cell.real, 'g', 17) + ':' + pool + '\x1f');
    }
    *version = QString::fromLatin1(content.result().toHex());
    return true;
}

int DbEngine::beginSnapshot()
{
    if (level > 0)
        return begin();
    if (!runNative(snapshotStatement()))
        return 0;
    level = 1;
    return level;
}

int DbEngine::begin()
{
    const int next = level + 1;
    const bool ok = next == 1 ? runNative(QStringLiteral("BEGIN IMMEDIATE"))
                              : runNative(QStringLiteral("SAVEPOINT jet_%1").arg(next));
    if (!ok)
        return 0;
    level = next;
    return level;
}

bool DbEngine::commit()
{
    if (level == 0)
        return false;
    const bool ok = level == 1 ? runNative(QStringLiteral("COMMIT")) : runNative(QStringLiteral("RELEASE jet_%1").arg(level));
    if (ok)
        level = std::max(level - 1, 0);
    return ok;
}

bool DbEngine::rollback()
{
    if (level == 0)
        return false;
    const bool ok = level == 1 ? runNative(QStringLiteral("ROLLBACK"))
                               : runNative(QStringLiteral("ROLLBACK TO jet_%1").arg(level))
            && runNative(QStringLiteral("RELEASE jet_%1").arg(level));
    if (ok)
        level = std::max(level - 1, 0);
    return ok;
}
