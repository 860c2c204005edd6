// The accounts page's figures on large ledgers. Balances of every account and the net worth on a
// ledger of 1,000,000 records spread over 20 accounts (with 20,000 transfers among them), against
// one raw aggregate statement over the same records; and an account's register of 100,000 lines
// against a lean read of the same rows, as the view page is measured.
#include "ledgerbench.h"

#include "accounts/accounts.h"
#include "common/texttable.h"
#include "dataaccess/dbrecordset.h"
#include "dataaccess/instances.h"
#include "dataaccess/sqlite/databasefile.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace {

constexpr int accountCount = 20;

void rawStatement(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// records records over thirty years; with accounts, each record in one of them in turn and every
// fiftieth day a transfer between two of them.
QString ledgerWithAccounts(int records, int accounts)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("accounts%1_%2.dat").arg(records).arg(accounts));
    return ledgerFileWith(path, [&](DbConnection &c) {
        addThirtyYears(c, records);
        for (int a = 1; a <= accounts; ++a)
            c.Execute(QStringLiteral("insert into zhsj(zhmc,zhlx,fz,qcye,qcrq,px,gb) values ('账户%1','储蓄卡',0,1000,'1996-01-01',%1,0)").arg(a));
        c.Close();
        const QByteArray links = QStringLiteral("insert into lczh(lcid,zhid,rq,je) select id, id % %1 + 1, rq, srje - zcje from lcsj").arg(accounts).toUtf8();
        rawStatement(path, links.constData());
        if (accounts > 1) {
            const QByteArray transfers = QStringLiteral("insert into zzsj(rq,zczh,zrzh,je,bz,tz) select rq, id % %1 + 1, (id + 1) % %1 + 1, "
                                                        "100.5, '转账', 0 from lcsj where id % 50 = 0")
                                             .arg(accounts)
                                             .toUtf8();
            rawStatement(path, transfers.constData());
        }
    });
}

const QDate today(2026, 12, 31);

void balances_ours(benchmark::State &state)
{
    userConnection.OpenJet(ledgerWithAccounts(int(state.range(0)), accountCount), databasePassword);
    userRecordset.SetConnection(userConnection);
    for (auto _ : state) {
        QHash<qint64, qint64> balances;
        if (!accountBalances(userRecordset, today, &balances) || balances.size() != accountCount)
            state.SkipWithError("balances failed");
        benchmark::DoNotOptimize(netWorth(balances));
    }
    userRecordset.Close();
    userConnection.Close();
}

// Baseline: one aggregate statement over the same records, without accounts: what the records of
// the day sum to, stepped by hand.
void balances_baseline(benchmark::State &state)
{
    const QString path = ledgerWithAccounts(int(state.range(0)), accountCount);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "select sum(srje) - sum(zcje) from lcsj where rq < '2027-01-01'", -1, &s, nullptr);
        double sum = 0;
        if (sqlite3_step(s) == SQLITE_ROW)
            sum = sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

// The register as the accounts page fills its list: every line's texts kept in the list's table.
void register_ours(benchmark::State &state)
{
    userConnection.OpenJet(ledgerWithAccounts(int(state.range(0)), 1), databasePassword);
    userRecordset.SetConnection(userConnection);
    TextTable rows(registerColumns);
    for (auto _ : state) {
        if (!fillRegister(userRecordset, 1, {}, {}, &rows) || rows.rowCount() != state.range(0) + 1)
            state.SkipWithError("register failed");
        benchmark::DoNotOptimize(rows.bytes(0, 0).data());
    }
    userRecordset.Close();
    userConnection.Close();
}

// Baseline: the same records read lean, in day order, as the view page's baseline reads them.
void register_baseline(benchmark::State &state)
{
    const QString path = ledgerWithAccounts(int(state.range(0)), 1);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        if (rawDetailQuery(db) != state.range(0))
            state.SkipWithError("lean read failed");
    }
    sqlite3_close(db);
}

} // namespace

BENCHMARK(balances_ours)->Name("balances_1M/ours")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(balances_baseline)->Name("balances_1M/baseline")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(register_ours)->Name("register_100k/ours")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(register_baseline)->Name("register_100k/baseline")->Arg(100000)->Unit(benchmark::kMillisecond);
