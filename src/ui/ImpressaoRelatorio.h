#pragma once

#include <QString>
#include <vector>

class PreparedReport;
class QPrinter;

// Printing of a prepared report on a printer (or the PDF file a printer
// writes to), at the printer's resolution.
namespace ImpressaoRelatorio {

// Makes the printer's paper the report's: A4, lying as the report lies,
// drawn from the paper's corner.
void PrepararImpressora(QPrinter &impressora, const PreparedReport &relatorio);

// The pages (indexes from 0) in the order they are sent: the printer's page
// range (all, from–to or the current page, counted from 1), its page order,
// and the copies the printer does not make by itself, collated or not.
std::vector<int> PaginasAImprimir(const QPrinter &impressora, int quantidadePaginas, int paginaAtual);

// Throws ReportError with a message for the user when the printer refuses
// the job.
void Imprimir(const PreparedReport &relatorio, QPrinter &impressora, int paginaAtual);

// How the status bar names the printer.
QString NomeImpressora(const QPrinter &impressora);

}
