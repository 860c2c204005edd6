#include "serverengine.h"

#include <libpq-fe.h>

namespace {

// The rows of results of the server, one result after another (one whole result, or the batches
// of a cursor), read as the files' rows read: timestamps in the files' stored form, booleans as
// Jet's -1 and 0, bytea as its bytes.
class ServerRows : public EngineCursor
{
public:
    ServerRows(ServerEngine &connection, PgResult first, std::unique_ptr<ServerCursor> cursor)
        : connection(connection), result(std::move(first)), cursor(std::move(cursor))
    {
        describe();
    }

    bool next() override
    {
        ++row;
        while (result && row >= PQntuples(result.get())) {
            if (!cursor || cursor->atEnd())
                return false;
            result = cursor->fetch();
            row = 0;
            if (!result)
                broken = true;
        }
        return result != nullptr;
    }

    DbCell read(int column, QByteArray &pool) override
    {
        DbCell c;
        PGresult *r = result.get();
        if (PQgetisnull(r, row, column))
            return c;
        const char *value = PQgetvalue(r, row, column);
        const int length = PQgetlength(r, row, column);
        const auto text = [&c, &pool](const char *bytes, qsizetype n) {
            c.kind = DbCell::Text;
            c.integer = pool.size();
            c.real = double(n);
            pool.append(bytes, n);
        };
        switch (PQftype(r, column)) {
        case 20: // int8, int2, int4
        case 21:
        case 23:
            c.kind = DbCell::Integer;
            c.integer = QByteArrayView(value, length).toLongLong();
            return c;
        case 16: // bool, as Jet's -1 and 0
            c.kind = DbCell::Integer;
            c.integer = value[0] == 't' ? -1 : 0;
            return c;
        case 700: // float4, float8, numeric
        case 701:
        case 1700:
            c.kind = DbCell::Real;
            c.real = QByteArrayView(value, length).toDouble();
            return c;
        case 17: { // bytea, in its hex text
            size_t n = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &n);
            text(reinterpret_cast<const char *>(bytes), qsizetype(n));
            c.kind = DbCell::Blob;
            PQfreemem(bytes);
            return c;
        }
        case 1114: { // timestamp, in the stored form of the files
            const QByteArray stored = storedDateForm(value, length);
            text(stored.constData(), stored.size());
            return c;
        }
        default:
            text(value, length);
            return c;
        }
    }

    // The server's texts are read into the recordset's pool as its other cells are.
    bool lendText(int, QByteArrayView *) override { return false; }
    bool number(int, double *) override { return false; }

private:
    void describe()
    {
        PGresult *r = result.get();
        if (!r)
            return;
        const int count = PQnfields(r);
        for (int i = 0; i < count; ++i) {
            DbColumn c;
            c.name = QString::fromUtf8(PQfname(r, i));
            c.declared = pgDeclaredType(PQftype(r, i), PQfmod(r, i));
            if (const PgTable *table = connection.server()->table(PQftable(r, i))) {
                const int number = PQftablecol(r, i);
                if (number > 0 && number <= table->columns.size()) {
                    c.table = table->name;
                    c.origin = table->columns[number - 1].name;
                    c.isKey = table->columns[number - 1].isKey;
                }
            }
            c.isDate = c.declared == QLatin1String("DATETIME");
            described.push_back(c);
        }
    }

    ServerEngine &connection;
    PgResult result;
    std::unique_ptr<ServerCursor> cursor;
    int row = -1;
};

} // namespace

std::unique_ptr<EngineCursor> serverRows(ServerEngine &connection, PgResult result)
{
    return std::make_unique<ServerRows>(connection, std::move(result), nullptr);
}

std::unique_ptr<EngineCursor> serverBatches(ServerEngine &connection, std::unique_ptr<ServerCursor> cursor)
{
    PgResult first = cursor->fetch();
    if (!first)
        return nullptr;
    return std::make_unique<ServerRows>(connection, std::move(first), std::move(cursor));
}
