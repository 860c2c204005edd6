#pragma once
// The ledger's database files: SQLite files that carry this program's mark and the database
// password's stamp in their header, so a file of another program, or one opened with another
// password, is refused before anything reads it.
#include <QString>

#include <functional>

// The one password every database file of the program carries: "※→←rtw↑↓〓".
extern const QString databasePassword;

enum class DatabaseFileCheck { Ours, Missing, NotOurs, WrongPassword };

// Reads the file's header only.
DatabaseFileCheck checkDatabaseFile(const QString &path, const QString &password);

// Writes a new, empty database file carrying the password; false when the file exists already
// or cannot be written.
bool createDatabaseFile(const QString &path, const QString &password);

// True when the file is ours, carries the password and reads whole: the engine's own check of
// every page finds nothing wrong.
bool isWholeDatabase(const QString &path, const QString &password);

// Writes a compacted copy of the database file to target (which must not exist) with the engine's
// VACUUM INTO, reading the file only; progress hears how far the copy has grown against the file's
// size. False when the engine cannot.
bool writeCompactedCopy(const QString &path, const QString &target,
                        const std::function<bool(qint64 done, qint64 total)> &progress);
// Whether the files' engine can start, and its name and version ("SQLite 3.40.1").
bool fileEngineStarts();
QString fileEngineVersion();

// Removes the copies, with their journals, that a compaction cut off left beside the database
// file (".<file>.compact<n>.tmp"); given a folder, those of every file in it.
void removeCompactionLeftovers(const QString &pathOrFolder);
// Removes the temporary files of the database engine ("etilqs_…") that a kill left in the folder;
// the engine removes its own as it makes them, so every one seen is left over.
void removeEngineTemporaryFiles(const QString &folder);

// What the header holds for a password.
int passwordStamp(const QString &password);
constexpr int databaseApplicationId = 0x4B454C4D; // "KELM"
