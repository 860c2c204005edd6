#include "fileengine.h"

#include <sqlite3.h>

namespace {

class SqliteRows : public EngineCursor
{
public:
    SqliteRows(SqliteEngine &connection, sqlite3_stmt *statement) : connection(connection), statement(statement)
    {
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) {
            DbColumn c;
            c.name = QString::fromUtf8(sqlite3_column_name(statement, i));
            if (const char *table = sqlite3_column_table_name(statement, i))
                c.table = QString::fromUtf8(table);
            if (const char *origin = sqlite3_column_origin_name(statement, i))
                c.origin = QString::fromUtf8(origin);
            if (const char *declared = sqlite3_column_decltype(statement, i))
                c.declared = QString::fromUtf8(declared);
            c.isDate = c.declared.startsWith(QLatin1String("DATETIME"), Qt::CaseInsensitive);
            if (!c.table.isEmpty()) {
                int primary = 0, autoincrement = 0;
                sqlite3_table_column_metadata(connection.handle(), nullptr, c.table.toUtf8().constData(),
                                              c.origin.toUtf8().constData(), nullptr, nullptr, nullptr, &primary,
                                              &autoincrement);
                c.isKey = primary && autoincrement;
            }
            described.push_back(c);
        }
    }
    ~SqliteRows() override { connection.finish(statement); }

    bool next() override
    {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE) {
            broken = true;
            connection.recordEngineError();
        }
        return false;
    }

    DbCell read(int column, QByteArray &pool) override
    {
        DbCell c;
        const int type = sqlite3_column_type(statement, column);
        switch (type) {
        case SQLITE_INTEGER:
            c.kind = DbCell::Integer;
            c.integer = sqlite3_column_int64(statement, column);
            break;
        case SQLITE_FLOAT:
            c.kind = DbCell::Real;
            c.real = sqlite3_column_double(statement, column);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = type == SQLITE_TEXT;
            const void *data = text ? static_cast<const void *>(sqlite3_column_text(statement, column))
                                    : sqlite3_column_blob(statement, column);
            const int n = sqlite3_column_bytes(statement, column);
            c.kind = text ? DbCell::Text : DbCell::Blob;
            c.integer = pool.size();
            c.real = n;
            pool.append(static_cast<const char *>(data), n);
            break;
        }
        default:
            break;
        }
        return c;
    }

    bool lendText(int column, QByteArrayView *bytes) override
    {
        // One call to the engine for the cell; the value's own calls take no lock.
        sqlite3_value *value = sqlite3_column_value(statement, column);
        if (!value || sqlite3_value_type(value) != SQLITE_TEXT)
            return false;
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        *bytes = QByteArrayView(text, sqlite3_value_bytes(value));
        return true;
    }

    bool number(int column, double *out) override
    {
        sqlite3_value *value = sqlite3_column_value(statement, column);
        const int type = value ? sqlite3_value_type(value) : SQLITE_NULL;
        if (type == SQLITE_INTEGER)
            *out = double(sqlite3_value_int64(value));
        else if (type == SQLITE_FLOAT)
            *out = sqlite3_value_double(value);
        else
            return false;
        return true;
    }

private:
    SqliteEngine &connection;
    sqlite3_stmt *statement;
};

} // namespace

std::unique_ptr<EngineCursor> sqliteRows(SqliteEngine &engine, sqlite3_stmt *statement)
{
    return std::make_unique<SqliteRows>(engine, statement);
}
