#include "connectionobject.h"

#include <QFileInfo>
#include <QHash>

namespace {

QHash<QString, int> &openFiles()
{
    // Never destroyed: the program's connections are globals that close after every static of
    // this file is gone.
    static auto *files = new QHash<QString, int>;
    return *files;
}

QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

ConnectionObject::~ConnectionObject()
{
    close();
}

bool ConnectionObject::isFileOpen(const QString &path)
{
    return openFiles().value(fileKey(path)) > 0;
}

const DbEngineKind &ConnectionObject::engineKind() const
{
    return kind ? *kind : engineFor(EngineSource());
}

bool ConnectionObject::open(const EngineSource &source)
{
    if (opened) {
        error = QStringLiteral("the connection is open already");
        return false;
    }
    EngineSource given = source;
    given.commandTimeout = commandTimeout;
    const DbEngineKind &chosen = engineFor(given);
    std::unique_ptr<DbEngine> engine = chosen.make();
    if (!engine->open(given)) {
        error = engine->lastError();
        statement = engine->lastStatement();
        return false;
    }
    opened = std::move(engine);
    kind = &chosen;
    if (!opened->filePath().isEmpty()) {
        path = fileKey(opened->filePath());
        ++openFiles()[path];
    }
    providerName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    return true;
}

void ConnectionObject::close()
{
    if (!opened)
        return;
    opened->close();
    error = opened->lastError();
    statement = opened->lastStatement();
    opened.reset();
    kind = nullptr;
    if (!path.isEmpty() && --openFiles()[path] <= 0)
        openFiles().remove(path);
    path.clear();
}

QString ConnectionObject::lastError() const
{
    return opened ? opened->lastError() : error;
}

void ConnectionObject::setLastError(const QString &text)
{
    error = text;
}

QString ConnectionObject::lastStatement() const
{
    return opened ? opened->lastStatement() : statement;
}

bool ConnectionObject::setMode(int mode)
{
    if (opened || mode < 0)
        return false;
    sharingMode = mode;
    return true;
}

bool ConnectionObject::setTimeout(int seconds, bool command)
{
    if (seconds < 0)
        return false;
    (command ? commandTimeout : connectionTimeout) = seconds;
    return true;
}
