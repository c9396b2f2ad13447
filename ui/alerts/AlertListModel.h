#pragma once

#include "alerts/AlertLog.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>

// The alert log as the panel lists it, one row an entry, newest first: time,
// radio, member, what happened, area, and "Acknowledge" while the alert
// waits (bold then). A change tells only its own rows: a long list costs
// nothing at the next alert, and the log keeps only its newest entries.
class AlertListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Radio, Member, What, AreaName, AcknowledgeButton, ColumnCount };

    explicit AlertListModel(QObject* parent = nullptr);

    const AlertLog& log() const { return log_; }
    // Members' names by radio id, as the radio tree shows them.
    void setMemberNames(const QHash<qint32, QString>& names);
    void add(const QList<Alert>& alerts);
    // False when no entry has that serial.
    bool acknowledge(quint64 serial);
    void acknowledgeAll();
    // The texts of the columns before the button's.
    QStringList texts(const Alert& alert) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(const Alert& alert, int column) const;

    AlertLog log_;
    QHash<qint32, QString> names_;
    QFont bold_;
};
