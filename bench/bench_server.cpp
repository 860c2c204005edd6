// The detail view of a thirty-year ledger (100,000 records) with the ledger on a PostgreSQL
// server on this computer, against the same view of the same ledger in a file. The server is the
// one KELM_TEST_SERVER names (test.sh's throw-away cluster, or tools/pgcluster.sh start).
#include "coldclock.h"
#include "detailview.h"
#include "ledgerbench.h"

#include "common/files.h"
#include "common/program.h"
#include "dataaccess/sqlite/databasefile.h"
#include "dataaccess/instances.h"
#include "dataaccess/dbrecordset.h"
#include "dataaccess/pg/serverstore.h"
#include "ledger/templates.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}

// The ledger file, made once in a folder of its own: outside the data folder, so it stays a file
// with a server chosen.
QString ledgerFile()
{
    return ledgerWithRecords(100000);
}

// The same ledger on the server, copied from the file once.
QString ledgerOnServer()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    QDir(dir().path()).mkdir("data");
    setProgramDirectory(dir().path());
    setDatabaseServer(DatabaseServer{qEnvironmentVariable("KELM_TEST_SERVER"), dir().path()});
    const QString file = ledgerFile();
    const QString target = programPath(QStringLiteral("data/张三_lc.dat"));
    if (writeTemplate(ledgerTemplate(), target) && copyFileReplacing(file, target))
        path = target;
    return path;
}

void detailView(benchmark::State &state, const QString &ledger)
{
    if (ledger.isEmpty() || !userConnection.OpenJet(ledger, databasePassword)) {
        state.SkipWithError("the ledger cannot be opened");
        return;
    }
    // The rise of the peak over the memory before the views: the rows shown, and what the engine
    // holds while it hands them over.
    const double before = resetPeakKilobytes();
    timeThirtyYearDetailView(state);
    state.counters["peak_rise_MB"] = (statusKilobytes("VmHWM") - before) / 1024;
}

void detail_ours(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_SERVER")) {
        state.SkipWithError("no PostgreSQL server: set KELM_TEST_SERVER (tools/pgcluster.sh start prints one)");
        return;
    }
    detailView(state, ledgerOnServer());
}

// Baseline: the same view of the same ledger in a file.
void detail_baseline(benchmark::State &state)
{
    detailView(state, ledgerFile());
}

// One pass over every record's every column, keeping nothing: the rise of the peak memory is
// what the engine holds while it hands the rows over.
void pass(benchmark::State &state, const QString &ledger)
{
    DbConnection connection;
    DbRecordset rows;
    if (ledger.isEmpty() || !connection.OpenJet(ledger, databasePassword)) {
        state.SkipWithError("the ledger cannot be opened");
        return;
    }
    rows.SetConnection(connection);
    const double before = resetPeakKilobytes();
    for (auto _ : state) {
        qint64 characters = 0;
        rows.OpenEach(QStringLiteral("select * from lcsj"), [&] {
            characters += rows.GetText(QStringLiteral("xmlx")).size() + rows.GetText(QStringLiteral("xmmc")).size()
                + rows.GetText(QStringLiteral("bz")).size();
        });
        if (characters == 0)
            state.SkipWithError("the pass read nothing");
    }
    state.counters["peak_rise_MB"] = (statusKilobytes("VmHWM") - before) / 1024;
}

void pass_ours(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("KELM_TEST_SERVER")) {
        state.SkipWithError("no PostgreSQL server: set KELM_TEST_SERVER (tools/pgcluster.sh start prints one)");
        return;
    }
    pass(state, ledgerOnServer());
}

void pass_baseline(benchmark::State &state)
{
    pass(state, ledgerFile());
}

} // namespace

BENCHMARK(detail_ours)->Name("detail_view_100k_on_server/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(detail_baseline)->Name("detail_view_100k_on_server/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(pass_ours)->Name("pass_100k_on_server/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(pass_baseline)->Name("pass_100k_on_server/baseline")->Unit(benchmark::kMillisecond);
