/*
 * Links one dataset to its bound controls by registering in the dataset's m_sources and turning
 * the events it receives into Qt signals. UpdateRecord is the exception: it calls the registered
 * handlers directly, so that what they throw reaches the caller.
 */
#include "DataSource.h"

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(ClientDataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

// Unregisters from the dataset, which would otherwise keep a pointer to a destroyed source.
DataSource::~DataSource()
{
    setDataSet(nullptr);
}

void DataSource::setDataSet(ClientDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.append(this);
    emit dataSetChanged();
}

void DataSource::addUpdateRecordHandler(QObject *owner, std::function<void()> handler)
{
    m_updateHandlers.emplace_back(owner, std::move(handler));
    connect(owner, &QObject::destroyed, this, [this, owner] {
        std::erase_if(m_updateHandlers, [owner](const auto &h) { return h.first == owner; });
    });
}

void DataSource::dataEvent(DataEvent event, const Field *field)
{
    switch (event) {
    case DataEvent::DataSetChange:
        emit dataSetChanged();
        break;
    case DataEvent::Scroll:
        emit dataSetScrolled();
        break;
    case DataEvent::RecordChange:
        emit recordChanged(field);
        break;
    case DataEvent::StateChange:
        emit stateChanged();
        break;
    case DataEvent::UpdateRecord: {
        // Iterates over a copy, because a handler may add or drop handlers and so invalidate the
        // member vector's iterators.
        const auto handlers = m_updateHandlers;
        for (const auto &h : handlers)
            h.second();
        break;
    }
    }
}
