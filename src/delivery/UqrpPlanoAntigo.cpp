/*
 * Turns the plans open in the data module into a printed report. AbrirPlanosRelatorio or
 * AbrirPlanoRelatorio loads the plans first; the constructor then has MontarLinhasPlanoAntigo
 * flatten them into cdsLinhas, one row per printed line. While printing, AntesDeImprimirLinha
 * rebuilds the single detail band for each row according to its type. m_modoLista decides between
 * a plain list under column titles and full pages whose header names the plan.
 */
#include "UqrpPlanoAntigo.h"

#include "CabecalhoFabricante.h"
#include "UdmPlanoAntigo.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"
#include "interaction/Presenter.h"
#include "settings/InstallationSettings.h"

const QString TqrpPlanoAntigo::Titulo = QStringLiteral("Relatório de Planos Antigos");

namespace {

constexpr double AlturaLinha = 4.5;
constexpr double Recuo = 4;
// Where the values start, measured from the band's left edge. The label before them runs from
// Recuo to here, so its box is 74 - 4 = 70 wide.
constexpr double LarguraRotulo = 74;
constexpr double LarguraCodigo = 40;
// The distance between the starts of two columns; the text boxes are 4 narrower, which leaves a
// gap between neighbours.
constexpr double LarguraColuna = 40;
constexpr double LarguraCnpj = 45;

const ReportFont Normal{.pointSize = 9};
const ReportFont Negrito{.pointSize = 9, .bold = true};
const ReportFont FonteTitulo{.pointSize = 10, .bold = true};
const ReportFont FonteFase{.pointSize = 11, .bold = true};
const QColor FundoFase(225, 225, 225);

} // namespace

bool AbrirPlanosRelatorio(TdmPlanoAntigo &dm, const OpcoesRelatorioPlano &opcoes, OrdemPlanos ordem)
{
    dm.AbrirPlanos(opcoes.SomenteFase3());
    // The order is set on the loaded plans before first(), so the cursor starts on the first plan
    // of the chosen order.
    dm.cdsPlanoAntigo.setIndexFieldNames(ordem == OrdemPlanos::Nome ? QStringLiteral("nm_comercial_plano")
                                                                    : QStringLiteral("cd_plano_oper"));
    dm.cdsPlanoAntigo.first();
    if (!dm.cdsPlanoAntigo.isEmpty())
        return true;
    MyMessageDlg(QStringLiteral("Não existe planos a serem impressos!"), MsgDlgType::Information, MsgDlgBtn::Ok);
    return false;
}

void AbrirPlanoRelatorio(TdmPlanoAntigo &dm, int idPlano)
{
    BusyCursor ampulheta;
    ClientDataSet &plano = dm.cdsPlanoAntigo;
    // The dataset is closed before the parameter changes because the new identifier is applied
    // when it opens. Clearing the index drops the order a previous report of all plans may have
    // left.
    plano.close();
    plano.setIndexFieldNames(QString());
    plano.params().setValue(QStringLiteral("ID_PLANO_ANTIGO"), idPlano);
    plano.open();
}

// The order of the steps matters: m_modoLista is set before MontarCabecalho reads it, and the
// orientation and margins before anything is placed by printableWidth().
TqrpPlanoAntigo::TqrpPlanoAntigo(TdmPlanoAntigo &dm, const OpcoesRelatorioPlano &opcoes, const QDateTime &emissao)
    : m_modoLista(opcoes.ModoLista())
{
    title = Titulo;
    orientation = QPageLayout::Portrait;
    margins = QMarginsF(12, 10, 12, 10);
    // The detail lines are printed from cdsLinhas alone, so it has to be filled here, before
    // printing starts.
    MontarLinhasPlanoAntigo(dm, opcoes, cdsLinhas);
    setDataSet(&cdsLinhas);
    MontarCabecalho(emissao);

    const double largura = printableWidth();
    if (m_modoLista) {
        columnHeader.height = AlturaLinha + 1.5;
        columnHeader.addText({0, 0.5, LarguraCodigo, AlturaLinha}, QStringLiteral("Código"), Negrito);
        columnHeader.addText({LarguraCodigo, 0.5, largura - LarguraCodigo, AlturaLinha}, QStringLiteral("Nome do Plano"),
                             Negrito);
        columnHeader.bottomLine = true;
    }
    detail.height = AlturaLinha;
    // The callback holds a pointer to this report, so the object must stay alive and in place
    // while it is used.
    detail.beforePrint = [this](ReportBand &band) { return AntesDeImprimirLinha(band); };
}

void TqrpPlanoAntigo::MontarCabecalho(const QDateTime &emissao)
{
    CabecalhoFabricante cabecalho{.linhaAdicional = QStringLiteral("VUNTA - Vuntaria"),
                                  .legendaJanelaPrincipal = QStringLiteral("DUNO - Dunoval"),
                                  .titulo = Titulo,
                                  .emissao = emissao,
                                  .endereco = InstallationSettings::sitioZIV()};
    const double largura = printableWidth();
    // Montar fills the band and gives the height it used; what follows is placed from there. If it
    // gives 20, the plan's line starts at 21, the rule lies at 26 and the band is 28 high.
    double altura = cabecalho.Montar(pageHeader, largura);
    if (!m_modoLista) {
        // The plan being printed: the lines' dataset is on its row when a page starts.
        const double topo = altura + 1;
        pageHeader.addText({0, topo, 16, AlturaLinha}, QStringLiteral("Código:"), Negrito);
        // The values are functions rather than texts, so the one header built here shows whichever
        // plan is current when each page is printed.
        pageHeader.addValue({16, topo, 44, AlturaLinha},
                            [this] { return cdsLinhas.fieldByName(LinhaPlano::Codigo).asString(); }, Normal);
        pageHeader.addText({60, topo, 27, AlturaLinha}, QStringLiteral("Nome do Plano:"), Negrito);
        pageHeader.addValue({87, topo, largura - 87, AlturaLinha},
                            [this] { return cdsLinhas.fieldByName(LinhaPlano::Nome).asString(); }, Normal);
        altura = topo + AlturaLinha + 0.5;
        pageHeader.addRule({0, altura, largura, 0}, 0.3);
    }
    pageHeader.height = altura + 2;
}

// Lays out the band for the current row of cdsLinhas. What the three texts mean depends on the
// row's type, and types that have no use for one of them ignore it. Returns true for every row.
bool TqrpPlanoAntigo::AntesDeImprimirLinha(ReportBand &band)
{
    const auto texto = [this](const QString &campo) { return cdsLinhas.fieldByName(campo).asString(); };
    const QString t1 = texto(LinhaPlano::Texto1);
    const QString t2 = texto(LinhaPlano::Texto2);
    const QString t3 = texto(LinhaPlano::Texto3);
    const double largura = printableWidth();
    const Qt::Alignment aDireita = Qt::AlignRight | Qt::AlignTop;

    // The same band object serves all rows, so whatever a case below may change is first put back
    // to its default. Without this a phase's box or a title's rule would appear again on the next
    // line.
    band.elements.clear();
    band.background = QColor();
    band.bottomLine = false;
    band.stretchPadding = 0;
    band.spaceBelow = 0;
    band.height = AlturaLinha;
    // A plan's first row starts a new page, except in list mode, where the plans follow one
    // another.
    band.forceNewPage = !m_modoLista && cdsLinhas.fieldByName(LinhaPlano::Inicio).asBoolean();

    // Lets a long text wrap and its element grow instead of being cut at one line; it works on the
    // element that addText has just placed in the band.
    const auto quebrando = [](ReportElement &elemento) {
        elemento.wordWrap = true;
        elemento.stretch = true;
    };

    const auto tipo = static_cast<TipoLinha>(cdsLinhas.fieldByName(LinhaPlano::Tipo).asInteger());
    // There is no default case: a row of a type not listed would print as a blank line of
    // AlturaLinha.
    switch (tipo) {
    case TipoLinha::Plano:
        band.addText({0, 0, LarguraCodigo, AlturaLinha}, t1, Normal);
        quebrando(band.addText({LarguraCodigo, 0, largura - LarguraCodigo, AlturaLinha}, t2, Normal));
        break;
    case TipoLinha::Fase:
        band.height = 9;
        band.spaceBelow = 2 * AlturaLinha;
        // The box covers 2 to 8 of the band's 9, which leaves a gap above it; the text starts at
        // 2.5 and ends on the box's lower edge.
        band.addBox({0, 2, largura, 6}, FundoFase);
        band.addText({1, 2.5, largura - 2, 5.5}, t1, FonteFase);
        break;
    case TipoLinha::Titulo:
        band.height = 7.5;
        band.spaceBelow = 2 * AlturaLinha;
        band.addText({0, 2, largura, 5}, t1, FonteTitulo);
        // The rule sits right under the text box, which runs from 2 to 7.
        band.addRule({0, 7, largura, 0}, 0.2);
        break;
    case TipoLinha::Subtitulo:
        band.height = 6;
        band.spaceBelow = AlturaLinha + 1.5;
        band.addText({Recuo, 1.5, largura - Recuo, AlturaLinha}, t1, Negrito);
        break;
    case TipoLinha::Campo:
        band.addText({Recuo, 0, LarguraRotulo - Recuo, AlturaLinha}, t1, Negrito);
        quebrando(band.addText({LarguraRotulo, 0, largura - LarguraRotulo, AlturaLinha}, t2, Normal));
        break;
    // Both dates share one line: with LarguraRotulo at 74, the start's label is at 74 and its
    // value at 106, the end's label at 130 and its value at 164, ending at 184.
    case TipoLinha::Comercializacao:
        band.addText({Recuo, 0, LarguraRotulo - Recuo, AlturaLinha}, QStringLiteral("Comercialização :"), Negrito);
        band.addText({LarguraRotulo, 0, 32, AlturaLinha}, QStringLiteral("Início (mês/ano) :"), Negrito);
        band.addText({LarguraRotulo + 32, 0, 20, AlturaLinha}, t1, Normal);
        band.addText({LarguraRotulo + 56, 0, 34, AlturaLinha}, QStringLiteral("Término (mês/ano) :"), Negrito);
        band.addText({LarguraRotulo + 90, 0, 20, AlturaLinha}, t2, Normal);
        break;
    case TipoLinha::Texto:
        quebrando(band.addText({2 * Recuo, 0, largura - 2 * Recuo, AlturaLinha}, t1, Normal));
        // The padding repeats the extra unit that the height below adds for a text of one line.
        band.stretchPadding = 1;
        band.height = AlturaLinha + 1;
        break;
    case TipoLinha::ColunasFaixa:
    case TipoLinha::Faixa: {
        // Titles and values go through the same code so that their columns line up; only the font,
        // the line below and the spacing differ.
        const bool titulos = tipo == TipoLinha::ColunasFaixa;
        const QString textos[] = {t1, t2, t3};
        // The boxes start at 4, 44 and 84 and are 36 wide, so the right-aligned texts end at 40,
        // 80 and 120.
        for (int i = 0; i < 3; ++i)
            band.addText({Recuo + i * LarguraColuna, 0, LarguraColuna - 4, AlturaLinha}, textos[i],
                         titulos ? Negrito : Normal, aDireita);
        band.bottomLine = titulos;
        band.height = titulos ? AlturaLinha + 1 : AlturaLinha;
        band.spaceBelow = titulos ? AlturaLinha : 0;
        break;
    }
    // Uses the same positions as Estabelecimento below; change both together or the titles no
    // longer stand over their columns.
    case TipoLinha::ColunasRede:
        band.addText({Recuo, 0, LarguraCnpj, AlturaLinha}, t1, Negrito);
        band.addText({Recuo + LarguraCnpj, 0, largura - Recuo - LarguraCnpj, AlturaLinha}, t2, Negrito);
        band.bottomLine = true;
        band.height = AlturaLinha + 1;
        band.spaceBelow = AlturaLinha;
        break;
    case TipoLinha::Estabelecimento:
        band.addText({Recuo, 0, LarguraCnpj, AlturaLinha}, t1, Normal);
        quebrando(band.addText({Recuo + LarguraCnpj, 0, largura - Recuo - LarguraCnpj, AlturaLinha}, t2, Normal));
        break;
    case TipoLinha::Total:
        band.height = AlturaLinha + 2;
        // The rule at the top sets the total apart from the rows above it, and the taller band
        // makes room for it.
        band.addRule({Recuo, 0.5, largura - Recuo, 0}, 0.2);
        band.addText({Recuo, 1.5, largura - Recuo, AlturaLinha}, t1, Negrito);
        break;
    }
    return true;
}
