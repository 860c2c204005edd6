#pragma once
// File operations the ledger relies on. Each answers with a truth value and never throws.
#include <QString>
#include <QStringList>

#include <functional>

// Who may read the household's files. From the first call on, every file and folder the process
// makes is its owner's alone (umask 077): the user directory, the ledgers, their copies and the
// log hold the household's money from their first byte. The umask the process had before is kept
// for the files a person saves to share. Later calls change nothing.
void makeNewFilesPrivate();
// A file the person saved to share (an export, a picture, a printout) that did not exist before
// takes the mode their own umask gives a new file, 0666 less the umask the process started with.
// A file that was replaced keeps its own mode: leave it alone.
bool giveUsualFileMode(const QString &path);
// Takes the rights of group and others from the file or folder, and from everything inside a
// folder (symbolic links are not followed), as a data folder of an older install needs.
void limitToOwner(const QString &path);

bool fileExists(const QString &path);
// Copies source over destination. The copy is written beside the destination, synced and renamed
// over it, so the destination is either the old file or the whole new one, never half of each.
// The copy is readable by its owner only: what the program copies is ledger data.
bool copyFileReplacing(const QString &source, const QString &destination);
// The same, telling the bytes copied so far and the whole; a false answer stops the copy and
// leaves the destination as it was.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;
bool copyFileReplacing(const QString &source, const QString &destination, const CopyProgress &progress);
// Removes the partial copies copyFileReplacing left behind when it was cut off
// ("<destination>.part<process>", the process gone). Given a folder, every such copy in it.
void removeStalePartialCopies(const QString &destinationOrFolder);
// Where a copy of the file is kept aside: "<path>.bak", or the first free "<path>.bak1",
// "<path>.bak2", …, so a copy kept earlier is never overwritten.
QString freeBackupName(const QString &path);
bool deleteFile(const QString &path);
// Deletes a database file together with its rollback journal ("<path>-journal").
void removeDatabaseFiles(const QString &path);
// Moves source to destination, replacing it; across file systems it copies, then deletes.
bool moveFile(const QString &source, const QString &destination);
// A path in the system's temporary folder where no file exists yet; the file is not created.
QString temporaryFileName();

// Deletes a working copy together with the originals a conversion kept beside it
// ("<copy>.jet", "<copy>.2.jet", …).
void removeWorkingCopy(const QString &path);

// Database files kept elsewhere than on the disk (on a database server) answer fileExists,
// deleteFile, removeDatabaseFiles, moveFile, copyFileReplacing and databaseFilesIn through these; the disk answers
// for every path holds() does not claim.
struct DatabasePlaces
{
    std::function<bool(const QString &path)> holds;
    std::function<bool(const QString &path)> exists;
    std::function<bool(const QString &path)> remove;
    std::function<bool(const QString &from, const QString &to)> move;
    std::function<bool(const QString &from, const QString &to)> copy; // either side may be on the disk
    std::function<QStringList(const QString &folder)> list;
};
void setDatabasePlaces(DatabasePlaces places);
// The names of the files in the folder, those kept elsewhere included.
QStringList databaseFilesIn(const QString &folder);
