/*
 * Writes the pages of a prepared report in four formats. toPdf() paints them through PageRenderer,
 * while toHtml() places the items itself; toText() and toCsv() share linesOf(), which rebuilds
 * lines from the positions of the texts. These last three build their output in memory and hand it
 * to write(), so the file is opened only once the content is complete. Each format ends in a
 * QSaveFile commit, and without that commit a file already at the path stays as it was.
 */
#include "ReportExport.h"

#include "PageRenderer.h"
#include "PreparedReport.h"
#include "ReportError.h"
#include "ReportUnits.h"
#include "text/FailureText.h"
#include "text/Windows1252.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace {

ReportError cannotWrite(const QString &path, const QString &detail)
{
    return ReportError(
        FailureText::withDetail(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path), detail));
}

// A short write counts as a failure like the others. The commit comes last, since it is what puts
// the bytes under the real name; leaving before it drops the temporary file.
void write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw cannotWrite(path, file.errorString());
}

// The texts of a page grouped into lines: those whose tops lie within a
// millimetre of each other, left to right.
struct LineItem
{
    double left;
    double right;
    bool alignRight;
    QString text;
};

// Sorts by top, cuts into lines, then sorts each line by left edge. Both sorts are stable, so
// texts at equal positions keep their order on the page.
std::vector<std::vector<LineItem>> linesOf(const PreparedReport &report, int pageIndex)
{
    std::vector<const PageItem *> texts;
    for (const PageItem &item : report.page(pageIndex).items)
        if (item.kind == PageItem::Kind::Text)
            texts.push_back(&item);
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem *a, const PageItem *b) {
        return a->rect.top() < b->rect.top();
    });
    std::vector<std::vector<LineItem>> lines;
    double lineTop = -1e9;
    for (const PageItem *item : texts) {
        // Measured from the line's first text, not the previous one, so small steps do not add up:
        // of tops 10.0, 10.8 and 11.2 the last starts a new line.
        if (item->rect.top() - lineTop > 1.0) {
            lines.emplace_back();
            lineTop = item->rect.top();
        }
        QString text = report.textOf(*item, pageIndex);
        // A text must stay on one output line; csvField() also relies on this, as it does not look
        // for line breaks.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.back().push_back({item->rect.left(), item->rect.right(), bool(item->flags & Qt::AlignRight), text});
    }
    for (auto &line : lines)
        std::stable_sort(line.begin(), line.end(), [](const LineItem &a, const LineItem &b) { return a.left < b.left; });
    return lines;
}

// Characters above 0x7e become numeric references, so é comes out as &#233; and does not depend on
// the charset of the file.
QString escapeHtml(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("<br>");
        else if (c.unicode() > 0x7e)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

// Quotes are doubled before the outer pair is added: 3" pipe becomes "3"" pipe". Text with neither
// comma nor quote is returned as it is.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// QString::number uses a point for decimals, as CSS needs, whatever the system's locale.
QString mm(double value)
{
    return QString::number(value, 'f', 2) + QLatin1String("mm");
}

QString cssColor(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

namespace ReportExport {

void toPdf(const PreparedReport &report, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(path, file.errorString());
    {
        // The inner block matters: the writer and the painter are gone before commit(), so the
        // whole document has reached the file by then.
        QPdfWriter pdf(&file);
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("DUNO - Dunoval"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), report.orientation, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf))
            throw cannotWrite(path, file.errorString());
        const double dotsPerMm = pdf.resolution() / ReportUnits::MillimetresPerInch;
        for (int p = 0; p < report.pageCount(); ++p) {
            // The writer starts with a page open, so only later pages need a new one.
            if (p > 0)
                pdf.newPage();
            PageRenderer::drawPage(report, p, painter, dotsPerMm);
        }
        painter.end();
    }
    if (!file.commit())
        throw cannotWrite(path, file.errorString());
}

void toHtml(const PreparedReport &report, const QString &path)
{
    const QSizeF page = report.pageSize();
    // The values go in through one arg() call, which replaces them in a single pass; a title
    // containing %2 is thus left alone.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><title>%1</title>\n"
                                  "<style>.pagina{position:relative;margin:0 auto 8mm auto;border:1px solid #ccc;"
                                  "width:%2;height:%3;overflow:hidden}.pagina div{position:absolute;overflow:hidden;"
                                  "white-space:pre-wrap}</style></head><body>\n")
                       .arg(escapeHtml(report.title), mm(page.width()), mm(page.height()));
    for (int p = 0; p < report.pageCount(); ++p) {
        html += QStringLiteral("<div class=\"pagina\">\n");
        for (const PageItem &item : report.page(p).items) {
            const QRectF &r = item.rect;
            // Width and height are at least 0.2 mm, so that a flat item does not vanish.
            QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                .arg(mm(r.left()), mm(r.top()), mm(qMax(r.width(), 0.2)), mm(qMax(r.height(), 0.2)));
            QString content;
            switch (item.kind) {
            case PageItem::Kind::Text:
                style += QStringLiteral("font-family:%1;font-size:%2pt;color:%3;")
                             .arg(escapeHtml(item.font.family), QString::number(item.font.pointSize), cssColor(item.color));
                if (item.font.bold)
                    style += QLatin1String("font-weight:bold;");
                if (item.font.italic)
                    style += QLatin1String("font-style:italic;");
                if (item.flags & Qt::AlignRight)
                    style += QLatin1String("text-align:right;");
                else if (item.flags & Qt::AlignHCenter)
                    style += QLatin1String("text-align:center;");
                if (!(item.flags & Qt::TextWordWrap))
                    style += QLatin1String("white-space:pre;");
                content = escapeHtml(report.textOf(item, p));
                break;
            case PageItem::Kind::Rule:
                // Replaces the common style instead of adding to it: the line is the top border of
                // a box without height.
                style = QStringLiteral("left:%1;top:%2;width:%3;height:0;border-top:%4 solid %5;")
                            .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(item.lineWidth), cssColor(item.color));
                break;
            case PageItem::Kind::Box:
                if (item.fill.isValid())
                    style += QStringLiteral("background:%1;").arg(cssColor(item.fill));
                if (item.lineWidth > 0)
                    style += QStringLiteral("border:%1 solid %2;").arg(mm(item.lineWidth), cssColor(item.color));
                break;
            case PageItem::Kind::Image:
                break;
            }
            html += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, content);
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    write(path, Windows1252::encode(html));
}

void toText(const PreparedReport &report, const QString &path)
{
    // Each text stands at the column its place on the page falls on, two
    // millimetres a character from the leftmost text; texts aligned to the
    // right end where their box does.
    double leftmost = 1e9;
    for (int p = 0; p < report.pageCount(); ++p)
        for (const PageItem &item : report.page(p).items)
            if (item.kind == PageItem::Kind::Text)
                leftmost = qMin(leftmost, item.rect.left());
    // With the leftmost text at 10, one at 50 starts in column (50 - 10) / 2 = 20.
    const auto column = [leftmost](double mm) { return qMax(0, int((mm - leftmost) / 2.0)); };
    QStringList out;
    for (int p = 0; p < report.pageCount(); ++p) {
        if (p > 0)
            out << QString();
        for (const auto &line : linesOf(report, p)) {
            QString text;
            for (const LineItem &item : line) {
                // A right-aligned text of 6 characters whose box ends at column 40 starts at 34.
                const int start = item.alignRight ? column(item.right) - int(item.text.size()) : column(item.left);
                // If the line already reaches the start or past it, one space parts the texts
                // instead, so nothing is overwritten and the text shifts right.
                if (text.size() < start)
                    text = text.leftJustified(start);
                else if (!text.isEmpty())
                    text += QLatin1Char(' ');
                text += item.text;
            }
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            out << text;
        }
    }
    write(path, Windows1252::encodeLines(out));
}

// Fields follow each other by position only: a line has as many as it has texts, and the headers
// and footers of each page come out as lines too.
void toCsv(const PreparedReport &report, const QString &path)
{
    QStringList out;
    for (int p = 0; p < report.pageCount(); ++p) {
        for (const auto &line : linesOf(report, p)) {
            QStringList fields;
            for (const LineItem &item : line)
                fields << csvField(item.text);
            out << fields.join(QLatin1Char(','));
        }
    }
    write(path, Windows1252::encodeLines(out));
}

}
