/*
 * Builds a column report at run time from a dataset and a list of titled fields. The caller fills
 * the public settings and hands over the dataset, then MontarColunas lays out the bands once and
 * keeps its verdict on whether the columns fit, and Visualizar shows the result. Positions are
 * worked out in design pixels and converted to millimetres as elements are added. The row counter
 * is shared by three print callbacks: the page header clears it on page 1, the detail band sets it
 * and the summary prints it.
 */
#include "UqrpRelatorioGenerico.h"

#include "data/Field.h"
#include "data/FieldFormat.h"
#include "interaction/MyMessageDlg.h"
#include "report/ReportError.h"
#include "report/ReportUnits.h"

namespace {

// The report is laid out in the pixels of a 96-per-inch screen, as it was
// designed; the engine works in millimetres.
QRectF pixels(double left, double top, double width, double height)
{
    return {ReportUnits::fromPixels(left), ReportUnits::fromPixels(top), ReportUnits::fromPixels(width),
            ReportUnits::fromPixels(height)};
}

constexpr int AlturaTexto = 15;
constexpr int LarguraPaginaData = 220;

const ReportFont FonteTitulo{.pointSize = 12, .bold = true};
const ReportFont FonteSubtitulo{.pointSize = 10, .bold = true, .italic = true};
const ReportFont FonteNormal{};
const ReportFont FonteNegrito{.bold = true};

} // namespace

TqrpRelatorioGenerico::TqrpRelatorioGenerico() = default;

TqrpRelatorioGenerico::~TqrpRelatorioGenerico()
{
    // The flag is tested first because it is true only when a non-null dataset was given, which
    // guards the pointer behind it. The dataset must outlive this object. A row that no longer
    // exists, or a closed dataset, leaves the cursor where it is.
    if (m_temLinhaOriginal && m_dataSet->isActive() && m_dataSet->bookmarkValid(m_linhaOriginal))
        m_dataSet->gotoBookmark(m_linhaOriginal);
}

QColor TqrpRelatorioGenerico::CorAlternada()
{
    // 15329769, as the program's colours were written: blue, green, red.
    return QColor(0xE9, 0xE9, 0xE9);
}

void TqrpRelatorioGenerico::DefinirDataSet(ClientDataSet *dataSet)
{
    m_dataSet = dataSet;
    m_report.setDataSet(dataSet);
    // A null, closed or empty dataset has no row to remember, so its cursor is not touched.
    m_temLinhaOriginal = dataSet && dataSet->isActive() && !dataSet->isEmpty();
    if (m_temLinhaOriginal) {
        m_linhaOriginal = dataSet->bookmark();
        dataSet->first();
    }
}

bool TqrpRelatorioGenerico::MontarColunas()
{
    // A stored answer ends repeat calls here; laying out again would add every text and field to
    // the bands a second time. The exceptions below leave it unset, so the call can be repeated
    // once the missing part is given.
    if (m_cabe)
        return *m_cabe;
    if (!ListaCampos)
        throw ReportError(QStringLiteral("Informe o CheckListBox com os Fields"));
    if (!m_dataSet)
        throw ReportError(QStringLiteral("Informe o DataSet"));
    m_report.title = Titulo;
    // Set before the bands are built, since they measure the printable width.
    m_report.orientation = Orientacao;
    MontarCabecalho();
    MontarRodape();
    m_cabe = ColocarColunas();
    if (!*m_cabe)
        MyMessageDlg(QStringLiteral("As informações selecionadas para impressão estão excedendo a largura do "
                                    "relatório.\r\rPor favor, verifique as informações selecionadas ou tente "
                                    "alterar a orientação do relatório."),
                     MsgDlgType::Warning, MsgDlgBtn::Ok);
    return *m_cabe;
}

void TqrpRelatorioGenerico::MontarCabecalho()
{
    const double largura = ReportUnits::toPixels(m_report.printableWidth());
    // Taken once at layout time, so all pages carry the same date and time.
    const QString dataHora = formatDateTime(currentDateTimeValue(), QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    ReportBand &cabecalho = m_report.pageHeader;
    cabecalho.height = ReportUnits::fromPixels(44);
    cabecalho.addText(pixels(0, 0, largura - LarguraPaginaData, 20), Titulo, FonteTitulo);
    cabecalho.addText(pixels(0, 22, largura - LarguraPaginaData, 18), Subtitulo, FonteSubtitulo);
    cabecalho.addText(pixels(largura - LarguraPaginaData, 2, LarguraPaginaData, AlturaTexto),
                      QStringLiteral("Página: {page}"), FonteNormal, Qt::AlignRight | Qt::AlignTop);
    cabecalho.addText(pixels(largura - LarguraPaginaData, 22, LarguraPaginaData, AlturaTexto),
                      QStringLiteral("Data/Hora: ") + dataHora, FonteNormal, Qt::AlignRight | Qt::AlignTop);
    cabecalho.beforePrint = [this](ReportBand &) {
        // Page 1 marks a new print run, so the count of an earlier run does not carry over and a
        // dataset without rows ends with 0.
        if (m_report.pageNumber() == 1)
            m_registrosImpressos = 0;
        return true;
    };
}

void TqrpRelatorioGenerico::MontarRodape()
{
    const double largura = ReportUnits::toPixels(m_report.printableWidth());
    m_report.summary.height = ReportUnits::fromPixels(24);
    // Evaluated while printing, because the count is not known when the band is laid out.
    m_report.summary.addValue(pixels(0, 6, largura, AlturaTexto), [this] {
        return formatFloat(m_registrosImpressos, QStringLiteral("###,###,##0 registro(s)"));
    }, FonteNegrito);
    m_report.pageFooter.height = ReportUnits::fromPixels(20);
    m_report.pageFooter.addText(pixels(0, 4, largura, AlturaTexto), NomeSistema, FonteNegrito);
}

bool TqrpRelatorioGenerico::ColocarColunas()
{
    ReportBand &titulos = m_report.columnHeader;
    ReportBand &detalhe = m_report.detail;
    titulos.height = ReportUnits::fromPixels(21);
    // 17 pixels: 1 above the text, 15 of text and the 1 of padding below.
    detalhe.height = ReportUnits::fromPixels(AlturaTexto + 2);
    detalhe.stretchPadding = ReportUnits::fromPixels(1);
    detalhe.bottomLine = SeparadorLinha;
    detalhe.beforePrint = [this](ReportBand &band) {
        // Row numbers start at 0. The count is assigned rather than incremented, so printing a row
        // again does not inflate it.
        m_registrosImpressos = m_report.rowNumber() + 1;
        // The colour changes before every row, from white: the first row is grey.
        if (SeparadorCor)
            band.background = m_report.rowNumber() % 2 == 0 ? CorAlternada() : QColor(Qt::white);
        return true;
    };
    int x = 0;
    for (const ColunaRelatorio &coluna : *ListaCampos) {
        if (!coluna.marcada)
            continue;
        const Field &campo = m_dataSet->fieldByName(coluna.campo);
        // The longer of title and field sets the width: a title of 10 characters over a field of 5
        // gives 10 * 9 = 90 pixels. For a memo those 90 are raised to 150.
        int largura = PixelsPorCaractere * qMax(int(coluna.titulo.size()), campo.displayWidth());
        if (campo.dataType() == FieldType::Memo)
            largura = qMax(largura, LarguraMinimaMemo);
        titulos.addText(pixels(x, 3, largura, AlturaTexto), coluna.titulo, FonteNegrito);
        ReportElement &texto = detalhe.addField(pixels(x, 1, largura, AlturaTexto), campo.fieldName(), FonteNormal);
        texto.wordWrap = true;
        texto.stretch = true;
        x += largura + EspacoEntreColunas;
    }
    // x ends one gap past the last column, so that gap is taken off: columns of 90 and 150 leave x
    // at 244 and use 242. With no marked column the result is -2, which fits.
    return x - EspacoEntreColunas <= ReportUnits::toPixels(m_report.printableWidth());
}

void TqrpRelatorioGenerico::Visualizar()
{
    // Builds no bands itself, so MontarColunas has to be called first.
    m_report.preview();
}
