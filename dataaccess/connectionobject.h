#pragma once
// One connection as DbConnection and the DbRecordset attached to it share it, as the Windows
// program's connection and recordset objects shared their platform connection: the engine it has
// open, and the settings and texts the connection keeps whether or not one is open.
#include "dbengine.h"

#include <QString>

#include <memory>

class ConnectionObject
{
public:
    ConnectionObject() = default;
    ~ConnectionObject();
    ConnectionObject(const ConnectionObject &) = delete;
    ConnectionObject &operator=(const ConnectionObject &) = delete;

    // Opens the source with the engine that takes it; false with lastError() set.
    bool open(const EngineSource &source);
    void close();
    bool isOpen() const { return opened != nullptr; }
    // The open engine; null while the connection is closed.
    DbEngine *engine() const { return opened.get(); }
    // The kind of the open engine, or of the files while none is open.
    const DbEngineKind &engineKind() const;

    // The last error of the open engine, or of the last opening or closing.
    QString lastError() const;
    void setLastError(const QString &text);
    QString lastStatement() const;
    QString lastConnectionText() const { return connectionText; }
    void setConnectionText(const QString &text) { connectionText = text; }
    // The open database file, as the file system names it; empty when none (a workbook).
    QString filePath() const { return path; }

    QString provider() const { return providerName; }
    int mode() const { return sharingMode; }
    // The sharing mode is fixed while the connection is open.
    bool setMode(int mode);
    int timeout(bool command) const { return command ? commandTimeout : connectionTimeout; }
    bool setTimeout(int seconds, bool command);

    // Whether any connection of this process has the file open.
    static bool isFileOpen(const QString &path);

private:
    std::unique_ptr<DbEngine> opened;
    const DbEngineKind *kind = nullptr;
    QString path;
    QString error;     // of the last opening or closing, once the engine is gone
    QString statement; // likewise
    QString connectionText;
    QString providerName = QStringLiteral("MSDASQL");
    int sharingMode = 0;
    int commandTimeout = 30;
    int connectionTimeout = 15;
};

using ConnectionHandle = std::shared_ptr<ConnectionObject>;
