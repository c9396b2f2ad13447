#pragma once

#include "app/Error.h"

struct sqlite3;

// The connection's last failure with its message, marked busy when a lock
// held by another connection outlasted the busy timeout.
Error sqliteError(sqlite3* db, const QString& message);
Error sqliteError(sqlite3* db);
