/*
 * Reaches the sqlite3 pointer inside Qt's driver handle; null unless the database is valid, has a
 * driver, and reports exactly "sqlite3*".
 */
#include "core/platform/sqlitehandle.h"

#include <QSqlDriver>
#include <QVariant>

namespace kesto {

sqlite3 *SqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace kesto
