/*
 * Turns the fields of a dataset into rows of an in-memory table, lets the user change those rows
 * in a grid, and hands the outcome to a report that is then previewed. The dataset has to be set
 * before exec; showing the window fills the table, the actions edit it row by row, and Concluir
 * reads it back in its current order. Grid selection and table cursor follow each other through
 * two handlers, with m_sincronizando stopping the echo between them. The source dataset is touched
 * only on finishing, when its display widths are changed for the length of the report.
 */
#include "UfrmRelatorioGenerico.h"

#include "ModeloColunasRelatorio.h"
#include "SilentAbort.h"
#include "TratamentoErros.h"
#include "UqrpRelatorioGenerico.h"
#include "data/Field.h"
#include "interaction/Presenter.h"
#include "ui_UfrmRelatorioGenerico.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>

namespace {

// These names both create the fields of cdsColunas and look them up later, so the two uses cannot
// drift apart.
const QString Selecionado = QStringLiteral("Selecionado");
const QString Campo = QStringLiteral("Campo");
const QString Tamanho = QStringLiteral("Tamanho");
const QString NmOriginal = QStringLiteral("nmOriginal");
const QString TamOriginal = QStringLiteral("TamOriginal");
const QString NomeCampo = QStringLiteral("Field");
const QString Ordem = QStringLiteral("Ordem");

// Gives every field of the list its own display width back when the report
// is done with, whether it was shown or failed.
class LargurasOriginais
{
public:
    explicit LargurasOriginais(ClientDataSet &dataSet) : m_dataSet(dataSet) {}
    // Runs on every way out of Concluir, an exception included. A field that can no longer be
    // found by name is skipped.
    ~LargurasOriginais()
    {
        for (const auto &[nome, largura] : m_larguras)
            if (Field *campo = m_dataSet.findField(nome))
                campo->setDisplayWidth(largura);
    }
    LargurasOriginais(const LargurasOriginais &) = delete;
    LargurasOriginais &operator=(const LargurasOriginais &) = delete;

    void guardar(const QString &nome, int largura) { m_larguras.emplace_back(nome, largura); }

private:
    // Not owned: the dataset has to outlive this object, since the destructor writes to it.
    ClientDataSet &m_dataSet;
    std::vector<std::pair<QString, int>> m_larguras;
};

} // namespace

TfrmRelatorioGenerico::TfrmRelatorioGenerico(QWidget *parent)
    : TfrmModBase(parent), m_ui(std::make_unique<Ui::TfrmRelatorioGenerico>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmRelatorioGenerico"));
    pgcRelatorio = m_ui->pgcRelatorio;
    grdColunas = m_ui->grdColunas;
    EdtTitulo = m_ui->EdtTitulo;
    EdtSubtitulo = m_ui->EdtSubtitulo;
    EdtSistema = m_ui->EdtSistema;
    spbRetrato = m_ui->spbRetrato;
    spbPaisagem = m_ui->spbPaisagem;
    chkSepararLinhas = m_ui->chkSepararLinhas;
    chkSepararCor = m_ui->chkSepararCor;
    actColunasMarcarTodos = m_ui->actColunasMarcarTodos;
    actColunasDesmarcarTodos = m_ui->actColunasDesmarcarTodos;
    actColunaParaCima = m_ui->actColunaParaCima;
    actColunaParaBaixo = m_ui->actColunaParaBaixo;
    actPagePrior = m_ui->actPagePrior;
    actPageNext = m_ui->actPageNext;
    actConcluir = m_ui->actConcluir;
    actCancelar = m_ui->actCancelar;
    actRestaurarTitulo = m_ui->actRestaurarTitulo;
    actRestaurarTamanho = m_ui->actRestaurarTamanho;

    actColunaParaCima->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    actColunaParaBaixo->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    actPagePrior->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    actPageNext->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    actConcluir->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    actCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    const std::pair<QToolButton *, QAction *> botoes[] = {
        {m_ui->spbColunasMarcarTodos, actColunasMarcarTodos},
        {m_ui->spbColunasDesmarcarTodos, actColunasDesmarcarTodos},
        {m_ui->spbColunaParaCima, actColunaParaCima},
        {m_ui->spbColunaParaBaixo, actColunaParaBaixo},
        {m_ui->spbPagePrior, actPagePrior},
        {m_ui->spbPageNext, actPageNext},
        {m_ui->spbConcluir, actConcluir},
        {m_ui->spbCancelar, actCancelar},
    };
    for (const auto &[botao, acao] : botoes) {
        // The button takes its text, icon and enabled state from the action, so IrParaPagina only
        // has to enable or disable actions.
        botao->setDefaultAction(acao);
        botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        botao->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QFont fonteEtapa = font();
    fonteEtapa.setBold(true);
    fonteEtapa.setPointSize(10);
    m_ui->lblEtapaColunas->setFont(fonteEtapa);
    m_ui->lblEtapaAparencia->setFont(fonteEtapa);
    // The system's name is shown, not typed: it looks like the window around it.
    QPalette somenteLeitura = EdtSistema->palette();
    somenteLeitura.setColor(QPalette::Base, somenteLeitura.color(QPalette::Window));
    EdtSistema->setPalette(somenteLeitura);

    // The table gets its fields and index here, before the model is built on its data source.
    CriarTabelaColunas();
    m_modelo = new ModeloColunasRelatorio(&dtsColunas, this);
    grdColunas->setModel(m_modelo);
    grdColunas->setItemDelegate(new EditorColunasRelatorio(grdColunas));
    grdColunas->verticalHeader()->hide();
    grdColunas->verticalHeader()->setDefaultSectionSize(grdColunas->fontMetrics().height() + 8);
    grdColunas->setColumnWidth(ModeloColunasRelatorio::Imprime, 60);
    grdColunas->setColumnWidth(ModeloColunasRelatorio::Titulo, 300);
    grdColunas->horizontalHeader()->setStretchLastSection(true);
    grdColunas->addAction(actRestaurarTitulo);
    grdColunas->addAction(actRestaurarTamanho);
    // This connection and the next form a circle: the cursor moves the selection, and the
    // selection moves the cursor. The selection model exists only once setModel has run, so the
    // second connection has to stay below it.
    connect(m_modelo, &ModeloColunasRelatorio::currentRowChanged, this, &TfrmRelatorioGenerico::AcompanharCursor);
    connect(grdColunas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) { MoverCursor(atual.row()); });
    // Only the first column takes a click; the title and the width are typed.
    connect(grdColunas, &QAbstractItemView::clicked, this, [this](const QModelIndex &indice) {
        if (indice.column() == ModeloColunasRelatorio::Imprime)
            ExecutarAcao([&] { m_modelo->Alternar(indice.row()); });
    });

    // Routes each handler through ExecutarAcao, so that an exception such as SilentAbort is not
    // thrown straight into Qt's event loop.
    const auto acao = [this](QAction *a, std::function<void()> tratador) {
        connect(a, &QAction::triggered, this, [tratador = std::move(tratador)] { ExecutarAcao(tratador); });
    };
    acao(actColunasMarcarTodos, [this] { MarcarTodos(true); });
    acao(actColunasDesmarcarTodos, [this] { MarcarTodos(false); });
    // The step is in rows: -1 swaps with the row above, 1 with the row below.
    acao(actColunaParaCima, [this] { MoverColuna(-1); });
    acao(actColunaParaBaixo, [this] { MoverColuna(1); });
    acao(actPagePrior, [this] { IrParaPagina(pgcRelatorio->currentIndex() - 1); });
    acao(actPageNext, [this] { IrParaPagina(pgcRelatorio->currentIndex() + 1); });
    acao(actConcluir, [this] { Concluir(); });
    acao(actRestaurarTitulo, [this] { Restaurar(Campo, NmOriginal); });
    acao(actRestaurarTamanho, [this] { Restaurar(Tamanho, TamOriginal); });
    connect(actCancelar, &QAction::triggered, this, &QDialog::reject);
    // Sets the first enabled state of the page actions as well as the page.
    IrParaPagina(0);
}

TfrmRelatorioGenerico::~TfrmRelatorioGenerico() = default;

void TfrmRelatorioGenerico::CriarTabelaColunas()
{
    cdsColunas.addField({.name = Selecionado, .type = FieldType::Boolean});
    cdsColunas.addField({.name = Campo, .type = FieldType::String, .size = EditorColunasRelatorio::TamanhoTitulo});
    cdsColunas.addField({.name = Tamanho, .type = FieldType::Integer});
    cdsColunas.addField({.name = NmOriginal, .type = FieldType::String, .size = 55});
    cdsColunas.addField({.name = TamOriginal, .type = FieldType::Integer});
    cdsColunas.addField({.name = NomeCampo, .type = FieldType::String, .size = 60});
    cdsColunas.addField({.name = Ordem, .type = FieldType::Integer});
    // The rows are the dataset's fields: the user can neither add nor remove one.
    cdsColunas.beforeInsert = [this](ClientDataSet &) {
        if (!m_montando)
            throw SilentAbort();
    };
    cdsColunas.beforeDelete = [](ClientDataSet &) { throw SilentAbort(); };
    cdsColunas.createDataSet();
    // Row order comes from the values of Ordem, so MoverColuna moves a column by exchanging two
    // values instead of moving records.
    cdsColunas.setIndexFieldNames(Ordem);
}

int TfrmRelatorioGenerico::exec()
{
    if (!m_dataSet) {
        presenter().errorBox(QStringLiteral("A propriedade DataSet não foi informada"));
        return Rejected;
    }
    return TfrmModBase::exec();
}

// The table is filled only when the dataset is not the one it was last filled from, so the user's
// changes survive hiding and showing the window again. The test compares pointers: changes to the
// fields of the same dataset do not cause a refill.
void TfrmRelatorioGenerico::showEvent(QShowEvent *event)
{
    IrParaPagina(0);
    if (m_dataSet && m_dataSet != m_dataSetMontado)
        ExecutarAcao([this] { MontarTabelaColunas(); });
    TfrmModBase::showEvent(event);
}

void TfrmRelatorioGenerico::MontarTabelaColunas()
{
    // Lifts the ban on inserts, and puts it back even if filling the table throws.
    const QScopedValueRollback<bool> montando(m_montando, true);
    {
        const DisableControlsGuard quieto(cdsColunas);
        cdsColunas.createDataSet();
        for (int i = 0; i < m_dataSet->fieldCount(); ++i) {
            const Field &campo = m_dataSet->field(i);
            // A nested dataset has no text of its own to print.
            if ((SomenteCamposVisiveis && !campo.isVisible()) || campo.kind() == FieldKind::Nested)
                continue;
            cdsColunas.append();
            // Cut to the size of the Campo field; the cut text is also what restoring the title
            // brings back.
            const QString rotulo = campo.displayLabel().left(EditorColunasRelatorio::TamanhoTitulo);
            cdsColunas.fieldByName(Campo).setValue(rotulo);
            cdsColunas.fieldByName(NmOriginal).setValue(rotulo);
            cdsColunas.fieldByName(Tamanho).setValue(campo.displayWidth());
            cdsColunas.fieldByName(TamOriginal).setValue(campo.displayWidth());
            cdsColunas.fieldByName(NomeCampo).setValue(campo.fieldName());
            // The index in the source dataset, so skipped fields leave gaps: with field 1 left out
            // of three, the rows get 0 and 2. Only the relative order matters.
            cdsColunas.fieldByName(Ordem).setValue(i);
            cdsColunas.fieldByName(Selecionado).setValue(true);
            cdsColunas.post();
        }
        cdsColunas.first();
    }
    // Reached only when the whole table was filled; after a failure the next showing tries again.
    m_dataSetMontado = m_dataSet;
}

void TfrmRelatorioGenerico::MarcarTodos(bool marcado)
{
    if (cdsColunas.isEmpty())
        return;
    cdsColunas.checkBrowseMode();
    // The loop below moves the cursor through the whole table, so the user's row is remembered and
    // returned to.
    const Bookmark atual = cdsColunas.bookmark();
    {
        const DisableControlsGuard quieto(cdsColunas);
        // Posting inside the loop is sound because Selecionado is not the index field: no row
        // changes place while the cursor walks.
        for (cdsColunas.first(); !cdsColunas.eof(); cdsColunas.next()) {
            cdsColunas.edit();
            cdsColunas.fieldByName(Selecionado).setValue(marcado);
            cdsColunas.post();
        }
        cdsColunas.gotoBookmark(atual);
    }
}

void TfrmRelatorioGenerico::MoverColuna(int passo)
{
    cdsColunas.checkBrowseMode();
    // recNo counts from 1 and destino from 0. On row 3 of 5, a step of -1 gives 3 - 1 - 1 = 1, the
    // second row; on row 5 a step of 1 gives 5, which is out of range, and nothing moves.
    const int destino = cdsColunas.recNo() - 1 + passo;
    if (cdsColunas.isEmpty() || destino < 0 || destino >= cdsColunas.recordCount())
        return;
    const Bookmark atual = cdsColunas.bookmark();
    const Bookmark vizinha = cdsColunas.bookmarkAt(destino);
    // Both values are read before either is written. With 4 here and 2 in the neighbour, the
    // neighbour becomes 4 first and this row then becomes 2.
    const int ordemAtual = cdsColunas.fieldByName(Ordem).asInteger();
    const int ordemVizinha = cdsColunas.valueAt(vizinha, cdsColunas.fieldByName(Ordem).index()).toInt();
    {
        const DisableControlsGuard quieto(cdsColunas);
        cdsColunas.gotoBookmark(vizinha);
        cdsColunas.edit();
        cdsColunas.fieldByName(Ordem).setValue(ordemAtual);
        cdsColunas.post();
        // Goes by bookmark, not by row number, because the post above may have reordered the rows.
        // Ending on this row keeps the cursor on the moved column, so repeated clicks carry it
        // further.
        cdsColunas.gotoBookmark(atual);
        cdsColunas.edit();
        cdsColunas.fieldByName(Ordem).setValue(ordemVizinha);
        cdsColunas.post();
    }
}

// Copies one field over another in the current row only; the callers pair Campo with NmOriginal
// and Tamanho with TamOriginal.
void TfrmRelatorioGenerico::Restaurar(const QString &campo, const QString &original)
{
    if (cdsColunas.isEmpty())
        return;
    cdsColunas.checkBrowseMode();
    cdsColunas.edit();
    cdsColunas.fieldByName(campo).setValue(cdsColunas.fieldByName(original).value());
    cdsColunas.post();
}

void TfrmRelatorioGenerico::IrParaPagina(int pagina)
{
    // A page outside the range is ignored, so the callers can add or subtract 1 without checking.
    if (pagina < 0 || pagina >= pgcRelatorio->count())
        return;
    pgcRelatorio->setCurrentIndex(pagina);
    // With two pages, page 0 allows only going forward, and page 1 allows going back and
    // finishing.
    const bool ultima = pagina == pgcRelatorio->count() - 1;
    actPagePrior->setEnabled(pagina > 0);
    actPageNext->setEnabled(!ultima);
    actConcluir->setEnabled(ultima);
    if (pagina == 0)
        grdColunas->setFocus();
    else
        EdtTitulo->setFocus();
}

void TfrmRelatorioGenerico::Concluir()
{
    if (!m_dataSet)
        return;
    cdsColunas.checkBrowseMode();
    // Declared before the report on purpose: locals are destroyed in reverse order, so the report
    // is gone before the widths are put back.
    LargurasOriginais larguras(*m_dataSet);
    QList<ColunaRelatorio> colunas;
    {
        // An empty table has no row to mark; the 0 is a filler that is not used, as the return
        // below is skipped too.
        const Bookmark atual = cdsColunas.isEmpty() ? 0 : cdsColunas.bookmark();
        const DisableControlsGuard quieto(cdsColunas);
        for (cdsColunas.first(); !cdsColunas.eof(); cdsColunas.next()) {
            const QString nome = cdsColunas.fieldByName(NomeCampo).asString();
            Field &campo = m_dataSet->fieldByName(nome);
            // Noted before the width is changed, so a failure at any point of the loop still
            // restores this field. The value kept is the one read when the table was filled.
            larguras.guardar(nome, cdsColunas.fieldByName(TamOriginal).asInteger());
            campo.setDisplayWidth(cdsColunas.fieldByName(Tamanho).asInteger());
            // Unselected columns go into the list too, with their flag false; the list follows the
            // order of Ordem.
            colunas.append({cdsColunas.fieldByName(Campo).asString(), nome,
                            cdsColunas.fieldByName(Selecionado).asBoolean()});
        }
        if (!cdsColunas.isEmpty())
            cdsColunas.gotoBookmark(atual);
    }
    TqrpRelatorioGenerico relatorio;
    relatorio.DefinirDataSet(m_dataSet);
    relatorio.Titulo = EdtTitulo->text();
    relatorio.Subtitulo = EdtSubtitulo->text();
    relatorio.NomeSistema = EdtSistema->text();
    relatorio.SeparadorLinha = chkSepararLinhas->isChecked();
    relatorio.SeparadorCor = chkSepararCor->isChecked();
    relatorio.ListaCampos = colunas;
    // Portrait is the fallback whenever landscape is not checked.
    relatorio.Orientacao = spbPaisagem->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The preview opens only if the columns could be built.
    if (relatorio.MontarColunas())
        relatorio.Visualizar();
}

void TfrmRelatorioGenerico::AcompanharCursor(int linha)
{
    // Changing the current index below triggers MoverCursor, which returns at once while this flag
    // is set.
    const QScopedValueRollback<bool> sincronizando(m_sincronizando, true);
    // Keeps the user's column when the row changes; with no current cell the column is -1 and
    // becomes 0.
    const int coluna = qMax(grdColunas->currentIndex().column(), 0);
    grdColunas->selectionModel()->setCurrentIndex(linha < 0 ? QModelIndex() : m_modelo->index(linha, coluna),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmRelatorioGenerico::MoverCursor(int linha)
{
    // Without a current cell the row is -1. A row equal to recNo - 1 is already the table's own,
    // so moving again is pointless.
    if (m_sincronizando || linha < 0 || linha == cdsColunas.recNo() - 1)
        return;
    // Grid rows count from 0 and records from 1: grid row 4 is record 5.
    ExecutarAcao([&] { cdsColunas.setRecNo(linha + 1); });
}

void AbrirRelatorioGenerico(QWidget *owner, ClientDataSet *dataSet, const QString &titulo,
                            const QString &nomeSistema, const QString &subtitulo)
{
    TfrmRelatorioGenerico janela(owner);
    janela.DefinirDataSet(dataSet);
    // Has to be set before exec, because the rows are chosen when the window is shown.
    janela.SomenteCamposVisiveis = true;
    janela.EdtTitulo->setText(titulo);
    janela.EdtSubtitulo->setText(subtitulo);
    janela.EdtSistema->setText(nomeSistema);
    janela.chkSepararLinhas->setChecked(true);
    janela.chkSepararCor->setChecked(true);
    janela.exec();
}
