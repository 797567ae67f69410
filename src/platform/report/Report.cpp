/*
 * Turns the bands of a report into finished pages. prepare() keeps a Layout on the stack and
 * publishes it through m_layout while it runs, so that hooks can ask for the page and row. The
 * Layout walks the dataset and passes each band through one function that measures it, breaks the
 * page if needed and adds items to the page in hand; finished pages move to the PreparedReport.
 * Stretching text goes through the same word breaking when measured and when placed, so both steps
 * see the same string.
 */
#include "Report.h"

#include "PageRenderer.h"
#include "ReportError.h"
#include "ReportPreview.h"
#include "ReportUnits.h"
#include "data/ClientDataSet.h"

#include <QFontMetricsF>
#include <QImage>
#include <map>

namespace {

// Text is measured on a device of 1200 dots per inch, the resolution PDF
// files are written at, so that what fits when laid out fits when printed.
class TextMeasure
{
public:
    TextMeasure() : m_device(1, 1, QImage::Format_Mono)
    {
        const int dotsPerMetre = qRound(Resolution / ReportUnits::MillimetresPerInch * 1000.0);
        m_device.setDotsPerMeterX(dotsPerMetre);
        m_device.setDotsPerMeterY(dotsPerMetre);
    }

    // Millimetres the text takes, down, within the width.
    double height(const QString &text, const ReportFont &font, double widthMm, bool wordWrap)
    {
        const QFontMetricsF &metrics = metricsOf(font);
        const double dotsPerMm = Resolution / ReportUnits::MillimetresPerInch;
        const double width = widthMm * dotsPerMm;
        if (text.isEmpty())
            return 0;
        // Without wrapping, or when one line fits, the height follows from the line breaks plus
        // one: two breaks give three lines.
        if (!wordWrap || (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width))
            return metrics.height() * (text.count(QLatin1Char('\n')) + 1) / dotsPerMm;
        return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height() / dotsPerMm;
    }

    // The text with a break allowed between any two characters of each word
    // wider than the line (U+200B, drawn as nothing): wrapping then keeps
    // such a word (a long address, a code without spaces) inside the width
    // instead of running it past the edge. Other words are left whole.
    QString breakLongWords(const QString &text, const ReportFont &font, double widthMm)
    {
        const QFontMetricsF &metrics = metricsOf(font);
        const double width = widthMm * Resolution / ReportUnits::MillimetresPerInch;
        if (metrics.horizontalAdvance(text) <= width)
            return text;
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            if (text.at(i).isSpace()) {
                out += text.at(i++);
                continue;
            }
            qsizetype fim = i;
            while (fim < text.size() && !text.at(fim).isSpace())
                ++fim;
            const QString word = text.mid(i, fim - i);
            if (metrics.horizontalAdvance(word) <= width) {
                out += word;
            } else {
                for (qsizetype k = 0; k < word.size(); ++k) {
                    out += word.at(k);
                    // No break goes after the last character, nor after a high surrogate, which
                    // would split a pair: a too wide ABCD gets three breaks, one after each of A,
                    // B and C.
                    if (k + 1 < word.size() && !word.at(k).isHighSurrogate())
                        out += QChar(0x200B);
                }
            }
            i = fim;
        }
        return out;
    }

private:
    static constexpr double Resolution = ReportUnits::TextDotsPerInch;

    // Metrics are built once per distinct font and then reused. The reference stays valid while
    // the cache grows, since a std::map does not move its entries.
    const QFontMetricsF &metricsOf(const ReportFont &font)
    {
        const auto key = std::make_tuple(font.family, font.pointSize, font.bold, font.italic);
        auto it = m_metrics.find(key);
        if (it == m_metrics.end())
            it = m_metrics.emplace(key, QFontMetricsF(PageRenderer::qFont(font), &m_device)).first;
        return it->second;
    }

    QImage m_device;
    std::map<std::tuple<QString, double, bool, bool>, QFontMetricsF> m_metrics;
};

} // namespace

// The state of one preparation: the page being filled and where.
class Report::Layout
{
public:
    Layout(Report &report, PreparedReport &out) : m_report(report), m_out(out) {}

    void run();
    // The page in hand is not in m_out yet, hence the one added: with two pages finished this
    // gives 3.
    int pageNumber() const { return m_out.pageCount() + 1; }
    int rowNumber() const { return m_row; }

private:
    void startPage();
    void endPage();
    void print(ReportBand &band, bool breakable = true);
    QString textOf(const ReportElement &element) const;
    double bandHeight(const ReportBand &band, std::vector<double> &textHeights);
    double footerTop() const;

    Report &m_report;
    PreparedReport &m_out;
    PreparedPage m_page;
    double m_y = 0;
    bool m_bodyOnPage = false; // a band beyond the headers is on the page
    int m_row = -1;
    TextMeasure m_measure;
};

Report::Report() = default;
Report::~Report() = default;

// The reference stays usable after further groups are added, because a deque does not move its
// elements when it grows at the end.
Report::Group &Report::addGroup(std::function<QVariant()> key)
{
    m_groups.push_back({});
    m_groups.back().key = std::move(key);
    return m_groups.back();
}

QSizeF Report::pageSize() const
{
    return orientation == QPageLayout::Landscape ? ReportUnits::a4().transposed() : ReportUnits::a4();
}

double Report::printableWidth() const
{
    return pageSize().width() - margins.left() - margins.right();
}

double Report::printableHeight() const
{
    return pageSize().height() - margins.top() - margins.bottom();
}

int Report::pageNumber() const
{
    return m_layout ? m_layout->pageNumber() : 0;
}

int Report::rowNumber() const
{
    return m_layout ? m_layout->rowNumber() : -1;
}

std::shared_ptr<PreparedReport> Report::prepare()
{
    auto prepared = std::make_shared<PreparedReport>();
    prepare(*prepared);
    return prepared;
}

// m_layout points at a local object, so it is cleared on both ways out; otherwise pageNumber() and
// rowNumber() would follow a dangling pointer.
void Report::prepare(PreparedReport &into)
{
    into.title = title;
    into.orientation = orientation;
    Layout layout(*this, into);
    m_layout = &layout;
    try {
        layout.run();
    } catch (...) {
        m_layout = nullptr;
        throw;
    }
    m_layout = nullptr;
}

// The lambda shares ownership of the pages but holds the report by plain pointer, so this report
// must outlive the last call of it.
void Report::preview()
{
    auto prepared = std::make_shared<PreparedReport>();
    ReportPreview::show(prepared, [this, prepared] { prepare(*prepared); });
}

// Without an active dataset there are no details or groups, but a page is still started, given the
// summary and finished.
void Report::Layout::run()
{
    ClientDataSet *ds = m_report.m_dataSet;
    startPage();
    if (ds && ds->isActive()) {
        const Bookmark kept = ds->bookmark();
        ds->disableControls();
        try {
            std::vector<QVariant> keys(m_report.m_groups.size());
            bool firstRow = true;
            for (ds->first(); !ds->eof(); ds->next()) {
                ++m_row;
                // The first group whose key changed closes the inner ones and opens anew.
                size_t changed = m_report.m_groups.size();
                // Every key is read even after a change is found, so that keys holds the whole
                // current row for the next comparison. With three groups, a change in the second
                // sets changed to 1, and the third is reopened even if its own key is equal.
                for (size_t g = 0; g < m_report.m_groups.size(); ++g) {
                    const QVariant key = m_report.m_groups[g].key();
                    if (changed == m_report.m_groups.size() && (firstRow || key != keys[g]))
                        changed = g;
                    keys[g] = key;
                }
                // Innermost first: with three groups and changed at 1, footers 2 and 1 print. The
                // decrement sits in the test because an unsigned g could never fall below zero.
                if (!firstRow)
                    for (size_t g = m_report.m_groups.size(); g-- > changed;)
                        print(m_report.m_groups[g].footer);
                for (size_t g = changed; g < m_report.m_groups.size(); ++g)
                    print(m_report.m_groups[g].header);
                print(m_report.detail);
                firstRow = false;
            }
            // If firstRow is still set, no row was printed and no group is open to close.
            if (!firstRow)
                for (size_t g = m_report.m_groups.size(); g-- > 0;)
                    print(m_report.m_groups[g].footer);
        } catch (...) {
            ds->enableControls();
            throw;
        }
        m_row = -1;
        if (ds->bookmarkValid(kept))
            ds->gotoBookmark(kept);
        ds->enableControls();
    }
    print(m_report.summary);
    endPage();
    m_out.finish();
}

// Where body bands must stop: on portrait A4 with a bottom margin of 10 and a footer of 8, 297 -
// 10 - 8 = 279.
double Report::Layout::footerTop() const
{
    const double bottom = m_report.pageSize().height() - m_report.margins.bottom();
    return m_report.pageFooter.isEmpty() ? bottom : bottom - m_report.pageFooter.height;
}

// The headers print as not breakable. Otherwise print() could call back here, and they would count
// as body, so that an oversized first band would leave behind a page with headers alone.
void Report::Layout::startPage()
{
    m_page = {};
    m_y = m_report.margins.top();
    m_bodyOnPage = false;
    print(m_report.pageHeader, false);
    print(m_report.columnHeader, false);
}

// The footer goes to its fixed place however short the body is. m_page is left moved from, so
// startPage() must run before anything else prints.
void Report::Layout::endPage()
{
    if (!m_report.pageFooter.isEmpty()) {
        m_y = footerTop();
        print(m_report.pageFooter, false);
    }
    m_out.addPage(std::move(m_page));
}

// A computed value wins over a field, and a field over fixed text. A stretching text is asked for
// twice, once to measure and once to place, so its value function must not count or add up on each
// call.
QString Report::Layout::textOf(const ReportElement &element) const
{
    if (element.value)
        return element.value();
    if (!element.fieldName.isEmpty()) {
        ClientDataSet *ds = m_report.m_dataSet;
        if (!ds)
            throw ReportError(QStringLiteral("O relatório não tem dados para o campo \"%1\".").arg(element.fieldName));
        return ds->fieldByName(element.fieldName).displayText();
    }
    return element.text;
}

// Fills textHeights with one entry per element, 0 for those that do not stretch. An element at top
// 1 with height 4, a text of 9 and a padding of 1 needs 1 + 9 + 1 = 11, so a band of 6 grows to
// 11.
double Report::Layout::bandHeight(const ReportBand &band, std::vector<double> &textHeights)
{
    double height = band.height;
    textHeights.assign(band.elements.size(), 0);
    for (size_t i = 0; i < band.elements.size(); ++i) {
        const ReportElement &element = band.elements[i];
        if (element.kind != PageItem::Kind::Text || !element.stretch)
            continue;
        const QString text = element.wordWrap
                                 ? m_measure.breakLongWords(textOf(element), element.font, element.rect.width())
                                 : textOf(element);
        textHeights[i] = m_measure.height(text, element.font, element.rect.width(), element.wordWrap);
        height = qMax(height, element.rect.top() + qMax(element.rect.height(), textHeights[i]) + band.stretchPadding);
    }
    return height;
}

void Report::Layout::print(ReportBand &band, bool breakable)
{
    // An empty band is left out before its hook is asked. The hook runs ahead of the measuring
    // because it may change the band, and so ahead of the page breaks below: pageNumber() still
    // gives the old page there.
    if (band.isEmpty() || (band.beforePrint && !band.beforePrint(band)))
        return;
    if (breakable && band.forceNewPage && m_bodyOnPage) {
        endPage();
        startPage();
    }
    std::vector<double> textHeights;
    const double height = bandHeight(band, textHeights);
    // A band that does not fit, with the room it wants below it, goes to the
    // next page, unless the page holds nothing but its headers: a band taller
    // than a page prints, cut.
    if (breakable && m_bodyOnPage && m_y + height + band.spaceBelow > footerTop()) {
        endPage();
        startPage();
    }
    const double left = m_report.margins.left();
    // Taken after the breaks, since startPage() moves m_y.
    const QRectF whole(left, m_y, m_report.printableWidth(), height);
    const qint32 row = band.kind() == BandKind::Detail || band.kind() == BandKind::GroupHeader
            || band.kind() == BandKind::GroupFooter
        ? m_row
        : -1;
    // The column is the element's index in the band, or -1 for the background and the bottom line,
    // which are not elements.
    auto item = [&](PageItem::Kind kind, const QRectF &rect, int column) {
        PageItem out;
        out.kind = kind;
        out.rect = rect;
        out.band = band.kind();
        out.row = row;
        out.column = column;
        return out;
    };
    if (band.background.isValid()) {
        PageItem fill = item(PageItem::Kind::Box, whole, -1);
        fill.fill = band.background;
        fill.lineWidth = 0;
        m_page.items.push_back(std::move(fill));
    }
    for (size_t i = 0; i < band.elements.size(); ++i) {
        const ReportElement &element = band.elements[i];
        QRectF rect = element.rect.translated(left, m_y);
        if (element.stretch)
            rect.setHeight(qMax(rect.height(), textHeights[i]));
        PageItem out = item(element.kind, rect, int(i));
        out.color = element.color;
        out.lineWidth = element.lineWidth;
        out.fill = element.fill;
        if (element.kind == PageItem::Kind::Text) {
            out.text = element.wordWrap ? m_measure.breakLongWords(textOf(element), element.font, rect.width())
                                        : textOf(element);
            out.font = element.font;
            out.flags = int(element.alignment) | (element.wordWrap ? int(Qt::TextWordWrap) : 0);
            // Only fixed text is marked, so data that happens to contain {page} is not taken for a
            // page number.
            out.pageNumbers = element.fieldName.isEmpty() && !element.value
                && (element.text.contains(QLatin1String("{page}")) || element.text.contains(QLatin1String("{pages}")));
        } else if (element.kind == PageItem::Kind::Image) {
            out.image = element.image;
        }
        m_page.items.push_back(std::move(out));
    }
    if (band.bottomLine) {
        // Drawn inside the band, so that the next band's background does not cover half of it.
        PageItem rule = item(PageItem::Kind::Rule, {}, -1);
        const double y = whole.bottom() - rule.lineWidth / 2;
        rule.rect = QRectF(QPointF(whole.left(), y), QPointF(whole.right(), y));
        m_page.items.push_back(std::move(rule));
    }
    // spaceBelow is only tested, not used up: the next band starts right under this one.
    m_y += height;
    if (breakable)
        m_bodyOnPage = true;
}
