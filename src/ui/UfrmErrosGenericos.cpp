/*
 * Collects error lines in an in-memory data set and shows them in a grid with navigation, export
 * and printing. IncluirErro adds records while the window is closed; ExibirErros opens it if there
 * are any. Showing goes to the first record and makes the data set read-only, and done() empties
 * it and makes it writable again. The grid, the navigation buttons, the spreadsheet and the report
 * all work on the same cdsErros, so its current record is shared state.
 */
#include "UfrmErrosGenericos.h"

#include "DataGrid.h"
#include "JanelaPrincipal.h"
#include "TratamentoErros.h"
#include "UqrpErros.h"
#include "data/DataSource.h"
#include "interaction/Presenter.h"
#include "sheet/SpreadsheetWriter.h"
#include "ui_UfrmErrosGenericos.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

constexpr int LinhasVisiveis = 9;
constexpr int LinhasDeTextoPorErro = 3;
// Both the size of the field Mensagem and the cut in IncluirErro, which must agree.
constexpr int TamanhoMensagem = 400;

// The number centred in bold, the message wrapped over the row; a message
// too long for its row shows whole in its tip.
class DelegadoErros : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *opcao, const QModelIndex &indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        if (indice.column() == 0)
            opcao->font.setBold(true);
        else
            opcao->features |= QStyleOptionViewItem::WrapText;
    }

    // Replaces the default tip for the message column. Returning true marks the event as handled,
    // so the default tip does not appear as well.
    bool helpEvent(QHelpEvent *evento, QAbstractItemView *vista, const QStyleOptionViewItem &opcao,
                   const QModelIndex &indice) override
    {
        if (evento->type() != QEvent::ToolTip || indice.column() == 0)
            return QStyledItemDelegate::helpEvent(evento, vista, opcao, indice);
        const QString texto = indice.data().toString();
        const QRect espaco = opcao.rect.adjusted(4, 2, -4, -2);
        // Measures the text wrapped to the cell's width and compares heights. With a line spacing
        // of 16 a row is 56 high and the space 52: three lines fit, while four need about 64 and
        // bring the tip.
        if (opcao.fontMetrics.boundingRect(espaco, Qt::TextWordWrap, texto).height() > espaco.height())
            QToolTip::showText(evento->globalPos(), texto, vista);
        else
            QToolTip::hideText();
        return true;
    }
};

} // namespace

TfrmErrosGenericos::TfrmErrosGenericos(QWidget *parent)
    : TfrmModBase(parent), cdsErros(QStringLiteral("cdsErros")), ui(std::make_unique<Ui::frmErrosGenericos>())
{
    ui->setupUi(this);
    // The list has no caption; an empty title would make the window system
    // show the program's name instead.
    setWindowTitle(QStringLiteral(" "));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cdsErros.addField({.name = QStringLiteral("Numero"),
                       .type = FieldType::AutoInc,
                       .displayLabel = QStringLiteral("Sequencial"),
                       .alignment = Qt::AlignHCenter});
    cdsErros.addField({.name = QStringLiteral("Mensagem"),
                       .type = FieldType::String,
                       .size = TamanhoMensagem,
                       .displayLabel = QStringLiteral("Mensagem de erro")});
    cdsErros.createDataSet();
    dtsErros = new DataSource(&cdsErros, this);
    // Changes of the data and moves of the current record both lead to AtualizarNavegacao, so the
    // buttons and the marked row follow whichever way the record changed.
    connect(dtsErros, &DataSource::dataSetChanged, this, &TfrmErrosGenericos::AtualizarNavegacao);
    connect(dtsErros, &DataSource::dataSetScrolled, this, &TfrmErrosGenericos::AtualizarNavegacao);
    ConfigurarGrade();

    ui->actPrimeiro->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->actAnterior->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->actProximo->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    ui->actUltimo->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    ui->actExportarExcel->setIcon(
        QIcon::fromTheme(QStringLiteral("x-office-spreadsheet"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    ui->actRelatorioGenerico->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    connect(ui->actPrimeiro, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsErros.first(); }); });
    connect(ui->actAnterior, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsErros.prior(); }); });
    connect(ui->actProximo, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsErros.next(); }); });
    connect(ui->actUltimo, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsErros.last(); }); });
    connect(ui->actExportarExcel, &QAction::triggered, this, [this] { ExecutarAcao([this] { ExportarExcel(); }); });
    connect(ui->actRelatorioGenerico, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { ImprimirRelatorio(); }); });

    lblQuantidade = new QLabel(ui->stbErros);
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    QFont negrito = lblQuantidade->font();
    negrito.setBold(true);
    lblQuantidade->setFont(negrito);
    ui->stbErros->addWidget(lblQuantidade, 1);

    // Comes after ConfigurarGrade and the status label, because the height hint depends on them.
    // The width is the form's maximum width, and the window cannot be resized.
    setFixedSize(maximumWidth(), sizeHint().height());
    AtualizarNavegacao();
}

TfrmErrosGenericos::~TfrmErrosGenericos() = default;

void TfrmErrosGenericos::ConfigurarGrade()
{
    DataGrid *grade = ui->grdErros;
    grade->setItemDelegate(new DelegadoErros(grade));
    grade->setDataSource(dtsErros);
    grade->setColumnPixelWidth(QStringLiteral("Numero"), 72);
    grade->horizontalHeader()->setSectionsClickable(false);
    grade->horizontalHeader()->setHighlightSections(false);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Room for three lines of text plus 8 pixels of padding; a line spacing of 16 gives 3 * 16 + 8
    // = 56.
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().lineSpacing() * LinhasDeTextoPorErro + 8);
    // Exactly nine rows, the header and the frame at top and bottom. It uses the section size set
    // just above, so that must come first.
    grade->setFixedHeight(LinhasVisiveis * grade->verticalHeader()->defaultSectionSize()
                          + grade->horizontalHeader()->sizeHint().height() + 2 * grade->frameWidth());
}

// The number is raised before it is stored, so the first line gets 1. Trimming comes before the
// cut, so leading blanks do not use up the 400 characters.
void TfrmErrosGenericos::IncluirErro(const QString &texto)
{
    cdsErros.append();
    cdsErros.fieldByName(QStringLiteral("Numero")).setValue(++m_ultimoNumero);
    cdsErros.fieldByName(QStringLiteral("Mensagem")).setValue(texto.trimmed().left(TamanhoMensagem));
    cdsErros.post();
}

// Lifts the read-only state left by showEvent, then closes and recreates the data set to drop its
// records. The counter is reset with it, or the next run would go on from the old number.
void TfrmErrosGenericos::LimparErros()
{
    cdsErros.setReadOnly(false);
    cdsErros.close();
    cdsErros.createDataSet();
    m_ultimoNumero = 0;
}

void TfrmErrosGenericos::DefinirTitulo(const QString &texto)
{
    // The trimmed title is kept for the report; the leading blank is added for the label alone.
    m_titulo = texto.trimmed();
    ui->lblTitulo->setText(QLatin1Char(' ') + m_titulo);
}

bool TfrmErrosGenericos::PossuiErros() const
{
    return !cdsErros.isEmpty();
}

int TfrmErrosGenericos::QuantidadeErros() const
{
    return cdsErros.recordCount();
}

// The list is empty again when this returns after showing the window, because done() clears it. A
// caller that needs the count must ask for it before.
void TfrmErrosGenericos::ExibirErros()
{
    if (PossuiErros())
        exec();
}

QString TfrmErrosGenericos::TextoQuantidade(int quantidade)
{
    if (quantidade == 0)
        return QStringLiteral("Nenhum erro encontrado");
    if (quantidade == 1)
        return QStringLiteral("1 erro");
    return QString::number(quantidade) + QStringLiteral(" erros");
}

void TfrmErrosGenericos::showEvent(QShowEvent *event)
{
    cdsErros.first();
    cdsErros.setReadOnly(true);
    // The count is written once per showing, after the batch has added its lines.
    lblQuantidade->setText(TextoQuantidade(QuantidadeErros()));
    ui->grdErros->setFocus();
    TfrmModBase::showEvent(event);
}

void TfrmErrosGenericos::done(int resultado)
{
    // The base call closes the window first, so the lines are not seen vanishing while it is still
    // open.
    TfrmModBase::done(resultado);
    // The same window collects the next run, numbered from 1 again.
    LimparErros();
}

// recNo counts from 1 and grid rows from 0, so record 2 marks row 1. On record 1 of 3 just the
// forward buttons are enabled; on record 3 of 3 just the backward ones. A record number of 0 marks
// no row.
void TfrmErrosGenericos::AtualizarNavegacao()
{
    const int linha = cdsErros.recNo();
    const int quantidade = cdsErros.recordCount();
    ui->actPrimeiro->setEnabled(linha > 1);
    ui->actAnterior->setEnabled(linha > 1);
    ui->actProximo->setEnabled(linha < quantidade);
    ui->actUltimo->setEnabled(linha < quantidade);
    // The current line is the one marked, as a panel of its own.
    if (linha > 0)
        ui->grdErros->selectRow(linha - 1);
}

void TfrmErrosGenericos::ExportarExcel()
{
    BusyCursor ampulheta;
    SpreadsheetWriter planilha(cdsErros);
    planilha.setFields({QStringLiteral("Numero"), QStringLiteral("Mensagem")});
    planilha.setSheetName(windowTitle());
    planilha.saveAndOpen();
}

void TfrmErrosGenericos::ImprimirRelatorio()
{
    // Declared outside the block so that the report survives it, while ampulheta ends with the
    // block, before the preview waits for the user.
    std::unique_ptr<TqrpErros> qrpErros;
    {
        BusyCursor ampulheta;
        qrpErros = std::make_unique<TqrpErros>(cdsErros, m_titulo, QStringLiteral("VUNTA - Vuntaria"),
                                               LegendaJanelaPrincipal());
    }
    qrpErros->preview();
    // The report was built over cdsErros, so it is destroyed before the current record is moved
    // back to the first line for the grid.
    qrpErros.reset();
    cdsErros.first();
}
