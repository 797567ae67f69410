/*
 * Draws the header shared by the reports: logo at the left, three lines of text beside it, issue
 * data at the right, then a rule and the title. Montar places everything at fixed heights in
 * millimetres and stretches only the widths to the page. LogotipoFabricante renders the logo to a
 * bitmap and can also be used alone.
 */
#include "CabecalhoFabricante.h"

#include "report/ReportBand.h"
#include "report/ReportUnits.h"
#include "settings/InstallationSettings.h"

#include <QPainter>
#include <QSvgRenderer>
#include <stdexcept>

namespace {

// All measures are in millimetres. They depend on one another: the rule at 17.5 must stay below
// the 16 high logo, and the title at 19 below the rule.
constexpr double LadoLogotipo = 16;
constexpr double LarguraEmissao = 45;
constexpr double AlturaLinha = 4.5;
constexpr double TopoRegua = 17.5;
constexpr double TopoTitulo = 19;
constexpr double AlturaTitulo = 6.5;
// Logos print sharp at this resolution without making saved reports heavy.
constexpr double PontosPorPolegada = 300;

} // namespace

QImage LogotipoFabricante(const QSizeF &milimetros)
{
    QSvgRenderer desenho(QStringLiteral(":/relatorios/logotipo.svg"));
    if (!desenho.isValid())
        throw std::logic_error("the maker's logo is missing from the program's resources");
    // 300 dots per inch over 25.4 mm is about 11.81 dots per mm, so the 16 mm logo becomes 189 by
    // 189 pixels.
    const double pontosPorMm = PontosPorPolegada / ReportUnits::MillimetresPerInch;
    QImage imagem(qRound(milimetros.width() * pontosPorMm), qRound(milimetros.height() * pontosPorMm),
                  QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    imagem.fill(Qt::transparent);
    const int pontosPorMetro = qRound(pontosPorMm * 1000);
    // Records the resolution, 11811 dots per metre, so that the image carries its physical size.
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    desenho.render(&pintor);
    return imagem;
}

double CabecalhoFabricante::Montar(ReportBand &band, double largura) const
{
    const ReportFont normal{.pointSize = 8};
    const ReportFont destaque{.pointSize = 10, .bold = true};
    const ReportFont fonteTitulo{.pointSize = 12, .bold = true};

    band.addImage({0, 0, LadoLogotipo, LadoLogotipo}, LogotipoFabricante({LadoLogotipo, LadoLogotipo}));

    const double esquerda = LadoLogotipo + 3;
    // For a width of 190 the texts start at 19 and are 124 wide; they end at 143, 2 mm before the
    // right column at 145.
    const double larguraTextos = largura - esquerda - LarguraEmissao - 2;
    band.addText({esquerda, 0, larguraTextos, AlturaLinha},
                 endereco.isEmpty() ? InstallationSettings::sitioFabricante() : endereco, normal);
    band.addText({esquerda, AlturaLinha, larguraTextos, AlturaLinha + 1}, linhaAdicional, destaque);
    band.addText({esquerda, 2 * AlturaLinha + 1.5, larguraTextos, AlturaLinha}, legendaJanelaPrincipal, normal);

    const double direita = largura - LarguraEmissao;
    const Qt::Alignment aDireita = Qt::AlignRight | Qt::AlignTop;
    band.addText({direita, 0, LarguraEmissao, AlturaLinha},
                 QStringLiteral("Emissão: ") + emissao.toString(QStringLiteral("dd/MM/yyyy")), normal, aDireita);
    band.addText({direita, AlturaLinha, LarguraEmissao, AlturaLinha},
                 QStringLiteral("Hora: ") + emissao.toString(QStringLiteral("hh:mm:ss")), normal, aDireita);
    // The page number is not known here, so the placeholder goes into the text as it is.
    band.addText({direita, 2 * AlturaLinha, LarguraEmissao, AlturaLinha}, QStringLiteral("Página: {page}"), normal,
                 aDireita);

    band.addRule({0, TopoRegua, largura, 0}, 0.3);
    band.addText({0, TopoTitulo, largura, AlturaTitulo}, titulo, fonteTitulo, Qt::AlignHCenter | Qt::AlignTop);

    const double altura = TopoTitulo + AlturaTitulo;
    // The band only ever grows: one that is already taller than the header's 25.5 mm keeps its
    // height.
    band.height = qMax(band.height, altura);
    return altura;
}
