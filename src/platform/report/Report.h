#pragma once

#include "PreparedReport.h"
#include "ReportBand.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>

class ClientDataSet;

// A banded report laid out at run time on A4 pages: the page header and
// footer on every page, the column header under the page header, one detail
// per row of the dataset (or none without one), group headers and footers
// where a group's key changes, and the summary after the last row. Preparing
// it walks the dataset once and gives a PreparedReport, which is what is
// previewed, printed, saved and exported.
class Report
{
public:
    struct Group
    {
        std::function<QVariant()> key;
        ReportBand header{BandKind::GroupHeader};
        ReportBand footer{BandKind::GroupFooter};
    };

    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres

    ReportBand pageHeader{BandKind::PageHeader};
    ReportBand columnHeader{BandKind::ColumnHeader};
    ReportBand detail{BandKind::Detail};
    ReportBand summary{BandKind::Summary};
    ReportBand pageFooter{BandKind::PageFooter};
    // Groups nest in the order they are added, the first outermost.
    Group &addGroup(std::function<QVariant()> key);

    // The rows the details print; the dataset's current row is kept.
    void setDataSet(ClientDataSet *dataSet) { m_dataSet = dataSet; }
    ClientDataSet *dataSet() const { return m_dataSet; }

    // Millimetres, as the page lies, and between the margins.
    QSizeF pageSize() const;
    double printableWidth() const;
    double printableHeight() const;

    // While preparing: the page being laid out (from 1) and the dataset row
    // being printed (from 0), for computed values and before-print hooks.
    int pageNumber() const;
    int rowNumber() const;

    std::shared_ptr<PreparedReport> prepare();
    // Lays the pages out into the given report, which tells whoever watches
    // it of each page as it is ready.
    void prepare(PreparedReport &into);

    // Shows the report in the program's preview while it is being prepared;
    // returns when the preview is closed.
    void preview();

private:
    class Layout;

    ClientDataSet *m_dataSet = nullptr;
    std::deque<Group> m_groups;
    Layout *m_layout = nullptr;
};
