#pragma once

#include <QtGlobal>

#include <vector>

// Each row's writing transaction (txid) as runs of rows that share one: a
// writer commits a batch of reports at a time, so the runs of a table of
// millions number thousands where a value a row took tens of megabytes.
class TransactionRuns {
public:
    struct Run {
        qint64 txid;
        quint32 rows;
    };

    void append(qint64 txid) {
        if (!runs_.empty() && runs_.back().txid == txid)
            ++runs_.back().rows;
        else
            runs_.push_back({txid, 1});
    }
    const std::vector<Run>& runs() const { return runs_; }
    // Every row's transaction, for a sort by them.
    std::vector<qint64> perRow() const;

private:
    std::vector<Run> runs_;
};
