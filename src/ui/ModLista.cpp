/*
 * Runs a browsing window: a statement is loaded into cdsLista, shown in a grid through dtsLista,
 * and reloaded whenever the filter changes. CriarLista fixes the base statement; Filtrar and
 * LimparFiltro derive the command text from it and reopen the list, so filters never pile up.
 * Signals from dtsLista refresh the counter, the enabled actions and the selected row after each
 * change or move. Record actions go through Executar to the virtual AbrirDetalhe, and double click
 * and Enter trigger those same actions.
 */
#include "ModLista.h"

#include "ClientDataSetSort.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "Icones.h"
#include "JanelaPrincipal.h"
#include "TratamentoErros.h"
#include "UDmConexao.h"
#include "UFrameFiltro.h"
#include "UfrmDlgEscolheCamposLista.h"
#include "UfrmRelatorioGenerico.h"
#include "db/SqlQuery.h"
#include "interaction/MyMessageDlg.h"
#include "sheet/SpreadsheetWriter.h"
#include "ui_ModLista.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace {

const QString TituloZiv = QStringLiteral("ZIV - Zivalta");

// The grid's selection keeps the program's band colour with or without focus.
void PintarSelecao(DataGrid *grade)
{
    QPalette paleta = grade->palette();
    // The Disabled group is left out, so a disabled grid keeps its usual colours.
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        paleta.setColor(grupo, QPalette::Highlight, QColor(0x4A, 0x73, 0xB7));
        paleta.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    grade->setPalette(paleta);
}

} // namespace

// The provider takes its connection from DmConexao in the initializer list, so DmConexao must
// exist before a list window is constructed.
TfrmModLista::TfrmModLista(QWidget *parent)
    : TfrmModBase(parent), dspLista(DmConexao->ADOConnection), ui(std::make_unique<Ui::TfrmModLista>())
{
    ui->setupUi(this);
    // Closing destroys the window, so it must be created with new, and a pointer kept elsewhere is
    // invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    FrameFiltro1 = ui->FrameFiltro1;
    RxDBGridLista = ui->RxDBGridLista;
    actNovo = ui->actNovo;
    actConsultar = ui->actConsultar;
    actAlterar = ui->actAlterar;
    actExcluir = ui->actExcluir;
    actPrimeiro = ui->actPrimeiro;
    actAnterior = ui->actAnterior;
    actProximo = ui->actProximo;
    actUltimo = ui->actUltimo;
    actAtualizarLista = ui->actAtualizarLista;
    actEscolherCampos = ui->actEscolherCampos;
    actExportarExcel = ui->actExportarExcel;
    actRelatorioGenerico = ui->actRelatorioGenerico;
    actImprimirTela = ui->actImprimirTela;
    actExibeFiltros = ui->actExibeFiltros;
    actFiltroExec = ui->actFiltroExec;
    actFiltroLimpar = ui->actFiltroLimpar;
    // Attached to the window as well as to its bars, so that a shortcut on an action does not
    // depend on a bar being visible.
    addActions({actNovo, actConsultar, actAlterar, actExcluir, actPrimeiro, actAnterior, actProximo, actUltimo,
                actAtualizarLista, actEscolherCampos, actExportarExcel, actRelatorioGenerico, actImprimirTela,
                actExibeFiltros, actFiltroExec, actFiltroLimpar});

    const struct
    {
        QAction *acao;
        const char *icone;
    } icones[] = {
        {actNovo, "novo"},
        {actConsultar, "consultar"},
        {actAlterar, "alterar"},
        {actExcluir, "excluir"},
        {actPrimeiro, "primeiro"},
        {actAnterior, "anterior"},
        {actProximo, "proximo"},
        {actUltimo, "ultimo"},
        {actAtualizarLista, "atualizar"},
        {actEscolherCampos, "escolher-campos"},
        {actExportarExcel, "exportar-excel"},
        {actRelatorioGenerico, "relatorio"},
        {actImprimirTela, "imprimir-tela"},
        {actExibeFiltros, "filtro"},
        {actFiltroExec, "filtrar"},
        {actFiltroLimpar, "limpar-filtro"},
    };
    for (const auto &icone : icones)
        icone.acao->setIcon(Icones::icone(QString::fromLatin1(icone.icone)));

    cdsLista.setProvider(&dspLista);
    cdsLista.setReadOnly(true);
    // A long read shows how far it has gone; the window is repainted
    // meanwhile, and what the user does waits for the read to end.
    cdsLista.onLoadProgress = [this](int linhas) {
        // The label is created further down in this constructor, which works because the list is
        // not opened before then. The count is written with Brazilian grouping: 12345 appears as
        // 12.345.
        lblQuantidade->setText(QStringLiteral("Lendo os registros... %1")
                                   .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(linhas)));
        // Timers and posted events still run here, in the middle of a read, so code they reach
        // must cope with a list that is only partly loaded.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    RxDBGridLista->setDataSource(&dtsLista);
    RxDBGridLista->setSelectionMode(QAbstractItemView::SingleSelection);
    RxDBGridLista->horizontalHeader()->setHighlightSections(false);
    RxDBGridLista->verticalHeader()->setDefaultSectionSize(RxDBGridLista->fontMetrics().height() + 6);
    PintarSelecao(RxDBGridLista);
    // Key presses meant for the grid pass through eventFilter first, which is how Enter gets its
    // own meaning there.
    RxDBGridLista->installEventFilter(this);

    lblQuantidade = new QLabel(ui->StatusBarLista);
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    QFont negrito = lblQuantidade->font();
    negrito.setBold(true);
    lblQuantidade->setFont(negrito);
    lblQuantidade->setMinimumWidth(200);
    ui->StatusBarLista->addWidget(lblQuantidade);
    // An empty label with stretch 1 takes the rest of the status bar and keeps the counter at the
    // left.
    ui->StatusBarLista->addWidget(new QLabel(ui->StatusBarLista), 1);

    ui->btnFiltrar->setDefaultAction(actFiltroExec);
    // setDefaultAction copies the action's own tool tip to the button, so the longer text has to
    // be set after it.
    ui->btnFiltrar->setToolTip(
        QStringLiteral("Filtra os registros da lista de acordo com as condições especificadas no filtro"));
    ui->btnLimparFiltro->setDefaultAction(actFiltroLimpar);
    ui->btnLimparFiltro->setToolTip(QStringLiteral("Limpa o filtro ativo"));
    const struct
    {
        QAction *acao;
        const char *dica;
    } dicasBotoes[] = {
        {actPrimeiro, "Ir para o primeiro registro"},
        {actAnterior, "Ir para o registro anterior"},
        {actProximo, "Ir para o próximo registro"},
        {actUltimo, "Ir para o último registro"},
        {actAtualizarLista, "Atualizar os dados da lista"},
        {actEscolherCampos, "Selecionar os campos para visualização na lista"},
        {actRelatorioGenerico, "Imprimir um relatório genérico com o conteúdo atual da lista"},
    };
    // widgetForAction gives null for an action that is not on the navigation bar, and such an
    // entry is skipped. The texts hold accented letters, hence fromUtf8.
    for (const auto &dica : dicasBotoes)
        if (QWidget *botao = ui->ToolBarNavegacao->widgetForAction(dica.acao))
            botao->setToolTip(QString::fromUtf8(dica.dica));
    CriarMenuContexto();

    // The menu entry built by CriarMenuContexto is already connected and follows this change; the
    // panel is connected only on the next line and reacts to later toggles.
    actExibeFiltros->setChecked(true);
    connect(actExibeFiltros, &QAction::toggled, ui->pnlFiltro, &QWidget::setVisible);
    // Room the window gains (maximised, tiled) goes to the list, not the filter.
    ui->splLista->setStretchFactor(0, 0);
    ui->splLista->setStretchFactor(1, 1);
    // The filter panel is laid out for the font in use; the window is never
    // narrower than it, whatever the form's own minimum says.
    setMinimumWidth(std::max(minimumWidth(), layout()->minimumSize().width()));
    connect(actNovo, &QAction::triggered, this, [this] { Executar(actNovo); });
    connect(actConsultar, &QAction::triggered, this, [this] { Executar(actConsultar); });
    connect(actAlterar, &QAction::triggered, this, [this] { Executar(actAlterar); });
    connect(actExcluir, &QAction::triggered, this, [this] { Executar(actExcluir); });
    connect(actPrimeiro, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsLista.first(); }); });
    connect(actAnterior, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsLista.prior(); }); });
    connect(actProximo, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsLista.next(); }); });
    connect(actUltimo, &QAction::triggered, this, [this] { ExecutarAcao([this] { cdsLista.last(); }); });
    connect(actAtualizarLista, &QAction::triggered, this, [this] { ExecutarAcao([this] { AtualizarLista(); }); });
    connect(actEscolherCampos, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { EscolherCampos(RxDBGridLista); }); });
    connect(actExportarExcel, &QAction::triggered, this, [this] { ExecutarAcao([this] { ExportarExcel(); }); });
    connect(actRelatorioGenerico, &QAction::triggered, this, [this] {
        ExecutarAcao([this] {
            AbrirRelatorioGenerico(this, &cdsLista, TituloZiv, LegendaJanelaPrincipal(), windowTitle());
        });
    });
    connect(actImprimirTela, &QAction::triggered, this, [this] { ExecutarAcao([this] { ImprimirJanela(); }); });
    connect(actFiltroExec, &QAction::triggered, this, [this] { ExecutarAcao([this] { Filtrar(); }); });
    connect(actFiltroLimpar, &QAction::triggered, this, [this] { ExecutarAcao([this] { LimparFiltro(); }); });

    // The grid reports a field name while sorting needs a column index. The first column showing
    // that field is used, and a name without a column does nothing.
    connect(RxDBGridLista, &DataGrid::titleClicked, this, [this](const QString &campo) {
        for (int coluna = 0; coluna < RxDBGridLista->gridColumnCount(); ++coluna)
            if (RxDBGridLista->columnFieldName(coluna) == campo)
                return ExecutarAcao([this, coluna] { OrdenarPorTitulo(coluna); });
    });
    connect(RxDBGridLista, &QAbstractItemView::doubleClicked, this, [this] { DuploClique(); });
    connect(&dtsLista, &DataSource::dataSetChanged, this, &TfrmModLista::AtualizarAcoes);
    connect(&dtsLista, &DataSource::dataSetScrolled, this, &TfrmModLista::AtualizarAcoes);
    // The current row is shown selected, with or without the focus.
    connect(&dtsLista, &DataSource::dataSetChanged, this, &TfrmModLista::SelecionarLinhaAtual);
    connect(&dtsLista, &DataSource::dataSetScrolled, this, &TfrmModLista::SelecionarLinhaAtual);
    connect(&dtsLista, &DataSource::stateChanged, this, &TfrmModLista::AtualizarAcoes);
    // No signal has come yet, so the initial state is set by hand: with the list closed,
    // navigation and row-dependent actions start disabled and the counter shows no records.
    AtualizarAcoes();
}

// Defined here, where ui_ModLista.h is included, because unique_ptr needs the complete Ui type to
// delete it and the header only declares it.
TfrmModLista::~TfrmModLista() = default;

// Must run before the DefinirAbrirAoExibir, DefinirCampoFiltroInicial and DefinirCampoOrdemInicial
// calls, since it resets what they store. A command text already in cdsLista wins over the query's
// text, but a query object must be passed even then: a null one gives the error message and leaves
// the base statement unchanged.
void TfrmModLista::CriarLista(const SqlQuery *ADOQuery)
{
    if (!ADOQuery) {
        MyMessageDlg(QStringLiteral("Caro DESENVOLVEDOR...\rVc precisa especificar o DataSet do DataSetProvider dspLista"),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
    } else if (!cdsLista.commandText().trimmed().isEmpty()) {
        m_sqlBase = cdsLista.commandText();
    } else {
        const QString texto = ADOQuery->sql().join(QLatin1Char('\n'));
        if (texto.trimmed().isEmpty()) {
            MyMessageDlg(QStringLiteral("Caro DESENVOLVEDOR...\rVc precisa especificar a consulta SQL (query) na "
                                        "propriedade CommandText do ClientDataSet cdsLista"),
                         MsgDlgType::Error, MsgDlgBtn::Ok);
        } else {
            m_sqlBase = texto;
            cdsLista.setCommandText(texto);
        }
    }
    // Decides how Filtrar joins its condition. The text is folded to upper case first, so a
    // lower-case where counts too.
    m_sqlBaseTemWhere = m_sqlBase.toUpper().contains(QLatin1String("WHERE"));
    m_abrirAoExibir = false;
    m_campoFiltroInicial.clear();
    m_campoOrdemInicial.clear();
    m_ordemInicialFeita = false;
    FrameFiltro1->DefinirDataSet(&cdsLista);
}

// The actions are hidden, not just disabled, because AtualizarAcoes enables them again as soon as
// there are rows. DuploClique and eventFilter test visibility, so double click and Enter stop
// working along with the buttons.
void TfrmModLista::SomenteConsulta()
{
    ui->ToolBarRegistro->hide();
    for (QAction *acao : {actNovo, actConsultar, actAlterar, actExcluir})
        acao->setVisible(false);
}

void TfrmModLista::AbrirDetalhe(int) {}

// A window can be shown several times, so each step checks whether it is still needed. The order
// matters: the filter field first, then the data, then the initial ordering, which looks for its
// field among the grid's columns.
void TfrmModLista::showEvent(QShowEvent *event)
{
    TfrmModBase::showEvent(event);
    ExecutarAcao([this] {
        BusyCursor ampulheta;
        if (!m_campoFiltroInicial.isEmpty() && m_campoFiltroInicial != FrameFiltro1->CampoAtual())
            FrameFiltro1->SelecionarCampo(m_campoFiltroInicial);
        if (m_abrirAoExibir && !cdsLista.isActive())
            AbrirLista();
        if (!m_ordemInicialFeita && !m_campoOrdemInicial.isEmpty() && m_abrirAoExibir) {
            for (int coluna = 0; coluna < RxDBGridLista->gridColumnCount(); ++coluna) {
                if (RxDBGridLista->columnFieldName(coluna).compare(m_campoOrdemInicial, Qt::CaseInsensitive) == 0) {
                    OrdenarPorTitulo(coluna);
                    break;
                }
            }
            // After the ordering the current record may be anywhere in the list, so the window
            // starts again from the top row.
            if (cdsLista.isActive())
                cdsLista.first();
            // Set even when no column matched, so a later show does not undo an ordering the user
            // has chosen since.
            m_ordemInicialFeita = true;
        }
    });
}

// Shared by the first opening, the filter and its clearing, so the lookups are handled before the
// rows are read on all three paths.
void TfrmModLista::AbrirLista()
{
    AtualizarLookups(cdsLista);
    cdsLista.open();
}

// The list is closed before its command text is replaced, then opened with the new one; the rows
// of the old statement are gone from that point on.
void TfrmModLista::ReabrirCom(const QString &comando)
{
    BusyCursor ampulheta;
    cdsLista.close();
    cdsLista.setCommandText(comando);
    AbrirLista();
}

// An invalid filter leaves the list as it was. Otherwise the statement is built anew from the
// base: "select * from T" with condition "A = 1" becomes "select * from T WHERE A = 1", while
// "select * from T where B = 2" gets " and A = 1". The condition goes at the very end, so the base
// statement must not finish with an ORDER BY or GROUP BY. An empty condition runs the base alone.
// This opens the list even when it does not open on show.
void TfrmModLista::Filtrar()
{
    if (!FrameFiltro1->ValidarFiltro())
        return;
    const QString condicao = FrameFiltro1->MontarCondicao();
    QString comando = m_sqlBase;
    if (!condicao.trimmed().isEmpty())
        comando += (m_sqlBaseTemWhere ? QStringLiteral(" and ") : QStringLiteral(" WHERE ")) + condicao;
    ReabrirCom(comando);
    if (RxDBGridLista->isVisible() && RxDBGridLista->isEnabled())
        RxDBGridLista->setFocus();
}

// A list that does not open on show stays closed after the clearing, with no rows, until the next
// Filtrar; others are read again at once without a condition.
void TfrmModLista::LimparFiltro()
{
    FrameFiltro1->LimparFiltro();
    cdsLista.close();
    cdsLista.setCommandText(m_sqlBase);
    if (m_abrirAoExibir) {
        BusyCursor ampulheta;
        AbrirLista();
    }
}

// A closed list stays closed: this re-reads rows but never does the first opening.
void TfrmModLista::AtualizarLista()
{
    if (!cdsLista.isActive() || cdsLista.changeCount() > 0)
        return;
    BusyCursor ampulheta;
    AtualizarLookups(cdsLista);
    cdsLista.refresh();
}

void TfrmModLista::OrdenarPorTitulo(int coluna)
{
    OrdenarGrid(*RxDBGridLista, coluna);
}

QString TfrmModLista::TextoQuantidade(int registros)
{
    if (registros == 0)
        return QStringLiteral("Nenhum registro selecionado");
    if (registros == 1)
        return QStringLiteral("1 registro");
    return QString::number(registros) + QStringLiteral(" registros");
}

// A closed list counts as zero. AtualizarAcoes calls this on each data signal, which also replaces
// the progress text left by a long read.
void TfrmModLista::AtualizarQuantidade()
{
    lblQuantidade->setText(TextoQuantidade(cdsLista.isActive() ? cdsLista.recordCount() : 0));
}

// recNo counts from 1. With 25 rows, record 1 disables first and previous, and record 25 disables
// next and last; with a single row all four are off. New, refresh and the filter actions are not
// touched, as they need no current row.
void TfrmModLista::AtualizarAcoes()
{
    AtualizarQuantidade();
    const bool temRegistros = cdsLista.isActive() && !cdsLista.isEmpty();
    const bool noInicio = !temRegistros || cdsLista.recNo() <= 1;
    const bool noFim = !temRegistros || cdsLista.recNo() >= cdsLista.recordCount();
    for (QAction *acao : {actConsultar, actAlterar, actExcluir, actEscolherCampos, actExportarExcel,
                          actRelatorioGenerico})
        acao->setEnabled(temRegistros);
    actPrimeiro->setEnabled(!noInicio);
    actAnterior->setEnabled(!noInicio);
    actProximo->setEnabled(!noFim);
    actUltimo->setEnabled(!noFim);
}

void TfrmModLista::SelecionarLinhaAtual()
{
    // Record numbers start at 1 and grid rows at 0: record 7 is row 6.
    if (cdsLista.isActive() && !cdsLista.isEmpty())
        RxDBGridLista->selectRow(cdsLista.recNo() - 1);
}

void TfrmModLista::Executar(QAction *acao)
{
    // An action other than the first three maps to ModoExcluir, so only the four record actions
    // may be passed in.
    const int modo = acao == actNovo ? ModoNovo
                   : acao == actConsultar ? ModoConsultar
                   : acao == actAlterar ? ModoAlterar
                                        : ModoExcluir;
    // AbrirDetalhe has to return only after its window has closed, because the code below takes
    // the focus back right away.
    ExecutarAcao([this, modo] {
        BusyCursor ampulheta;
        AbrirDetalhe(modo);
    });
    // The record's window has closed: the keyboard is back in the list.
    if (isVisible()) {
        window()->activateWindow();
        RxDBGridLista->setFocus(Qt::OtherFocusReason);
    }
}

// Outside an MDI area the contents alone decide. Inside one, with a viewport of 1000 x 600 and
// contents of 700 x 500, the target of 850 x 480 grows to 850 x 500. The bound comes last, so
// contents 1200 wide are still held to 1000.
QSize TfrmModLista::sizeHint() const
{
    const QSize conteudo = TfrmModBase::sizeHint();
    const auto *moldura = qobject_cast<const QMdiSubWindow *>(parentWidget());
    const QMdiArea *area = moldura ? moldura->mdiArea() : nullptr;
    if (!area)
        return conteudo;
    const QSize espaco = area->viewport()->size();
    return conteudo.expandedTo(QSize(espaco.width() * 85 / 100, espaco.height() * 80 / 100)).boundedTo(espaco);
}

// Altering is preferred and consulting is the fallback, for lists that hide or disable the first.
// With no rows both are disabled and nothing opens.
void TfrmModLista::DuploClique()
{
    if (actAlterar->isEnabled() && actAlterar->isVisible())
        actAlterar->trigger();
    else if (actConsultar->isEnabled() && actConsultar->isVisible())
        actConsultar->trigger();
}

bool TfrmModLista::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RxDBGridLista && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (actConsultar->isEnabled() && actConsultar->isVisible())
                actConsultar->trigger();
            // Enter is consumed even when consulting is unavailable, so the grid does not apply
            // its own handling of the key. Modifiers are not looked at.
            return true;
        }
    }
    return TfrmModBase::eventFilter(watched, event);
}

void TfrmModLista::keyPressEvent(QKeyEvent *event)
{
    // Passed on, a plain Escape would reject the window, as QDialog does by default. With a
    // modifier it still goes to the base.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return;
    TfrmModBase::keyPressEvent(event);
}

// Has to be called after the action pointers are filled in, since the menu holds the same QAction
// objects as the bars and so shares their enabled and visible state.
void TfrmModLista::CriarMenuContexto()
{
    PopupMenuLista = new QMenu(this);
    PopupMenuLista->setObjectName(QStringLiteral("PopupMenuLista"));
    PopupMenuLista->addActions({actNovo, actAlterar, actConsultar, actExcluir});
    PopupMenuLista->addSeparator();
    PopupMenuLista->addActions({actAtualizarLista, actEscolherCampos, actExportarExcel, actRelatorioGenerico});
    PopupMenuLista->addSeparator();
    QAction *exibirFiltro = PopupMenuLista->addAction(QStringLiteral("Exibir filtro"));
    exibirFiltro->setCheckable(true);
    exibirFiltro->setChecked(actExibeFiltros->isChecked());
    // The entry has its own caption, so it is a separate action tied to actExibeFiltros both ways.
    // It does not loop: setChecked emits toggled but not triggered, and only triggered leads back.
    connect(actExibeFiltros, &QAction::toggled, exibirFiltro, &QAction::setChecked);
    connect(exibirFiltro, &QAction::triggered, actExibeFiltros, &QAction::trigger);
    QAction *imprimirTela = PopupMenuLista->addAction(QStringLiteral("Imprimir tela"));
    connect(imprimirTela, &QAction::triggered, actImprimirTela, &QAction::trigger);
}

void TfrmModLista::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once; the menu belongs to the window and so outlives this handler.
    PopupMenuLista->popup(event->globalPos());
}

void TfrmModLista::ExportarExcel()
{
    BusyCursor ampulheta;
    SpreadsheetWriter planilha(cdsLista);
    planilha.setVisibleOnly(true);
    // Excel allows at most 31 characters in a sheet name, so a long window title is cut.
    planilha.setSheetName(windowTitle().left(30));
    // Rows 1 to 3 hold the heading cells added below and row 4 stays blank. A heading added at row
    // 5 or lower would collide with the column titles or the data.
    planilha.setTitleRow(5);
    planilha.setFirstDataRow(6);
    planilha.addCell(QStringLiteral("A1"), TituloZiv, 16, true);
    planilha.addCell(QStringLiteral("E2"),
                     QStringLiteral("Data/Hora: ")
                         + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                     8);
    planilha.addCell(QStringLiteral("A3"), windowTitle(), 12, true);
    planilha.saveAndOpen();
}
