/*
 * Edits one coverage exclusion of a plan with the care types, specialities and diagnoses tied to
 * it. showEvent puts the row in insert, edit or read-only state and then calls CarregarListas,
 * which copies the plan's parts into local lists and takes them out of the lists offered. The move
 * actions shift rows between those two sides in memory; GravarNaExclusao later checks the
 * exclusion and replaces the plan's parts with the local lists, before the row is posted. Whatever
 * moves to another row must call CarregarListas again, or the lists would still show the previous
 * exclusion.
 */
#include "UfrmDExcCobertura.h"

#include "ClientDataSetSort.h"
#include "ControlRegistry.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "Icones.h"
#include "LineEditBinder.h"
#include "LookupComboBinder.h"
#include "MemoBinder.h"
#include "RotinasDUNO.h"
#include "TratamentoErros.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "data/Field.h"
#include "ui_UfrmDExcCobertura.h"

#include <QAction>
#include <QHeaderView>
#include <QIntValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Compared with the text shown in the item list, so it must match that item's description letter
// for letter, or the field for other items never appears.
const QString TextoItemOutras = QStringLiteral("Outras");
// A value of id_tipo_excl_cobert; GravarNaExclusao empties the three chosen lists for it.
constexpr int TipoSemCondicoes = 1;
// The one type that shows the yearly limit, the memo and the condition pages.
constexpr int TipoParcial = 2;

Field &campo(ClientDataSet &dataSet, const char *nome)
{
    return dataSet.fieldByName(QLatin1String(nome));
}

// The offered lists lose rows in memory as choices are made; cancelUpdates drops those pending
// deletions before the close. A list already closed is left alone.
void FecharDescartando(ClientDataSet &lista)
{
    if (!lista.isActive())
        return;
    lista.cancelUpdates();
    lista.close();
}

} // namespace

TfrmDExcCobertura::TfrmDExcCobertura(QWidget *parent)
    : TfrmModDetalhe(parent), ui(std::make_unique<Ui::frmDExcCobertura>()), m_exclusoes(dmPlanoAntigo->cdsExcCobert),
      dtsAtendDisponiveis(&dmPlanoAntigo->cdsAtendDisponiveis), dtsEspecDisponiveis(&dmPlanoAntigo->cdsEspecDisponiveis),
      dtsDiagDisponiveis(&dmPlanoAntigo->cdsDiagDisponiveis)
{
    setObjectName(QStringLiteral("frmDExcCobertura"));
    ui->setupUi(pnlDetalhe);
    setWindowTitle(QStringLiteral("Exclusão de Cobertura"));
    // The window opens, posts and cancels the row itself, in showEvent and in the handlers wired
    // by ConectarAcoes.
    UsarModeloPadrao(false);
    DefinirDataSetDetalhe(&m_exclusoes);
    // The window walks the plan's exclusions itself (Consultar).
    DefinirDataSetLista(&m_exclusoes);
    ChaveCampo = QStringList{QStringLiteral("id_excl_cobertura")};

    DeclararListasLocais();
    // Each part joins the plan's stored rows, the rows offered, the rows chosen in this window,
    // the grids of the last two, and the key field that matches rows across all three lists.
    m_atend = {&dmPlanoAntigo->cdsECatend, &dmPlanoAntigo->cdsAtendDisponiveis, &cdsLocalAtend,
               ui->grdAtendDisponiveis, ui->grdLocalAtend, QStringLiteral("id_tipo_atend")};
    m_espec = {&dmPlanoAntigo->cdsECespec, &dmPlanoAntigo->cdsEspecDisponiveis, &cdsLocalEspec,
               ui->grdEspecDisponiveis, ui->grdLocalEspec, QStringLiteral("id_especialidade")};
    m_diag = {&dmPlanoAntigo->cdsECdiagnost, &dmPlanoAntigo->cdsDiagDisponiveis, &cdsLocalDiag,
              ui->grdDiagDisponiveis, ui->grdLocalDiag, QStringLiteral("cd_diagnostico")};
    const QStringList colunasAtend{QStringLiteral("de_tipo_atend")};
    const QStringList colunasEspec{QStringLiteral("CD_ESPECIALIDADE"), QStringLiteral("DE_ESPECIALIDADE")};
    const QStringList colunasDiag{QStringLiteral("CD_DIAGNOSTICO"), QStringLiteral("DE_DIAGNOSTICO")};
    PrepararGrade(ui->grdAtendDisponiveis, dtsAtendDisponiveis, colunasAtend, false);
    PrepararGrade(ui->grdLocalAtend, dtsLocalAtend, colunasAtend, false);
    PrepararGrade(ui->grdEspecDisponiveis, dtsEspecDisponiveis, colunasEspec, true);
    PrepararGrade(ui->grdLocalEspec, dtsLocalEspec, colunasEspec, true);
    PrepararGrade(ui->grdDiagDisponiveis, dtsDiagDisponiveis, colunasDiag, true);
    PrepararGrade(ui->grdLocalDiag, dtsLocalDiag, colunasDiag, true);

    new LookupComboBinder(ui->lkpTipoExclusao, dtsDetalhe, QStringLiteral("id_tipo_excl_cobert"),
                          &dmLookup->cdsExclusaoCobert, QStringLiteral("id_tipo_excl_cobert"),
                          QStringLiteral("de_tipo_excl_cobert"));
    new LineEditBinder(ui->edtOutrosItens, dtsDetalhe, QStringLiteral("de_outros_itens_excl_cobert"));
    new LineEditBinder(ui->edtLimite, dtsDetalhe, QStringLiteral("nr_quant_por_ano"));
    // Limits typing to 0 through 999; an empty box counts as intermediate rather than invalid, so
    // the number can still be erased.
    ui->edtLimite->setValidator(new QIntValidator(0, 999, ui->edtLimite));
    new MemoBinder(ui->memOutras, dtsDetalhe, QStringLiteral("de_outras_excl_cobert"));
    // The item list is not bound; the item rule still finds it.
    ControlRegistry::registerControl(m_exclusoes, QStringLiteral("id_item_excl_cobert"), ui->cmbItemExclusao);

    // The pages read as a row of buttons.
    ui->pgcCondicoes->setDocumentMode(true);
    ui->pgcCondicoes->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid palette(mid); border-radius: 3px; padding: 4px 12px; margin: 2px; "
        "background: palette(button); }"
        "QTabBar::tab:selected { background: palette(midlight); border-color: palette(dark); }"));

    CriarAcoesDeMover(m_atend, "Atend", "o tipo de atendimento", actAtendSelec, actAtendSelecAll, actAtendUnselec,
                      actAtendUnselecAll);
    CriarAcoesDeMover(m_espec, "Espec", "a especialidade", actEspecSelec, actEspecSelecAll, actEspecUnselec,
                      actEspecUnselecAll);
    CriarAcoesDeMover(m_diag, "Diagnostico", "o diagnóstico", actDiagnosticoSelec, actDiagnosticoSelecAll,
                      actDiagnosticoUnselec, actDiagnosticoUnselecAll);
    ConectarAcoes();
    resize(760, 520);
}

// Once the row is posted or cancelled it is no longer in Edit or Insert, so closing by the buttons
// skips this step.
TfrmDExcCobertura::~TfrmDExcCobertura()
{
    // A window closed by other means than its buttons leaves the row as it was.
    if (Editando())
        ExecutarTratandoErros([this] {
            // Run under ExecutarTratandoErros because an exception escaping a destructor would end
            // the program.
            m_exclusoes.cancel();
            return true;
        });
}

// The chosen lists live only in memory: createDataSet opens them empty with the fields declared
// here, and the index keeps them sorted whatever order rows arrive in. The field names have to
// follow those of the plan's lists, since CopiarPartes pairs fields by name.
void TfrmDExcCobertura::DeclararListasLocais()
{
    cdsLocalAtend.addField({.name = QStringLiteral("id_tipo_atend"), .type = FieldType::Integer, .visible = false});
    cdsLocalAtend.addField({.name = QStringLiteral("de_tipo_atend"), .type = FieldType::String, .size = 35,
                            .displayLabel = QStringLiteral("Tipo de Atendimento")});
    cdsLocalAtend.createDataSet();
    cdsLocalAtend.setIndexFieldNames(QStringLiteral("de_tipo_atend"));

    cdsLocalEspec.addField({.name = QStringLiteral("id_especialidade"), .type = FieldType::Integer,
                            .displayLabel = QStringLiteral("Código"), .visible = false});
    cdsLocalEspec.addField({.name = QStringLiteral("DE_ESPECIALIDADE"), .type = FieldType::String, .size = 100,
                            .displayLabel = QStringLiteral("Especialidade")});
    cdsLocalEspec.addField({.name = QStringLiteral("CD_ESPECIALIDADE"), .type = FieldType::String, .size = 6,
                            .displayLabel = QStringLiteral("Código")});
    cdsLocalEspec.createDataSet();
    cdsLocalEspec.setIndexFieldNames(QStringLiteral("cd_especialidade"));

    cdsLocalDiag.addField({.name = QStringLiteral("cd_diagnostico"), .type = FieldType::String, .size = 3,
                           .displayLabel = QStringLiteral("Código")});
    cdsLocalDiag.addField({.name = QStringLiteral("DE_DIAGNOSTICO"), .type = FieldType::String, .size = 250,
                           .displayLabel = QStringLiteral("Diagnóstico")});
    cdsLocalDiag.createDataSet();
    cdsLocalDiag.setIndexFieldNames(QStringLiteral("cd_diagnostico"));
}

void TfrmDExcCobertura::PrepararGrade(DataGrid *grade, DataSource &fonte, const QStringList &colunas, bool ordenavel)
{
    grade->setDataSource(&fonte);
    grade->gridModel()->setColumns(colunas);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    grade->horizontalHeader()->setStretchLastSection(true);
    // The code narrow, the description filling the rest without a scroll bar.
    if (colunas.size() > 1) {
        grade->setColumnPixelWidth(colunas.first(), 60);
        grade->setColumnPixelWidth(colunas.last(), 200);
    }
    // The care-type grids stop here, so clicking their titles does not sort them.
    if (!ordenavel)
        return;
    // The signal brings a field name while OrdenarGrid wants a column number, so the loop turns
    // one into the other; a name that matches no column does nothing.
    connect(grade, &DataGrid::titleClicked, this, [this, grade](const QString &nome) {
        for (int coluna = 0; coluna < grade->gridColumnCount(); ++coluna)
            if (grade->columnFieldName(coluna) == nome)
                return ExecutarAcao([grade, coluna] { OrdenarGrid(*grade, coluna); });
    });
}

// Builds the four move actions of one part and hands them back through the pointer references.
// Object names are pieced together: "Atend" with "SelecAll" gives the action actAtendSelecAll and
// looks for the button btnAtendSelecAll, so renaming a button in the form breaks the tie without a
// compile error.
void TfrmDExcCobertura::CriarAcoesDeMover(Parte &parte, const char *nome, const char *descricao, QAction *&selec,
                                          QAction *&selecAll, QAction *&unselec, QAction *&unselecAll)
{
    const QString sufixo = QString::fromLatin1(nome);
    // The description can carry accents, as in "o diagnóstico", so it is read as UTF-8, while the
    // name pieces are plain Latin letters.
    const QString oQue = QString::fromUtf8(descricao);
    const auto criar = [&](const QString &acao, const char *icone, const QString &dica, bool paraLocal, bool todos) {
        auto *a = new QAction(Icones::icone(QString::fromLatin1(icone)), dica, this);
        a->setObjectName(QStringLiteral("act") + sufixo + acao);
        a->setToolTip(dica);
        auto *botao = findChild<QToolButton *>(QStringLiteral("btn") + sufixo + acao);
        // Without a matching button the action still exists and can be triggered; it just has
        // nothing to click.
        if (botao)
            botao->setDefaultAction(a);
        // The handler outlives this call and refers to the part itself, so the part must be a
        // member of the window and not a temporary.
        connect(a, &QAction::triggered, this,
                [this, &parte, paraLocal, todos] { ExecutarAcao([&] { Mover(parte, paraLocal, todos); }); });
        return a;
    };
    selec = criar(QStringLiteral("Selec"), "proximo", QStringLiteral("inclui ") + oQue + QStringLiteral(" na exclusão"),
                  true, false);
    selecAll = criar(QStringLiteral("SelecAll"), "ultimo", QStringLiteral("inclui todos na exclusão"), true, true);
    unselec = criar(QStringLiteral("Unselec"), "anterior", QStringLiteral("retira ") + oQue + QStringLiteral(" da exclusão"),
                    false, false);
    unselecAll = criar(QStringLiteral("UnselecAll"), "primeiro", QStringLiteral("retira todos da exclusão"), false, true);
}

void TfrmDExcCobertura::ConectarAcoes()
{
    // Wraps a handler in ExecutarAcao, so an exception thrown by a check or a post goes there
    // instead of escaping into the Qt event loop.
    const auto ligar = [this](QAction *acao, void (TfrmDExcCobertura::*tratador)()) {
        connect(acao, &QAction::triggered, this, [this, tratador] { ExecutarAcao([this, tratador] { (this->*tratador)(); }); });
    };
    ligar(actConfirmar, &TfrmDExcCobertura::Confirmar);
    ligar(actNovo, &TfrmDExcCobertura::ConfirmarENovo);
    ligar(actLimpar, &TfrmDExcCobertura::Limpar);
    ligar(actExcluir, &TfrmDExcCobertura::Excluir);
    ligar(actCancelar, &TfrmDExcCobertura::Cancelar);
    connect(actPrimeiro, &QAction::triggered, this, [this] { ExecutarAcao([this] { Navegar(&ClientDataSet::first); }); });
    connect(actAnterior, &QAction::triggered, this, [this] { ExecutarAcao([this] { Navegar(&ClientDataSet::prior); }); });
    connect(actProximo, &QAction::triggered, this, [this] { ExecutarAcao([this] { Navegar(&ClientDataSet::next); }); });
    connect(actUltimo, &QAction::triggered, this, [this] { ExecutarAcao([this] { Navegar(&ClientDataSet::last); }); });
    connect(ui->lkpTipoExclusao, &QComboBox::activated, this, [this] { ExecutarAcao([this] { MudarTipo(); }); });
    connect(ui->cmbItemExclusao, &QComboBox::activated, this, [this] { ExecutarAcao([this] { MudarItem(); }); });
}

QList<QAction *> TfrmDExcCobertura::AcoesDeMover() const
{
    return {actAtendSelec,       actAtendSelecAll,       actAtendUnselec,       actAtendUnselecAll,
            actEspecSelec,       actEspecSelecAll,       actEspecUnselec,       actEspecUnselecAll,
            actDiagnosticoSelec, actDiagnosticoSelecAll, actDiagnosticoUnselec, actDiagnosticoUnselecAll};
}

bool TfrmDExcCobertura::SomenteLeitura() const
{
    return Modo() == ModoConsultar || Modo() == ModoExcluir;
}

// The handlers that write to the row test this first, so a browsed or read-only exclusion is not
// changed by a choice in a combo.
bool TfrmDExcCobertura::Editando() const
{
    return m_exclusoes.state() == DataSetState::Edit || m_exclusoes.state() == DataSetState::Insert;
}

void TfrmDExcCobertura::showEvent(QShowEvent *event)
{
    TfrmModDetalhe::showEvent(event);
    // Qt delivers a show event each time the window is shown again; without this flag a second one
    // would append another row or reload the lists over choices already made.
    if (m_preparada)
        return;
    m_preparada = true;
    // The row is the plan's, undone only by the plan window.
    actDesfazer->setEnabled(false);
    actDesfazer->setVisible(false);
    if (auto *painel = findChild<QWidget *>(QStringLiteral("pnlDesfazer")))
        painel->hide();
    ExecutarAcao([this] {
        switch (Modo()) {
        case ModoNovo:
            m_exclusoes.append();
            break;
        case ModoAlterar:
            m_exclusoes.edit();
            break;
        default:
            // Viewing and deleting share this branch; Excluir lifts the read-only state again for
            // the removal itself.
            m_exclusoes.setReadOnly(true);
            ui->memOutras->setReadOnly(true);
            break;
        }
        ui->pnlTopo->setEnabled(!SomenteLeitura());
        for (QAction *acao : AcoesDeMover())
            acao->setEnabled(!SomenteLeitura());
        ui->pgcCondicoes->setCurrentWidget(ui->tbsOutras);
        // Has to follow the switch above: PreencherItens drops a forbidden item only while
        // editing, and AplicarVisibilidade opens the item list only in Insert.
        CarregarListas();
        FocarPrimeiroControle();
    });
}

// Escape and the window's close button arrive here in a QDialog. Going through the action gives
// them the same path as the button: viewing ends through Confirmar, the other modes through
// Cancelar, which undoes the row. With the action disabled the dialog is closed directly.
void TfrmDExcCobertura::reject()
{
    QAction *acao = Modo() == ModoConsultar ? actConfirmar : actCancelar;
    if (acao->isEnabled())
        acao->trigger();
    else
        QDialog::done(QDialog::Rejected);
}

// The lists offered and chosen for the current exclusion, the items its
// plan may use, and what shows for its type and item.
void TfrmDExcCobertura::CarregarListas()
{
    // Refreshes the offered lists first, because the loop below takes the chosen rows out of them.
    dmPlanoAntigo->AtualizarDisponiveis();
    for (Parte *parte : {&m_atend, &m_espec, &m_diag}) {
        CopiarPartes(*parte);
        RetirarEscolhidos(*parte);
    }
    PreencherItens();
    AplicarVisibilidade();
    // Comes last because it reads the item text that PreencherItens has just selected. It reopens
    // the care types offered, so the chosen ones are taken out a second time.
    RecarregarAtendimentos();
}

// Rebuilds the local list from the plan's rows of this part. Closing and creating it again empties
// it, so choices left from another exclusion do not linger; when the plan's list is closed the
// local one simply stays empty.
void TfrmDExcCobertura::CopiarPartes(Parte &parte)
{
    ClientDataSet &local = *parte.local;
    ClientDataSet &doPlano = *parte.doPlano;
    DisableControlsGuard congela(local);
    local.close();
    local.createDataSet();
    if (!doPlano.isActive())
        return;
    for (doPlano.first(); !doPlano.eof(); doPlano.next()) {
        local.append();
        for (int i = 0; i < local.fieldCount(); ++i) {
            Field &destino = local.field(i);
            // Only fields the local list declares are copied; one that the plan's list lacks keeps
            // the empty value of the new row.
            if (const Field *origem = doPlano.findField(destino.fieldName()))
                destino.setValue(origem->value());
        }
        local.post();
    }
    doPlano.first();
    local.first();
}

// Keeps a row from being both offered and chosen: with 1, 2 and 3 offered and 2 chosen, 1 and 3
// remain offered.
void TfrmDExcCobertura::RetirarEscolhidos(Parte &parte)
{
    ClientDataSet &disponiveis = *parte.disponiveis;
    ClientDataSet &local = *parte.local;
    if (!disponiveis.isActive())
        return;
    DisableControlsGuard congela(disponiveis);
    // The walk goes over the local list while rows leave the other one, so removing does not
    // disturb it. locate puts the offered list on the match that remove then deletes; a chosen key
    // that is not offered is passed over.
    for (local.first(); !local.eof(); local.next())
        if (disponiveis.locate(parte.chave, local.fieldByName(parte.chave).value()))
            disponiveis.remove();
    local.first();
    disponiveis.first();
}

void TfrmDExcCobertura::PreencherItens()
{
    QComboBox *itens = ui->cmbItemExclusao;
    const QSignalBlocker bloqueio(itens);
    itens->clear();
    itens->addItems(dmPlanoAntigo->ItensPermitidos());
    // A new row not yet posted may leave the data set counted as empty, so emptiness matters only
    // when nothing is being edited.
    if (!m_exclusoes.isActive() || (m_exclusoes.isEmpty() && !Editando())) {
        itens->setCurrentIndex(-1);
        return;
    }
    // findText gives -1 for a text that is not in the list, and setting -1 leaves no item
    // selected.
    const int posicao = itens->findText(campo(m_exclusoes, "ItemExcCobert").asString());
    itens->setCurrentIndex(posicao);
    // An item the plan may no longer use is dropped from the exclusion.
    Field &item = campo(m_exclusoes, "id_item_excl_cobert");
    if (posicao < 0 && !item.isNull() && Editando())
        item.clear();
}

// A closed data set gives 0, which is neither of the two types tested in this window.
int TfrmDExcCobertura::TipoExclusao() const
{
    return m_exclusoes.isActive() ? campo(m_exclusoes, "id_tipo_excl_cobert").asInteger() : 0;
}

// Reads the type from the row but the item from the combo, since the item reaches the row only in
// GravarNaExclusao. Callers that change the type must therefore write it to the row first.
void TfrmDExcCobertura::AplicarVisibilidade()
{
    const bool parcial = TipoExclusao() == TipoParcial;
    ui->edtLimite->setEnabled(parcial);
    ui->memOutras->setEnabled(parcial);
    ui->lblLimite->setVisible(parcial);
    ui->edtLimite->setVisible(parcial);
    ui->pgcCondicoes->setVisible(parcial);

    const bool outras = ui->cmbItemExclusao->currentText() == TextoItemOutras;
    ui->edtOutrosItens->setEnabled(outras);
    ui->edtOutrosItens->setVisible(outras);
    ui->lblOutrosItens->setVisible(outras);

    // The item can be picked only while the exclusion is new; a stored one keeps its item and may
    // change the rest.
    ui->cmbItemExclusao->setEnabled(m_exclusoes.state() == DataSetState::Insert);
}

// The combo holds descriptions without ids, so the id is looked up by the text shown. With no item
// selected the result is a null QVariant, which callers test before using it.
QVariant TfrmDExcCobertura::IdDoItemMostrado() const
{
    const QString texto = ui->cmbItemExclusao->currentText();
    if (texto.isEmpty())
        return {};
    return dmLookup->cdsItemExclCobert.lookup(QStringLiteral("de_item_excl_cobert"), {texto},
                                              QStringLiteral("id_item_excl_cobert"));
}

// The care types offered are those of the item shown.
void TfrmDExcCobertura::RecarregarAtendimentos()
{
    ClientDataSet &disponiveis = *m_atend.disponiveis;
    // The parameter takes effect when the list is next opened, so the list is closed first.
    FecharDescartando(disponiveis);
    const QVariant item = IdDoItemMostrado();
    if (!item.isNull())
        disponiveis.params().setValue(QStringLiteral("ID_ITEM_EXCL_COBERT"), item);
    disponiveis.open();
    // Opening again brings back care types that are already chosen, so they are taken out once
    // more.
    RetirarEscolhidos(m_atend);
    for (const Parte *parte : {&m_atend, &m_espec, &m_diag})
        for (ClientDataSet *lista : {parte->disponiveis, parte->local})
            if (lista->isActive())
                lista->first();
}

void TfrmDExcCobertura::MudarTipo()
{
    if (!Editando())
        return;
    Field &tipo = campo(m_exclusoes, "id_tipo_excl_cobert");
    const QVariant escolhido = ui->lkpTipoExclusao->currentData();
    // Picking the type already set changes nothing; without this test, choosing type 2 again would
    // wipe a limit and text already typed.
    if (!tipo.isNull() && !escolhido.isNull() && tipo.asInteger() == escolhido.toInt())
        return;
    // Written here so that AplicarVisibilidade below sees the new type. Going from 2 to 1, for
    // example, sets the limit to 0, clears the memo, and hides both along with the pages.
    tipo.setValue(escolhido);
    campo(m_exclusoes, "nr_quant_por_ano").setValue(0);
    campo(m_exclusoes, "de_outras_excl_cobert").clear();
    AplicarVisibilidade();
    // A stored exclusion gives its choices back when its type changes.
    if (Modo() == ModoAlterar)
        for (Parte *parte : {&m_atend, &m_espec, &m_diag})
            Mover(*parte, false, true);
}

void TfrmDExcCobertura::MudarItem()
{
    if (!Editando())
        return;
    // The free text describes the item chosen before, so it goes when the item changes; the new
    // item's id is not written until GravarNaExclusao.
    campo(m_exclusoes, "de_outros_itens_excl_cobert").clear();
    AplicarVisibilidade();
    RecarregarAtendimentos();
}

void TfrmDExcCobertura::Mover(Parte &parte, bool paraLocal, bool todos)
{
    ClientDataSet &origem = paraLocal ? *parte.disponiveis : *parte.local;
    ClientDataSet &destino = paraLocal ? *parte.local : *parte.disponiveis;
    // The selection is read from the grid of the side being emptied, since its bookmarks belong to
    // that list.
    DataGrid *grade = paraLocal ? parte.gradeDisponiveis : parte.gradeLocal;
    if (!origem.isActive() || !destino.isActive())
        return;
    QList<Bookmark> selecionados = grade->selectedBookmarks();
    MoverRegistros(origem, destino, todos, selecionados);
    // The rows moved have left this grid, so their bookmarks must not remain selected for the next
    // move.
    grade->clearRowSelection();
}

// Takes the item shown, checks the exclusion and puts the choices in its parts.
void TfrmDExcCobertura::GravarNaExclusao()
{
    const QVariant item = IdDoItemMostrado();
    // The id goes into the row before the check, so that the check sees the item on screen.
    if (!item.isNull())
        campo(m_exclusoes, "id_item_excl_cobert").setValue(item);
    // The three flags go in the order diagnoses, specialities, care types, the reverse of the
    // order used elsewhere here. The check runs before any list is touched, so an exception from
    // it leaves the plan's parts as they were.
    dmPlanoAntigo->CriticarExclusaoCobertura(m_exclusoes, nullptr, !cdsLocalDiag.isEmpty(), !cdsLocalEspec.isEmpty(),
                                             !cdsLocalAtend.isEmpty());
    // Choices made on a new exclusion stay in the local lists when its type changes; this drops
    // them if it ends as the type without conditions.
    if (TipoExclusao() == TipoSemCondicoes)
        for (ClientDataSet *local : {&cdsLocalAtend, &cdsLocalEspec, &cdsLocalDiag})
            ApagarTodos(*local);
    for (Parte *parte : {&m_atend, &m_espec, &m_diag}) {
        ClientDataSet &doPlano = *parte->doPlano;
        ClientDataSet &local = *parte->local;
        // The parts are replaced as a whole rather than compared: a plan list with 1 and 2 and a
        // local list with 2 and 3 ends with 2 and 3. An empty local list leaves the part empty.
        ApagarTodos(doPlano);
        for (local.first(); !local.eof(); local.next()) {
            doPlano.append();
            // Only the key is set from the local row; the descriptions shown in the grids are not
            // copied back.
            doPlano.fieldByName(parte->chave).setValue(local.fieldByName(parte->chave).value());
            doPlano.post();
        }
    }
}

void TfrmDExcCobertura::Confirmar()
{
    if (Modo() == ModoConsultar) {
        done(QDialog::Accepted);
        return;
    }
    // A false answer stops here, before the parts or the row are written, and the window stays
    // open.
    if (!TirarFocoDoFormulario())
        return;
    GravarNaExclusao();
    // Posting after the parts means that a failure in the check keeps the row open for correction.
    // It also ends the editing state, so the destructor has nothing to cancel.
    m_exclusoes.post();
    done(QDialog::Accepted);
}

void TfrmDExcCobertura::ConfirmarENovo()
{
    if (!TirarFocoDoFormulario())
        return;
    GravarNaExclusao();
    m_exclusoes.post();
    // The posted exclusion stays among the plan's rows, and the lists are then loaded again for
    // the blank one.
    m_exclusoes.append();
    CarregarListas();
    FocarPrimeiroControle();
}

void TfrmDExcCobertura::Limpar()
{
    m_exclusoes.cancel();
    // The row cancelled was never posted, so starting over leaves no blank exclusion behind.
    m_exclusoes.append();
    // The choices belonged to the row just dropped.
    CarregarListas();
    FocarPrimeiroControle();
}

void TfrmDExcCobertura::Excluir()
{
    // showEvent made the data set read-only for this mode, which would refuse the removal.
    m_exclusoes.setReadOnly(false);
    try {
        m_exclusoes.remove();
    } catch (...) {
        // The window stays open on the row when removal fails, so the read-only state is restored
        // before the exception goes on to ExecutarAcao. After a successful removal the data set
        // stays writable.
        m_exclusoes.setReadOnly(true);
        throw;
    }
    done(QDialog::Accepted);
}

void TfrmDExcCobertura::Cancelar()
{
    // The choices sit in local lists until they are confirmed, so cancelling the row is enough to
    // discard an edit.
    m_exclusoes.cancel();
    done(QDialog::Rejected);
}

void TfrmDExcCobertura::Navegar(void (ClientDataSet::*mover)())
{
    (m_exclusoes.*mover)();
    // Each exclusion has its own parts, item and type, so the lists and the visible controls are
    // rebuilt for the row reached.
    CarregarListas();
}
