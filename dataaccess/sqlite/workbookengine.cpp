// The workbook engine: a workbook opened as a connection, its worksheets read as the tables
// "[name$]" of a database in memory, each when a statement first names it.
#include "databasefile.h"
#include "fileengine.h"

#include "dataaccess/sheets/xlsfile.h"

#include <sqlite3.h>

namespace {

class WorkbookEngine : public SqliteEngine
{
public:
    bool open(const EngineSource &source) override
    {
        if (isOpen()) {
            error = QStringLiteral("the connection is open already");
            return false;
        }
        bool readable = false;
        xlsSheetNames(source.dataSource, &readable);
        if (!readable) {
            error = QStringLiteral("'%1' is not a workbook").arg(source.dataSource);
            return false;
        }
        if (!openHandle(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX))
            return false;
        workbook = source.dataSource;
        return true;
    }

    // A workbook is no database file of the program.
    QString filePath() const override { return {}; }

protected:
    bool prepareTables(const QString &text) override
    {
        // Each worksheet the statement names is read once.
        for (const QString &sheet : worksheetReferences(text)) {
            if (tableColumns(sheet + u'$').isEmpty() && !loadWorksheet(workbook, sheet, false))
                return false;
        }
        return true;
    }

    bool runWorkbookStatement(const QString &) override
    {
        error = QStringLiteral("a workbook connection only reads its worksheets");
        return false;
    }

private:
    QString workbook;
};

DbCompactResult noCompaction(const QString &, const QString &, const std::function<bool(qint64, qint64)> &)
{
    return CompactEngineError;
}

} // namespace

extern const DbEngineKind workbookEngine;
const DbEngineKind workbookEngine{
    [](const EngineSource &source) { return source.workbook; },
    []() -> std::unique_ptr<DbEngine> { return std::make_unique<WorkbookEngine>(); },
    noCompaction,
    fileEngineVersion,
    fileEngineStarts,
};
