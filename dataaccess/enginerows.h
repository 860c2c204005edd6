#pragma once
// The cursors of the two engines, made by the connection for its recordsets (private to
// dataaccess/).
#include "enginecursor.h"
#include "pg/serverlink.h"

#include <memory>

class ConnectionObject;
class ServerCursor;
struct sqlite3_stmt;

// The rows of a prepared statement of the file, which the cursor hands back to the connection's
// cache when it is done.
std::unique_ptr<EngineCursor> sqliteRows(ConnectionObject &connection, sqlite3_stmt *statement);
// The rows of a whole result of the server.
std::unique_ptr<EngineCursor> serverRows(ConnectionObject &connection, PgResult result);
// The rows of a cursor on the server, fetched a batch at a time.
std::unique_ptr<EngineCursor> serverBatches(ConnectionObject &connection, std::unique_ptr<ServerCursor> cursor);
