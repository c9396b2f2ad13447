/*
 * Asks the server's catalogue for a table's columns, maps each type to a kind the store can hold,
 * and builds the SQL text of later reads from them. read() fills in the whole layout; the other
 * methods only derive from it. infos() and selectList() walk the columns in the same order, so the
 * nth value of a row read belongs to the nth column of the store.
 */
#include "store/postgres/PgTableLayout.h"

#include "app/Error.h"
#include "store/postgres/PgConnection.h"

#include <QStringList>

#include <algorithm>

namespace {

// Quoting keeps capitals and reserved words intact; a quote inside is doubled, so a"b becomes
// "a""b".
QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

PgTableLayout PgTableLayout::read(PgConnection& connection, const QString& tableName) {
    PgTableLayout layout;
    layout.tableName_ = tableName;
    // An unknown table makes to_regclass NULL, which matches no row instead of raising an error.
    // System columns have numbers below 1, and dropped ones stay in the catalogue, so both are
    // filtered out. For a domain the number is that of its base type, while format_type still
    // gives the domain's own name.
    const PgResult columns = connection.exec(
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod),"
                       " CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END::int,"
                       " c.relkind = 'r'"
                       " FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
                       " JOIN pg_class c ON c.oid = a.attrelid"
                       " WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped"
                       " ORDER BY a.attnum"),
        tableName.toUtf8());
    if (columns.rows() == 0)
        throw Error(QStringLiteral("no such table: ") + tableName);
    // The table's kind is repeated on every row, so the first is enough.
    layout.plainTable_ = QByteArrayView(columns.value(0, 3)) == "t";
    for (int row = 0; row < columns.rows(); ++row) {
        Column column;
        column.name = QString::fromUtf8(columns.value(row, 0));
        const QString declared = QString::fromUtf8(columns.value(row, 1));
        column.type = QByteArray(columns.value(row, 2)).toUInt();
        switch (column.type) {
        case Int2:
        case Int4:
        case Int8:
            column.kind = ColumnKind::Integer;
            break;
        case Float4:
        case Float8:
            column.kind = ColumnKind::Real;
            break;
        case Date:
        case Timestamp:
        case TimestampTz:
            column.kind = ColumnKind::DateTime;
            break;
        case Text:
        case Varchar:
        // A varchar column named "Time" becomes DateTime here but keeps its type Varchar, so
        // selectList() passes its text on unconverted.
        case Bpchar:
            // The writer keeps times as text in its own form, as in the file.
            column.kind = column.name.compare(u"time", Qt::CaseInsensitive) == 0 ||
                                  columnKindOfDeclaredType(declared) == ColumnKind::DateTime
                              ? ColumnKind::DateTime
                              : ColumnKind::Text;
            break;
        case Xid8:
            // The continue skips the push below: txid is never selected or stored, only used to
            // filter and sort. An xid8 column of another name falls through to the error.
            if (column.name == u"txid") {
                layout.hasTxid_ = true;
                continue;
            }
            [[fallthrough]];
        default:
            throw Error(QStringLiteral("Column %1 of table %2 has the type %3, which cannot be "
                                       "read; use text, varchar, integer, bigint, double "
                                       "precision, timestamp or timestamptz")
                            .arg(column.name, tableName, declared));
        }
        // Case counts here, since order() writes id unquoted and the server folds that to lower
        // case.
        layout.hasId_ = layout.hasId_ || column.name == u"id";
        layout.columns_.push_back(column);
    }
    // Asking through to_regclass gives false when the table is absent; selecting from it would
    // fail and abort the caller's transaction.
    layout.hasChangeCount_ = connection.value(QStringLiteral(
                                 "SELECT to_regclass('coorpos_table_changes') IS NOT NULL")) == "t";
    return layout;
}

std::vector<ColumnStore::ColumnInfo> PgTableLayout::infos() const {
    std::vector<ColumnStore::ColumnInfo> infos;
    for (const Column& column : columns_)
        infos.push_back({column.name, column.kind});
    return infos;
}

bool PgTableLayout::isTypedTime(unsigned type) {
    return type == Date || type == Timestamp || type == TimestampTz;
}

QString PgTableLayout::selectList() const {
    QStringList names;
    for (const Column& column : columns_) {
        const QString name = quotedName(column.name);
        // A timestamp of 1970-01-02 00:00:00 is thus read as 86400 seconds.
        names.append(isTypedTime(column.type) ? QStringLiteral("extract(epoch FROM %1)").arg(name)
                                              : name);
    }
    return names.join(QStringLiteral(", "));
}

// By id, as a whole read holds the rows; without ids, by writing transaction.
QString PgTableLayout::order() const {
    if (hasId_)
        return QStringLiteral(" ORDER BY id");
    return hasTxid_ ? QStringLiteral(" ORDER BY txid") : QString();
}

// COPY of a table itself skips the executor, which a query's rows pass
// through: the server's side costs a few percent less. Views, partitioned
// tables and typed times need the query.
QString PgTableLayout::wholeTable() const {
    const bool plainColumns = std::none_of(columns_.begin(), columns_.end(),
                                           [](const Column& c) { return isTypedTime(c.type); });
    // COPY's table form takes bare column names only, so one extract() forces the query.
    if (plainTable_ && plainColumns)
        return QStringLiteral("%1 (%2)").arg(tableName_, selectList());
    return QStringLiteral("(SELECT %1 FROM %2)").arg(selectList(), tableName_);
}

bool PgTableLayout::operator==(const PgTableLayout& other) const {
    // Equal sizes make the index below valid for both. The change count is left out: readSince
    // checks it through readsExactly(). Columns in another order make the layouts differ, as rows
    // are matched by position.
    if (columns_.size() != other.columns_.size() || hasTxid_ != other.hasTxid_)
        return false;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].name != other.columns_[c].name ||
            columns_[c].type != other.columns_[c].type)
            return false;
    }
    return true;
}
