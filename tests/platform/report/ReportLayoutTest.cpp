/*
 * Prepares reports over small datasets and inspects the items laid out on each page: their band,
 * row, column, rectangle and fill. Most tests take the list shape from shapeReport and change one
 * thing, often through the detail band's beforePrint hook, which runs as rows are laid out and may
 * alter the band. Positions are in millimetres, and rows are counted from 0. The checks cover page
 * flow, growing rows, colours and rules, groups, oversized bands, forced page breaks and room kept
 * below a row.
 */
#include "ReportSamples.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <numeric>
#include <gtest/gtest.h>

namespace {

QStringList numbered(int count, const QString &text = QStringLiteral("Plano P%1: mensagem curta"))
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << text.arg(i);
    return out;
}

// The rows of the detail items on a page, in the order they were laid out.
std::vector<int> rowsOn(const PreparedReport &report, int page)
{
    // Column 0 is the number field, the first one added to the detail band, so each row is counted
    // once however many items it draws.
    std::vector<int> rows;
    for (const PageItem &item : report.page(page).items)
        if (item.band == BandKind::Detail && item.column == 0)
            rows.push_back(item.row);
    return rows;
}

} // namespace

TEST(ReportLayout, RowsFlowOverPagesUnderEveryPagesHeadersAndAboveItsFooter)
{
    ClientDataSet ds;
    fillErrorLines(ds, numbered(120));
    // Preparing walks through the whole dataset, so a record other than the first is made current
    // to show at the end that it is restored.
    ds.setRecNo(7);
    Report report;
    shapeReport(report, ds);
    const auto prepared = report.prepare();
    ASSERT_TRUE(prepared->isComplete());
    ASSERT_GE(prepared->pageCount(), 2);
    std::vector<int> rows;
    for (int p = 0; p < prepared->pageCount(); ++p) {
        const QStringList texts = textsOf(*prepared, p);
        EXPECT_EQ(texts.first(), QStringLiteral("Relatório de teste"));
        EXPECT_TRUE(texts.contains(QStringLiteral("Página: %1 de %2").arg(p + 1).arg(prepared->pageCount())));
        EXPECT_TRUE(texts.contains(QStringLiteral("Seqüencial")));
        EXPECT_EQ(texts.last(), QStringLiteral("DUNO - Dunoval"));
        for (const PageItem &item : prepared->page(p).items) {
            if (item.band == BandKind::Detail) {
                // The footer band starts at 297 - 10 - 6 = 281 mm: page height less the margin and
                // the footer's own height. Its text is placed 1 mm lower in the band, hence 282
                // below.
                EXPECT_LE(item.rect.bottom(), 297.0 - 10 - 6 + 1e-9) << "a row under the footer on page " << p + 1;
            } else if (item.band == BandKind::PageFooter) {
                EXPECT_NEAR(item.rect.top(), 297.0 - 10 - 6 + 1, 1e-9);
            }
        }
        const auto onPage = rowsOn(*prepared, p);
        rows.insert(rows.end(), onPage.begin(), onPage.end());
    }
    std::vector<int> expected(120);
    std::iota(expected.begin(), expected.end(), 0);
    // Comparing the whole sequence 0 to 119 catches a row that is lost, repeated or out of order
    // at a page break.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(ds.recNo(), 7); // the dataset's row is kept
}

TEST(ReportLayout, AWrappingTextGrowsItsBandAndPushesTheNextRowDown)
{
    ClientDataSet ds;
    // Each x becomes a word with a space, giving 60 words that can't fit on one line of the 150 mm
    // column.
    fillErrorLines(ds, {QStringLiteral("curta"), QString(60, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("palavra ")),
                      QStringLiteral("depois")});
    Report report;
    shapeReport(report, ds);
    const auto prepared = report.prepare();
    std::vector<QRectF> messages;
    for (const PageItem &item : prepared->page(0).items)
        if (item.band == BandKind::Detail && item.column == 1)
            messages.push_back(item.rect);
    ASSERT_EQ(messages.size(), 3u);
    // A message that fits on one line keeps the 5 mm given in shapeReport.
    EXPECT_DOUBLE_EQ(messages[0].height(), 5);
    EXPECT_GT(messages[1].height(), 10); // several lines
    EXPECT_NEAR(messages[2].top(), messages[1].bottom(), 1e-9);
}

TEST(ReportLayout, AWordLongerThanTheLineWrapsInsideItsColumnAndKeepsEveryCharacter)
{
    // One word of 400 characters, with no space where a line could break.
    const QString palavra = QString(200, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("Ab"));
    ClientDataSet ds;
    fillErrorLines(ds, {palavra, QStringLiteral("palavras curtas ficam inteiras")});
    Report report;
    shapeReport(report, ds);
    const auto prepared = report.prepare();
    std::vector<const PageItem *> messages;
    for (const PageItem &item : prepared->page(0).items)
        if (item.band == BandKind::Detail && item.column == 1)
            messages.push_back(&item);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_GT(messages[0]->rect.height(), 10) << "the word takes several lines";
    // The laid out text may carry zero-width spaces as places to break; without them it must equal
    // the original. The short message below is compared as it stands, so it must have gained none.
    EXPECT_EQ(QString(messages[0]->text).remove(QChar(0x200B)), palavra);
    EXPECT_EQ(messages[1]->text, QStringLiteral("palavras curtas ficam inteiras"));

    QFont fonte(messages[0]->font.family);
    fonte.setPointSizeF(messages[0]->font.pointSize);
    // The image is never drawn on. It only gives the font metrics a resolution of 1200 dots per
    // inch, which is about 47244 dots per metre.
    QImage pagina(1, 1, QImage::Format_Mono);
    pagina.setDotsPerMeterX(qRound(1200 / 25.4 * 1000));
    pagina.setDotsPerMeterY(qRound(1200 / 25.4 * 1000));
    const QFontMetricsF medida(fonte, &pagina);
    // Millimetres to dots: the 150 mm column is about 7087 dots wide. The check below allows one
    // dot more for rounding.
    const double largura = messages[0]->rect.width() * 1200 / 25.4;
    EXPECT_LE(medida.boundingRect(QRectF(0, 0, largura, 1e9), messages[0]->flags, messages[0]->text).width(),
              largura + 1);
}

TEST(ReportLayout, ABeforePrintHookColoursRowsAndTheColoursCanBeReadBack)
{
    // Grey and white in turn, so that the last row is white.
    for (const int count : {3, 4}) {
        ClientDataSet ds;
        fillErrorLines(ds, numbered(count));
        Report report;
        shapeReport(report, ds);
        const QColor grey = QColor::fromRgb(0xE9, 0xE9, 0xE9);
        // With 3 rows the first is white, with 4 it is grey, so both runs end on white.
        bool greyNext = count % 2 == 0;
        // The hook keeps state between calls, so the expected colours come out only if it runs
        // exactly once per row and in row order.
        report.detail.beforePrint = [&](ReportBand &band) {
            band.background = greyNext ? grey : QColor(Qt::white);
            greyNext = !greyNext;
            return true;
        };
        const auto prepared = report.prepare();
        QStringList colours;
        for (const PageItem &item : prepared->page(0).items)
            if (item.band == BandKind::Detail && item.kind == PageItem::Kind::Box)
                colours << (item.fill == grey ? QStringLiteral("cinza") : QStringLiteral("branco"));
        const QStringList expected = count == 3 ? QStringList{"branco", "cinza", "branco"}
                                                : QStringList{"cinza", "branco", "cinza", "branco"};
        EXPECT_EQ(colours, expected);
    }
}

TEST(ReportLayout, ARowsBottomLineLiesInsideItsBandSoTheNextRowsColourLeavesItWhole)
{
    ClientDataSet ds;
    fillErrorLines(ds, numbered(3));
    Report report;
    shapeReport(report, ds);
    report.detail.bottomLine = true;
    report.detail.beforePrint = [&](ReportBand &band) {
        // Rows 0 and 2 are grey and row 1 is white, so each row's box differs from the one after
        // it.
        band.background = report.rowNumber() % 2 == 0 ? QColor(0xE9, 0xE9, 0xE9) : QColor(Qt::white);
        return true;
    };
    const auto prepared = report.prepare();
    std::vector<PageItem> boxes, rules;
    for (const PageItem &item : prepared->page(0).items) {
        if (item.band == BandKind::Detail && item.kind == PageItem::Kind::Box)
            boxes.push_back(item);
        if (item.band == BandKind::Detail && item.kind == PageItem::Kind::Rule)
            rules.push_back(item);
    }
    ASSERT_EQ(boxes.size(), 3u);
    ASSERT_EQ(rules.size(), 3u);
    for (size_t i = 0; i < rules.size(); ++i) {
        // A rule is a rectangle without height, and its thickness spreads half to each side. The
        // next two checks therefore add or subtract half the line width before comparing with the
        // box.
        EXPECT_DOUBLE_EQ(rules[i].rect.top(), rules[i].rect.bottom());
        EXPECT_LE(rules[i].rect.bottom() + rules[i].lineWidth / 2, boxes[i].rect.bottom() + 1e-9) << i;
        EXPECT_GT(rules[i].rect.top() - rules[i].lineWidth / 2, boxes[i].rect.top()) << i;
    }
}

TEST(ReportLayout, GroupsOpenAndCloseWhereTheirKeyChanges)
{
    ClientDataSet ds;
    fillErrorLines(ds, {"a1", "a2", "b1"});
    Report report;
    report.setDataSet(&ds);
    report.detail.height = 5;
    report.detail.addField({0, 0, 50, 5}, QStringLiteral("Mensagem"));
    // The key is the first letter of the message, so a1 and a2 share a group and b1 opens another.
    // The function reads the dataset's current row, which is why it must be evaluated while the
    // rows are being walked.
    Report::Group &group = report.addGroup([&] { return ds.fieldByName(QStringLiteral("Mensagem")).asString().left(1); });
    group.header.height = 5;
    group.header.addValue({0, 0, 50, 5}, [&] { return QStringLiteral("grupo ") + ds.fieldByName(QStringLiteral("Mensagem")).asString().left(1); });
    group.footer.height = 5;
    group.footer.addText({0, 0, 50, 5}, QStringLiteral("fim"));
    report.summary.height = 5;
    report.summary.addValue({0, 0, 50, 5}, [&] { return QString::number(ds.recordCount()) + QStringLiteral(" registro(s)"); });
    // The first footer comes before the second header, and the last group is closed before the
    // summary. This report has no page bands, so nothing else appears in the list.
    EXPECT_EQ(textsOf(*report.prepare(), 0),
              (QStringList{"grupo a", "a1", "a2", "fim", "grupo b", "b1", "fim", "3 registro(s)"}));
}

TEST(ReportLayout, ABandTallerThanAPagePrintsCutInsteadOfLoopingAndAnEmptyReportHasOnePage)
{
    ClientDataSet ds;
    // The 4000 words are far more than a page can hold in one band. The band is cut at the page's
    // end rather than moved on again and again, so the count stays at one page.
    fillErrorLines(ds, {QString(4000, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("longo "))});
    Report report;
    shapeReport(report, ds);
    EXPECT_EQ(report.prepare()->pageCount(), 1);

    ClientDataSet empty;
    // Without rows the headers are still printed, and the page total is 1 rather than 0.
    fillErrorLines(empty, {});
    Report none;
    shapeReport(none, empty);
    const auto prepared = none.prepare();
    EXPECT_EQ(prepared->pageCount(), 1);
    EXPECT_TRUE(textsOf(*prepared, 0).contains(QStringLiteral("Página: 1 de 1")));
}

TEST(ReportLayout, ABandThatForcesANewPageStartsOneUnlessThePageHoldsOnlyItsHeaders)
{
    ClientDataSet ds;
    fillErrorLines(ds, {"a1", "a2", "b1", "c1"});
    Report report;
    shapeReport(report, ds);
    // The rows whose message ends in 1 start a page; the first of them
    // finds an empty page and stays on it.
    report.detail.beforePrint = [&](ReportBand &band) {
        // The band object is shared by the rows, so the flag is set for each of them, to false as
        // well; otherwise a2 would inherit the value from a1.
        band.forceNewPage = ds.fieldByName(QStringLiteral("Mensagem")).asString().endsWith(QLatin1Char('1'));
        return true;
    };
    const auto prepared = report.prepare();
    // An assertion, because the checks below read pages 1 and 2 by index.
    ASSERT_EQ(prepared->pageCount(), 3);
    EXPECT_EQ(rowsOn(*prepared, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(rowsOn(*prepared, 1), (std::vector<int>{2}));
    EXPECT_EQ(rowsOn(*prepared, 2), (std::vector<int>{3}));
    EXPECT_TRUE(textsOf(*prepared, 2).contains(QStringLiteral("Página: 3 de 3")));
}

TEST(ReportLayout, ABandThatWantsRoomBelowItGoesToTheNextPageWithoutIt)
{
    ClientDataSet ds;
    fillErrorLines(ds, numbered(120));
    Report report;
    shapeReport(report, ds);
    // A first pass without the hook tells how many rows page one holds, so the test doesn't depend
    // on the exact margins.
    const int primeiraPagina = int(rowsOn(*report.prepare(), 0).size());

    // The last row that fits on the first page now wants a row's room below it.
    report.detail.beforePrint = [&](ReportBand &band) {
        // If page one held 50 rows, row 49 would be the last. Less than a row's height is free
        // below it, so asking for 5 mm more sends it to page two and leaves 49 rows behind.
        band.spaceBelow = report.rowNumber() == primeiraPagina - 1 ? 5 : 0;
        return true;
    };
    const auto prepared = report.prepare();
    EXPECT_EQ(int(rowsOn(*prepared, 0).size()), primeiraPagina - 1);
    EXPECT_EQ(rowsOn(*prepared, 1).front(), primeiraPagina - 1);
}
