#pragma once

#include "ClientDataSet.h"

#include <QObject>
#include <functional>
#include <vector>

// Connects a dataset to the controls bound to it: tells them when the data,
// the current record, a field or the state changes, and asks them to write
// what is being typed before a post.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(ClientDataSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const { return m_dataSet; }

    // Runs the handler when a post is about to happen, so that a control
    // writes what is being typed; what it throws stops the post. The
    // handler is dropped with its owner.
    void addUpdateRecordHandler(QObject *owner, std::function<void()> handler);

signals:
    // Rows came, went or were reordered; controls re-read everything.
    void dataSetChanged();
    // The cursor moved to another record.
    void dataSetScrolled();
    // A field of the current record took a new value.
    void recordChanged(const Field *field);
    // The dataset went into or out of editing.
    void stateChanged();

private:
    friend class ClientDataSet;
    void dataEvent(DataEvent event, const Field *field);

    ClientDataSet *m_dataSet = nullptr;
    std::vector<std::pair<QObject *, std::function<void()>>> m_updateHandlers;
};

// Keeps the controls of a dataset still for as long as it lives; when the
// outermost guard ends, the controls get one change notice.
class DisableControlsGuard
{
public:
    explicit DisableControlsGuard(ClientDataSet &dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~DisableControlsGuard() { m_dataSet.enableControls(); }
    DisableControlsGuard(const DisableControlsGuard &) = delete;
    DisableControlsGuard &operator=(const DisableControlsGuard &) = delete;

private:
    ClientDataSet &m_dataSet;
};
