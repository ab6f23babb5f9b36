#pragma once
#include <QSqlDatabase>

struct sqlite3;

namespace kesto {

// The engine's own handle behind an open connection of Qt's SQLite driver, for what the
// driver does not offer (progress handlers, online backup, checks); null for a connection
// that is not open or not SQLite.
sqlite3 *SqliteHandle(const QSqlDatabase &db);

} // namespace kesto
