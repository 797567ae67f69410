// Measures the report engine against the floor of drawing the same texts:
//   report_ratio  preparing a 20,000-row, 8-column list report and writing its PDF
//                 / drawing the same cell texts at the same places with QPainter::drawText
//                   straight onto a QPdfWriter, page by page
#include "BenchSupport.h"
#include "data/ClientDataSet.h"
#include "report/PageRenderer.h"
#include "report/Report.h"
#include "report/ReportExport.h"
#include "report/ReportUnits.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The two sizes are shared by the data, the layout and the printed line, so a change here moves
// all three together.
constexpr int Rows = 20'000;
constexpr int Columns = 8;

// Defines the fields c0 to c7 first, because createDataSet() builds the set from them, and then
// adds the rows one by one. shape() binds its cells to the same names, so the naming pattern must
// stay equal in both.
void fill(ClientDataSet &ds)
{
    for (int c = 0; c < Columns; ++c)
        ds.addField({.name = QStringLiteral("c%1").arg(c), .type = FieldType::String, .size = 40});
    ds.createDataSet();
    // The fixed seed gives the same texts on each run, so that results can be compared.
    QRandomGenerator random(3);
    for (int r = 0; r < Rows; ++r) {
        ds.append();
        for (int c = 0; c < Columns; ++c)
            ds.field(c).setValue(bench::randomName(random) + QLatin1Char(' ') + bench::randomName(random));
        ds.post();
    }
}

// Laid out as the list windows' generic report is: eight columns of text
// that wrap and grow, on landscape A4.
void shape(Report &report, ClientDataSet &ds)
{
    report.title = QStringLiteral("ZIV - Zivalta");
    report.orientation = QPageLayout::Landscape;
    report.setDataSet(&ds);
    report.pageHeader.height = 12;
    report.pageHeader.addText({0, 0, 150, 6}, report.title, {.pointSize = 12, .bold = true});
    report.pageHeader.addText({150, 0, report.printableWidth() - 150, 6}, QStringLiteral("Página: {page}"), {},
                              Qt::AlignRight | Qt::AlignTop);
    // Eight columns leave seven gaps of 2 between them. With a printable width of 270 that is (270
    // - 14) / 8 = 32, so columns start at 0, 34, 68 and so on, and the last one runs from 238 to
    // 270.
    const double width = (report.printableWidth() - 2 * (Columns - 1)) / Columns;
    report.columnHeader.height = 5;
    report.detail.height = 5;
    for (int c = 0; c < Columns; ++c) {
        const double x = c * (width + 2);
        report.columnHeader.addText({x, 0, width, 5}, QStringLiteral("Coluna %1").arg(c + 1), {.bold = true});
        ReportElement &cell = report.detail.addField({x, 0.5, width, 4}, QStringLiteral("c%1").arg(c));
        cell.wordWrap = true;
        cell.stretch = true;
    }
    report.detail.bottomLine = true;
    report.summary.height = 6;
    // The lambda holds ds by reference and counts the records when it is called, so ds must
    // outlive the preparation of the report.
    report.summary.addValue({0, 1, 80, 5}, [&ds] { return QString::number(ds.recordCount()) + QStringLiteral(" registro(s)"); },
                            {.bold = true});
    report.pageFooter.height = 6;
    report.pageFooter.addText({0, 1, 100, 5}, QStringLiteral("DUNO - Dunoval"), {.bold = true});
}

// The floor: every text of the prepared pages drawn where it stands, with
// no engine in between.
double measureFloor(const PreparedReport &prepared, const QString &path)
{
    // The watch starts before the writer is built, so opening the file counts towards the floor.
    const bench::Stopwatch watch;
    QPdfWriter pdf(path);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), prepared.orientation, QMarginsF(0, 0, 0, 0),
                                  QPageLayout::Millimeter));
    QPainter painter(&pdf);
    // Item rectangles are in millimetres and the painter works in device dots. At 1200 dots per
    // inch this gives about 47.2 dots per millimetre, so an x of 10 lands near dot 472.
    const double dotsPerMm = pdf.resolution() / ReportUnits::MillimetresPerInch;
    for (int p = 0; p < prepared.pageCount(); ++p) {
        // The writer already starts on its first page, so three prepared pages need two calls.
        if (p > 0)
            pdf.newPage();
        for (const PageItem &item : prepared.page(p).items) {
            if (item.kind != PageItem::Kind::Text)
                continue;
            painter.setFont(PageRenderer::qFont(item.font));
            const QRectF &r = item.rect;
            painter.drawText(QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm),
                             item.flags, item.text);
        }
    }
    // Ending the painter completes the PDF, which has to happen before the watch is read.
    painter.end();
    return watch.nanoseconds();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is built, so this must come first.
    // No display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    ClientDataSet ds;
    fill(ds);
    Report report;
    shape(report, ds);

    // Started after fill() and shape(), so neither is timed. The watch keeps running between its
    // two readings: engine includes prepare, and the PDF share is their difference.
    const bench::Stopwatch watch;
    const auto prepared = report.prepare();
    const double prepare = watch.nanoseconds();
    ReportExport::toPdf(*prepared, dir.filePath(QStringLiteral("relatorio.pdf")));
    const double engine = watch.nanoseconds();
    const double floor = measureFloor(*prepared, dir.filePath(QStringLiteral("piso.pdf")));

    std::printf("report: %d rows x %d columns, %d pages\n", Rows, Columns, prepared->pageCount());
    std::printf("report: floor %.0f ms, engine %.0f ms (prepare %.0f ms, PDF %.0f ms)\n", floor / 1e6, engine / 1e6,
                prepare / 1e6, (engine - prepare) / 1e6);
    // An engine time of 900 ms over a floor of 600 ms prints 1.50.
    std::printf("report_ratio=%.2f\n", engine / floor);
    return 0;
}
