#pragma once

#include "PageItem.h"

#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct PreparedPage
{
    std::vector<PageItem> items;
    bool operator==(const PreparedPage &) const = default;
};

// A report laid out page by page: what the preview shows, the printer
// prints and the exports write, without running the report again. Saved and
// loaded as a ".QRP" file of the program's own: the bytes "DUNOQRP", a
// format version, the length of the contents, the contents (title,
// orientation and the items of each page, in a QDataStream) and their
// SHA-1, so that a foreign or damaged file is refused whole.
class PreparedReport
{
public:
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // Millimetres, as the page lies.
    QSizeF pageSize() const;
    int pageCount() const { return int(m_pages.size()); }
    const PreparedPage &page(int index) const { return m_pages.at(size_t(index)); }
    // The preparation has delivered its last page.
    bool isComplete() const { return m_complete; }

    // Told, with the page's number (from 1), each time a page is ready,
    // and once more when the last one is.
    std::function<void(int pageNumber)> onPageReady;

    void addPage(PreparedPage page);
    void finish();

    // The text as it is drawn on the page (index from 0): "{page}" and
    // "{pages}" filled in.
    QString textOf(const PageItem &item, int pageIndex) const;

    // Throw ReportError with a message for the user.
    void save(const QString &path) const;
    static std::shared_ptr<PreparedReport> load(const QString &path);

    bool operator==(const PreparedReport &other) const
    {
        return title == other.title && orientation == other.orientation && m_pages == other.m_pages;
    }

private:
    std::vector<PreparedPage> m_pages;
    bool m_complete = false;
};
