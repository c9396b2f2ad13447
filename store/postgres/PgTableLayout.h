#pragma once

#include "store/ColumnStore.h"

#include <QString>

#include <vector>

class PgConnection;

// A table's columns on the server as the console reads them, and what the
// exact refresh needs of it: the writing transaction of each row (txid) and
// the count of changes in place that tools/pg-schema.sql keeps.
class PgTableLayout {
public:
    // The server's type numbers (pg_type.oid) of the types the console reads.
    enum Type : unsigned {
        Int8 = 20,
        Int2 = 21,
        Int4 = 23,
        Text = 25,
        Float4 = 700,
        Float8 = 701,
        Bpchar = 1042,
        Varchar = 1043,
        Date = 1082,
        Timestamp = 1114,
        TimestampTz = 1184,
        Xid8 = 5069,
    };

    struct Column {
        QString name;
        ColumnKind kind = ColumnKind::Text;
        unsigned type = 0; // the value's type on the server; a domain's base type
    };

    // Throws Error naming the table and column for a type the console cannot
    // read, and "no such table: <name>" as the SQLite file does.
    static PgTableLayout read(PgConnection& connection, const QString& tableName);

    const std::vector<Column>& columns() const { return columns_; }
    std::vector<ColumnStore::ColumnInfo> infos() const;
    // Rows can be read by the transaction that wrote them, and changes in
    // place are counted: a refresh reads only what was committed since.
    bool readsExactly() const { return hasTxid_ && hasChangeCount_; }
    // The select list of every read, and the order the server sorts one by.
    // Typed times are selected as seconds since 1970, which the text form
    // of COPY writes whatever the session's date style.
    QString selectList() const;
    QString order() const;
    // What a COPY of every row reads: the table with the select list's
    // columns where it can, else a query in parentheses.
    QString wholeTable() const;
    const QString& tableName() const { return tableName_; }
    // A date, timestamp or timestamptz, not a time kept as text.
    static bool isTypedTime(unsigned type);

    bool operator==(const PgTableLayout&) const;

private:
    QString tableName_;
    std::vector<Column> columns_;
    bool hasTxid_ = false;
    bool hasId_ = false;
    bool hasChangeCount_ = false;
    bool plainTable_ = false; // not a view or a partitioned table
};
