#pragma once
// The link between data-aware controls and a dataset that a module may re-point: controls bound
// to the source follow it when it is given another dataset.
#include "DataSet.h"
#include <QObject>
#include <QPointer>

namespace db {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr, DataSet *dataSet = nullptr)
        : QObject(parent), m_dataSet(dataSet) {}
    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *d) {
        if (m_dataSet == d) return;
        m_dataSet = d;
        emit dataSetChanged(d);
    }

signals:
    void dataSetChanged(db::DataSet *dataSet);

private:
    QPointer<DataSet> m_dataSet;
};

} // namespace db
