// The change watch on the server: a session of its own that listens on the channel every
// database's trigger notifies (kelm.changed()), and a timer that opens a new session when that one
// was lost and then compares each watched database's change sequence with what it last read.
#include "dataaccess/changewatch.h"

#include "serverlink.h"
#include "serverstore.h"

#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

namespace {

class ServerChanges final : public ChangeWatch
{
public:
    explicit ServerChanges(std::function<void(const QString &)> changed) : tell(std::move(changed))
    {
        link.setQuiet();
        retry.setInterval(3000);
        QObject::connect(&retry, &QTimer::timeout, [this] { keepListening(); });
        retry.start();
        keepListening();
    }

    void watch(const QString &path) override
    {
        const QString schema = serverSchemaOf(path);
        if (schema.isEmpty())
            return;
        Watched &w = watched[schema];
        w.path = path;
        w.state = state(path);
    }

    void forget(const QString &path) override
    {
        watched.remove(serverSchemaOf(path));
    }

private:
    struct Watched
    {
        QString path;
        QString state; // serverDatabaseState when last read; empty when it could not be
    };

    QString state(const QString &path) { return listening ? databaseState(link, path) : QString(); }

    void keepListening()
    {
        if (listening && link.isOpen())
            return;
        notifier.reset();
        listening = false;
        const bool ok = link.socket() < 0 && !link.connectionLost()
            ? link.connect(serverConnectionText()) && link.setSessionScript(QStringLiteral("LISTEN kelm_change"))
            : link.run(QStringLiteral("SELECT 1")) != nullptr;
        if (!ok || link.socket() < 0)
            return;
        listening = true;
        notifier = std::make_unique<QSocketNotifier>(link.socket(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { heard(); });
        // What changed while nobody listened.
        for (Watched &w : watched) {
            const QString now = state(w.path);
            if (now != w.state || now.isEmpty())
                changedLater(w.path);
            w.state = now;
        }
    }

    void heard()
    {
        QStringList schemas;
        if (!link.takeNotifications(&schemas)) {
            notifier.reset();
            listening = false;
            return; // the timer opens a new session
        }
        schemas.removeDuplicates();
        for (const QString &schema : schemas) {
            auto w = watched.find(schema);
            if (w == watched.end())
                continue;
            w->state = state(w->path);
            changedLater(w->path);
        }
    }

    // Told from the event loop, not from within this watch's own statements.
    void changedLater(const QString &path)
    {
        QTimer::singleShot(0, &retry, [handler = tell, path] { handler(path); });
    }

    std::function<void(const QString &)> tell;
    ServerLink link;
    QTimer retry;
    std::unique_ptr<QSocketNotifier> notifier;
    bool listening = false;
    QHash<QString, Watched> watched;
};

} // namespace

std::unique_ptr<ChangeWatch> watchChanges(std::function<void(const QString &path)> changed)
{
    if (!databaseServer())
        return nullptr;
    return std::make_unique<ServerChanges>(std::move(changed));
}
