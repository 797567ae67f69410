/*
 * Prints a prepared report: Imprimir sets up the paper, gets the list of pages to send and draws
 * them in turn with one painter. Page range, reverse order and repeated copies are all settled in
 * that list, so the drawing loop only follows it. A printer that fails to start, change page or
 * finish ends in a ReportError.
 */
#include "ImpressaoRelatorio.h"

#include "report/PageRenderer.h"
#include "report/PreparedReport.h"
#include "report/ReportError.h"
#include "report/ReportUnits.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace ImpressaoRelatorio {

namespace {

ReportError impressaoRecusada(const QPrinter &impressora)
{
    const QString destino = impressora.outputFormat() == QPrinter::PdfFormat ? impressora.outputFileName()
                                                                             : impressora.printerName();
    // With no printer installed the printer has neither a name nor a file.
    if (destino.isEmpty())
        return ReportError(QStringLiteral("Não foi possível imprimir o relatório: nenhuma impressora instalada. Para "
                                          "obtê-lo, escolha \"vídeo\" e exporte-o para PDF na visualização."));
    return ReportError(QStringLiteral("Não foi possível imprimir o relatório em \"%1\".").arg(destino));
}

} // namespace

void PrepararImpressora(QPrinter &impressora, const PreparedReport &relatorio)
{
    // Full-page mode first: the report's items are placed from the paper's
    // corner and carry their own margins.
    impressora.setFullPage(true);
    impressora.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), relatorio.orientation, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
}

std::vector<int> PaginasAImprimir(const QPrinter &impressora, int quantidadePaginas, int paginaAtual)
{
    int primeira = 1;
    int ultima = quantidadePaginas;
    // A fromPage of 0 means that no range was set, so the whole report is printed.
    if (impressora.printRange() == QPrinter::PageRange && impressora.fromPage() > 0) {
        primeira = std::max(1, impressora.fromPage());
        // With 5 pages, a range of 2 to 9 is cut to 2 to 5. A range that starts after the last
        // page gives an empty list.
        ultima = std::min(quantidadePaginas, impressora.toPage());
    } else if (impressora.printRange() == QPrinter::CurrentPage) {
        primeira = ultima = paginaAtual;
    }
    std::vector<int> intervalo;
    // Page numbers count from 1 up to here, paginaAtual included; the list holds indexes from 0.
    for (int p = primeira; p <= ultima; ++p)
        intervalo.push_back(p - 1);
    if (impressora.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(intervalo.begin(), intervalo.end());

    // A printer that makes the copies itself gets each page once; otherwise the pages are repeated
    // here.
    const int copias = impressora.supportsMultipleCopies() ? 1 : std::max(1, impressora.copyCount());
    std::vector<int> paginas;
    // Two copies of three pages give 0, 1, 2, 0, 1, 2 when collated and 0, 0, 1, 1, 2, 2 when not.
    if (impressora.collateCopies()) {
        for (int c = 0; c < copias; ++c)
            paginas.insert(paginas.end(), intervalo.begin(), intervalo.end());
    } else {
        for (const int p : intervalo)
            paginas.insert(paginas.end(), size_t(copias), p);
    }
    return paginas;
}

void Imprimir(const PreparedReport &relatorio, QPrinter &impressora, int paginaAtual)
{
    PrepararImpressora(impressora, relatorio);
    const std::vector<int> paginas = PaginasAImprimir(impressora, relatorio.pageCount(), paginaAtual);
    // Returns before the painter begins, which would start a print job.
    if (paginas.empty())
        return;
    impressora.setDocName(relatorio.title);
    impressora.setCreator(QStringLiteral("DUNO - Dunoval"));
    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw impressaoRecusada(impressora);
    // The resolution is in dots per inch; 600 gives about 23.6 dots per millimetre.
    const double pontosPorMm = impressora.resolution() / ReportUnits::MillimetresPerInch;
    for (size_t i = 0; i < paginas.size(); ++i) {
        // Beginning the painter already opens the first page, so newPage is called only between
        // pages.
        if (i > 0 && !impressora.newPage()) {
            pintor.end();
            throw impressaoRecusada(impressora);
        }
        PageRenderer::drawPage(relatorio, paginas[i], pintor, pontosPorMm);
    }
    // Ending the painter closes the job, so a failure at this last step is reported as well.
    if (!pintor.end())
        throw impressaoRecusada(impressora);
}

QString NomeImpressora(const QPrinter &impressora)
{
    // Tested before the name, so that PDF output without a printer name does not read as
    // "nenhuma".
    if (impressora.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("Arquivo PDF");
    if (impressora.printerName().isEmpty())
        return QStringLiteral("nenhuma");
    return impressora.printerName();
}

}
