#pragma once
// Tells the program of the changes another computer makes to the databases it shows, as they are
// made: on a server through the server's notifications, and, after the connection was lost
// (notifications sent meanwhile are lost with it), from each database's change sequence. The
// files of one computer need no watch.
#include <QString>

#include <functional>
#include <memory>

class ChangeWatch
{
public:
    virtual ~ChangeWatch() = default;
    // Watches a database file of the data folder; its changes are told with this path.
    virtual void watch(const QString &path) = 0;
    virtual void forget(const QString &path) = 0;
};

// A watch of the databases on the server in use; null when the databases are files. The handler
// runs from the event loop of the thread that made the watch, never within a statement of it.
std::unique_ptr<ChangeWatch> watchChanges(std::function<void(const QString &path)> changed);
