/*
 * Saves a prepared report to disk and loads it back, expecting an equal one, then feeds the loader
 * damaged or foreign content and expects a ReportError for each. Both tests start from sample(),
 * which mixes accents, quotes, a row colour, an image and landscape pages.
 */
#include "ReportSamples.h"
#include "TempDir.h"
#include "report/ReportError.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The dataset and the report are locals that end with this call, so the tests work on a prepared
// report that has outlived both.
std::shared_ptr<PreparedReport> sample()
{
    ClientDataSet ds;
    QStringList messages;
    for (int i = 1; i <= 80; ++i)
        messages << QStringLiteral("Plano Ç%1: ação necessária, \"aspas\" e vírgulas, inclusive").arg(i);
    fillErrorLines(ds, messages);
    Report report;
    shapeReport(report, ds);
    report.orientation = QPageLayout::Landscape;
    report.detail.background = QColor(233, 233, 233);
    report.pageHeader.addImage({0, 6, 10, 5}, QImage(20, 10, QImage::Format_RGB32));
    return report.prepare();
}

} // namespace

TEST(ReportFile, APreparedReportSavedAndLoadedIsTheSame)
{
    TempDir dir;
    const auto prepared = sample();
    const QString path = dir.file(QStringLiteral("relatorio.QRP"));
    prepared->save(path);
    const auto loaded = PreparedReport::load(path);
    EXPECT_TRUE(loaded->isComplete());
    EXPECT_EQ(loaded->pageCount(), prepared->pageCount());
    EXPECT_EQ(loaded->orientation, QPageLayout::Landscape);
    EXPECT_TRUE(*loaded == *prepared);
}

TEST(ReportFile, AForeignOrDamagedFileIsRefusedWhole)
{
    TempDir dir;
    const QString good = dir.file(QStringLiteral("bom.QRP"));
    sample()->save(good);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray flipped = bytes;
    // Flips a single bit in the middle byte and keeps the length, so a size check alone could not
    // notice the damage.
    flipped[flipped.size() / 2] = char(flipped.at(flipped.size() / 2) ^ 0x20);
    const QList<QPair<const char *, QByteArray>> cases{
        {"empty", QByteArray()},
        {"text", QByteArrayLiteral("isto não é um relatório\r\n")},
        {"truncated", bytes.left(bytes.size() - 40)},
        {"one byte changed", flipped},
        {"another version", QByteArray(bytes).replace(7, 1, "\x09")},
    };
    for (const auto &[name, content] : cases) {
        // The same name is rewritten for each case, which lets one fixed message serve them all;
        // it quotes the file name without its folder.
        const QString path = dir.write(QStringLiteral("ruim.QRP"), content);
        try {
            PreparedReport::load(path);
            ADD_FAILURE() << name << " was accepted";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("O arquivo \"ruim.QRP\" não é um relatório salvo pelo DUNO ou está danificado."))
                << name;
        }
    }
    EXPECT_THROW(PreparedReport::load(dir.file(QStringLiteral("nao-existe.QRP"))), ReportError);
}
