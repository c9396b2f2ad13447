/*
 * Unfolds the runs into one txid per row, in row order.
 */
#include "store/postgres/TransactionRuns.h"

std::vector<qint64> TransactionRuns::perRow() const {
    std::vector<qint64> txids;
    for (const Run& run : runs_)
        txids.insert(txids.end(), run.rows, run.txid);
    return txids;
}
