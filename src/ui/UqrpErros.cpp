/*
 * Builds a list report entirely in its constructor: the maker's header measures itself and sets
 * the page header's height, then come the column titles and a detail band bound to two dataset
 * fields. While printing, control returns through the detail band's beforePrint hook, which picks
 * each row's background from the record count and a flag carried from one row to the next. Rows
 * therefore have to be printed in order, starting at row 0.
 */
#include "UqrpErros.h"

#include "CabecalhoFabricante.h"
#include "data/ClientDataSet.h"
#include "report/ReportUnits.h"

// 15329769 as the program's colour values write it (blue, green, red).
const QColor TqrpErros::CorAlternada = QColor::fromRgb(0xE9, 0xE9, 0xE9);

namespace {

// In millimetres: the number ends at 18 and the message starts at 22, which leaves a gap of 4
// between them.
constexpr double LarguraNumero = 18;
constexpr double InicioMensagem = 22;
constexpr double AlturaLinha = 4;

} // namespace

TqrpErros::TqrpErros(ClientDataSet &cdsErros, const QString &titulo, const QString &linhaAdicional,
                     const QString &legendaJanelaPrincipal)
    : m_erros(cdsErros)
{
    title = titulo;
    orientation = QPageLayout::Portrait;
    margins = QMarginsF(12.7, 12.7, 12.7, 12.7);
    setDataSet(&cdsErros);
    // Read after the orientation and margins are set, because the printable width follows from
    // them.
    const double largura = printableWidth();

    CabecalhoFabricante cabecalho{.linhaAdicional = linhaAdicional,
                                  .legendaJanelaPrincipal = legendaJanelaPrincipal,
                                  .titulo = titulo};
    pageHeader.height = cabecalho.Montar(pageHeader, largura) + 2;

    const ReportFont negrito{.pointSize = 9, .bold = true};
    columnHeader.height = AlturaLinha + 2;
    columnHeader.addText({0, 0, LarguraNumero, AlturaLinha}, QStringLiteral("Seqüencial"), negrito,
                         Qt::AlignRight | Qt::AlignTop);
    columnHeader.addText({InicioMensagem, 0, largura - InicioMensagem, AlturaLinha}, QStringLiteral("Descrição do Erro"),
                         negrito);
    columnHeader.bottomLine = true;

    // The row is as tall as its wrapped message plus 5 pixels.
    const ReportFont normal{.pointSize = 9};
    const double acima = ReportUnits::fromPixels(2);
    detail.addField({0, acima, LarguraNumero, AlturaLinha}, QStringLiteral("Numero"), normal,
                    Qt::AlignRight | Qt::AlignTop);
    ReportElement &mensagem = detail.addField({InicioMensagem, acima, largura - InicioMensagem, AlturaLinha},
                                              QStringLiteral("Mensagem"), normal);
    mensagem.wordWrap = true;
    mensagem.stretch = true;
    // The 2 pixels above the text count towards the 5, so 3 remain below it.
    detail.stretchPadding = ReportUnits::fromPixels(5) - acima;
    detail.height = acima + AlturaLinha + detail.stretchPadding;
    detail.beforePrint = [this](ReportBand &band) { return AntesDeImprimirLinha(band); };
}

bool TqrpErros::AntesDeImprimirLinha(ReportBand &band)
{
    // Row 0 restarts the pattern, so a second pass over the rows gets the same colours. Four
    // records print grey, white, grey, white; three print white, grey, white.
    if (rowNumber() == 0) {
        m_quantidadePar = m_erros.recordCount() % 2 == 0;
        m_cinza = false;
    }
    // With an even count the colour turns before each row, with an odd one
    // after it: either way the last row is white.
    if (m_quantidadePar)
        m_cinza = !m_cinza;
    band.background = m_cinza ? CorAlternada : QColor(Qt::white);
    if (!m_quantidadePar)
        m_cinza = !m_cinza;
    return true;
}
