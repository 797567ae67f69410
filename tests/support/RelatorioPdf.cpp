/*
 * Turns a prepared report into a PDF file and reads the text back through the external pdftotext
 * program, so that tests can check what was really printed.
 */
#include "RelatorioPdf.h"

#include "report/PageRenderer.h"
#include "report/PreparedReport.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

void imprimirEmPdf(const PreparedReport &relatorio, const QString &arquivo)
{
    // Format, file and page layout are set before the painter begins, because beginning it starts
    // the first page.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(arquivo);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(relatorio.orientation);
    impressora.setFullPage(true);
    QPainter pintor(&impressora);
    // Device dots per millimetre: at 1200 dots per inch, 1200 / 25.4 is about 47.2.
    const double pontosPorMm = impressora.resolution() / 25.4;
    for (int i = 0; i < relatorio.pageCount(); ++i) {
        // The painter already stands on page one; a break there would leave a blank sheet in
        // front.
        if (i > 0)
            impressora.newPage();
        PageRenderer::drawPage(relatorio, i, pintor, pontosPorMm);
    }
}

QString textoDoPdf(const QString &arquivo, bool layout)
{
    QStringList argumentos{arquivo, QStringLiteral("-")};
    if (layout)
        argumentos.prepend(QStringLiteral("-layout"));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), argumentos);
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << pdftotext.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QStringList paginasDoPdf(const QString &arquivo, bool layout)
{
    // pdftotext ends each page with a form feed, so "a\fb\f" splits into "a", "b" and an empty
    // tail, which is dropped. After a failure the list is empty.
    QStringList paginas = textoDoPdf(arquivo, layout).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}
