#pragma once
// Moving a household's user directory and ledgers between the data folder and a database server.
// Each database is copied whole, then its records are counted and its amounts summed on both
// sides; a copy that does not match is taken away again and the move stops there, naming it.
#include "dataaccess/pg/serverstore.h"

#include <QStringList>

struct FolderCopyReport
{
    bool ok = false;
    int databases = 0;   // copied and checked
    qint64 records = 0;  // in all of them
    double expense = 0;  // the ledgers' amounts, summed
    double income = 0;
    QString failed;      // the file name of the database that did not copy or did not match
    bool busy = false;   // refused: another computer has the household open on the server
    QStringList keptAside; // the server's databases the copy put aside
    QStringList added;     // the users added to the server's household
};

// What a copy to the server would meet there.
struct ServerCopyPlan
{
    bool reached = false;
    bool busy = false;          // another computer has the household open
    QStringList serverUsers;    // the users the server's directory lists
    QStringList serverDatabases; // the household's databases there, by file name
    QStringList lacking;        // this computer's users the server has not: neither the name nor the ledger
};
ServerCopyPlan planCopyToServer(const DatabaseServer &server);
enum class CopyMode {
    ReplaceAll, // the server's household is kept aside and replaced by this computer's
    AddLacking, // only the users the server lacks are added, with their ledgers
};

// Whether the server answers with these settings; the server's reason when it does not.
bool testDatabaseServer(const DatabaseServer &server, QString *error);

// The reason a server did not answer, in the household's words.
QString serverFailureText(const QString &error);

class Prompter;
enum class ServerReach { Reached, UseFiles, OpenSettings };
// At start-up, with the household's databases on a server: whether it answers. When it does not
// (down, or its login refused), the person is told why and chooses to try again, to open the
// 数据库服务器 window, or to work on this computer's files for this run.
ServerReach reachDatabaseServer(const DatabaseServer &server, Prompter &prompter);

// The user directory and the ledgers, by file name, in the data folder on the disk or on the server.
QStringList localDatabases();
QStringList serverDatabases(const DatabaseServer &server);

// Copies every database of the one place to the other, replacing what is there under the same
// name; the replaced databases are kept aside as "<file>.bak<n>", on the disk as on the server.
// Refused while another computer has the household open on the server. On the server the copies
// wait under names of their own until all are there and checked, then take their places in one
// transaction, so a copy cut off leaves the server as it was. The server chosen for the program is
// the same afterwards as before. The program's own connections must be closed.
FolderCopyReport copyDataFolderToServer(const DatabaseServer &server, CopyMode mode = CopyMode::ReplaceAll);
FolderCopyReport copyServerToDataFolder(const DatabaseServer &server);
