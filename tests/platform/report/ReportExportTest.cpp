/*
 * Runs one prepared report through the PDF, text, CSV and HTML exporters and checks what they
 * write. The fixture fills a dataset, shapes a report over it and prepares it afresh for each
 * test, which then exports it into a temporary folder. PDF output is turned back into text by the
 * external pdftotext program, which has to be installed, while the other formats are decoded as
 * Windows-1252. The last test gives two exporters a path whose folder is missing and checks the
 * error text.
 */
#include "ReportSamples.h"
#include "TempDir.h"
#include "report/ReportError.h"
#include "report/ReportExport.h"
#include "text/Windows1252.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A failure is recorded without ending the test, so the caller still gets whatever was
    // printed. The wait is limited to 30 seconds.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        ADD_FAILURE() << "pdftotext failed: " << pdftotext.readAllStandardError().toStdString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return Windows1252::decode(file.readAll());
}

class ReportExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStringList messages;
        for (int i = 1; i <= 90; ++i)
            messages << QStringLiteral("Plano Ç%1: ação, com vírgula").arg(i);
        fillErrorLines(ds, messages);
        shapeReport(report, ds);
        prepared = report.prepare();
        // With a single page, the checks on page totals and repeated titles would prove little.
        ASSERT_GE(prepared->pageCount(), 2);
    }

    TempDir dir;
    // The report is given a pointer to ds, so ds is declared first and outlives it.
    ClientDataSet ds;
    Report report;
    std::shared_ptr<PreparedReport> prepared;
};

} // namespace

TEST_F(ReportExports, ThePdfKeepsEveryTextAsText)
{
    const QString path = dir.file(QStringLiteral("relatorio.pdf"));
    ReportExport::toPdf(*prepared, path);
    const QString text = pdfText(path);
    // The title stands in the page header, so it must occur once per page.
    EXPECT_EQ(text.count(QStringLiteral("Relatório de teste")), prepared->pageCount());
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 1 de %1").arg(prepared->pageCount())));
    EXPECT_TRUE(text.contains(QStringLiteral("Descrição do Erro")));
    for (int i = 1; i <= 90; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("Plano Ç%1: ação, com vírgula").arg(i))) << i;
}

TEST_F(ReportExports, TextAndCsvGiveALinePerLineOfThePage)
{
    ReportExport::toText(*prepared, dir.file(QStringLiteral("r.txt")));
    ReportExport::toCsv(*prepared, dir.file(QStringLiteral("r.csv")));
    ReportExport::toHtml(*prepared, dir.file(QStringLiteral("r.htm")));
    const QStringList text = fileText(dir.file(QStringLiteral("r.txt"))).split(QStringLiteral("\r\n"));
    const QStringList csv = fileText(dir.file(QStringLiteral("r.csv"))).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(text.first().startsWith(QStringLiteral("Relatório de teste")));
    EXPECT_TRUE(text.first().endsWith(QStringLiteral("Página: 1 de %1").arg(prepared->pageCount())));
    EXPECT_TRUE(text.contains(QStringLiteral("         1 Plano Ç1: ação, com vírgula")));
    EXPECT_EQ(csv.at(0), QStringLiteral("Relatório de teste,Página: 1 de %1").arg(prepared->pageCount()));
    EXPECT_EQ(csv.at(1), QStringLiteral("Seqüencial,Descrição do Erro"));
    // The message holds a comma, so its CSV field is quoted; the number and the headings have none
    // and stay bare.
    EXPECT_EQ(csv.at(2), QStringLiteral("1,\"Plano Ç1: ação, com vírgula\""));
    const QString html = fileText(dir.file(QStringLiteral("r.htm")));
    // Accented letters are written as numeric references: Ç is 199, ç is 231, ã is 227 and í is
    // 237.
    EXPECT_TRUE(html.contains(QStringLiteral("Plano &#199;90: a&#231;&#227;o, com v&#237;rgula")));
}

TEST_F(ReportExports, AFileThatCannotBeWrittenIsNamedAndNothingIsLeft)
{
    const QString path = dir.file(QStringLiteral("nao/existe/r.pdf"));
    for (const auto &exporter : {ReportExport::toPdf, ReportExport::toCsv}) {
        try {
            exporter(*prepared, path);
            ADD_FAILURE() << "no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path)))
                << e.message().toStdString();
        }
    }
}
