/*
 * Builds errors from the connection's current state, so call these before another SQLite call
 * replaces it.
 */
#include "store/SqliteError.h"

#include <sqlite3.h>

Error sqliteError(sqlite3* db, const QString& message) {
    const int code = sqlite3_errcode(db);
    return Error(message, code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

Error sqliteError(sqlite3* db) {
    return sqliteError(db, QString::fromUtf8(sqlite3_errmsg(db)));
}
