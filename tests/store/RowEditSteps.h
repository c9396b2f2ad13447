#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

// The edits a re-read makes to a column, made to it and to a plain list of
// its values alike: "tN" a truncate to N rows, "eA-B" rows A to B - 1
// removed, "r" the rows reversed. False for a step of another kind.
template <typename Column, typename Value>
bool applyRowEdit(const QString& step, Column& column, std::vector<Value>& model) {
    const QString argument = step.mid(1);
    switch (step[0].toLatin1()) {
    case 't':
        column.truncate(argument.toUInt());
        model.resize(argument.toUInt());
        return true;
    case 'e': {
        const QStringList range = argument.split(u'-');
        column.eraseRows(range[0].toUInt(), range[1].toUInt());
        model.erase(model.begin() + range[0].toInt(), model.begin() + range[1].toInt());
        return true;
    }
    case 'r': {
        std::vector<quint32> order(model.size());
        std::iota(order.rbegin(), order.rend(), 0u);
        column.reorder(order);
        std::reverse(model.begin(), model.end());
        return true;
    }
    }
    return false;
}
