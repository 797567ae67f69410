// The plan window: its controls, the actions of its row grids, what it
// shows for each mode and for the plan's data, and confirming.
#include "UfrmDPlanoAntigo.h"

#include "CheckBoxBinder.h"
#include "ClientDataSetSort.h"
#include "ControlRegistry.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "Icones.h"
#include "LineEditBinder.h"
#include "LookupComboBinder.h"
#include "MemoBinder.h"
#include "SilentAbort.h"
#include "TratamentoErros.h"
#include "UTOperadora.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "UfrmDClaCobAssist.h"
#include "UfrmDClaExclusao.h"
#include "UfrmDClaImpFinanc.h"
#include "UfrmDFaixaEtaria.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ui_UfrmDPlanoAntigo.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Runs a handler on the events of a control, before the control's binder
// when installed before it.
class AoEvento : public QObject
{
public:
    // The control owns the filter as its parent, so the bare new at the call sites needs no
    // delete. The handler's result is the filter's: true swallows the event, false lets it go on
    // to the control.
    AoEvento(QWidget *controle, std::function<bool(QEvent *)> tratar) : QObject(controle), m_tratar(std::move(tratar))
    {
        controle->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override { return m_tratar(event); }

private:
    std::function<bool(QEvent *)> m_tratar;
};

// The plan code takes letters, digits, backspace, tab and the bell, and
// nothing else.
bool TeclaRecusadaNoCodigo(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Keys that produce no text, such as the arrows or Shift, pass, so moving and selecting in the
    // box still work.
    const QString texto = static_cast<QKeyEvent *>(event)->text();
    if (texto.isEmpty())
        return false;
    const QChar c = texto.at(0);
    // isLetterOrNumber alone would also accept accented letters; the limit of 0x80 keeps ASCII
    // ones. So "a" and "7" pass, while "ç" (0xE7), a space (32) and a hyphen (45) are refused.
    const bool letraOuDigito = c.unicode() < 0x80 && c.isLetterOrNumber();
    return !(letraOuDigito || c.unicode() == 7 || c.unicode() == 8 || c.unicode() == 9);
}

// Opens a row editor on the stack and returns when it closes. The result of exec() is not needed,
// because the editor itself posts, cancels or removes the row of the shared set. Without a row
// there is nothing to view, change or delete, so on an empty set just Novo opens a window.
template <typename Editor>
void AbrirEditor(QWidget *pai, ClientDataSet &linhas, int modo)
{
    if (modo != TfrmModDetalhe::ModoNovo && linhas.isEmpty())
        return;
    Editor editor(pai);
    editor.DefinirModo(modo);
    editor.exec();
}

// What displayText() gives for a month/year box with nothing typed: two blanks, the slash and four
// blanks. It has to match the input mask set in LigarDatas, or an empty date is no longer
// recognised.
const QString MascaraVazia = QStringLiteral("  /    ");

} // namespace

TfrmDPlanoAntigo::TfrmDPlanoAntigo(QWidget *parent) : TfrmModDetalhe(parent), ui(std::make_unique<Ui::frmDPlanoAntigo>())
{
    setObjectName(QStringLiteral("frmDPlanoAntigo"));
    ui->setupUi(pnlDetalhe);
    setWindowTitle(QStringLiteral("Plano Antigo"));
    dmPlanoAntigo->DefinirCarregarListas(true);
    DefinirDataSetDetalhe(&dmPlanoAntigo->cdsPlanoAntigo);
    ChaveCampo = QStringList{QStringLiteral("id_plano_antigo")};

    LigarCampos();
    LigarDatas();
    LigarGrades();
    CriarAcoes();

    // These connections come after LigarCampos, since Qt calls slots in the order they were
    // connected: the binders created there have shown the record by the time AoMudarDados runs.
    connect(dtsDetalhe, &DataSource::recordChanged, this, [this] { AoMudarDados(); });
    connect(dtsDetalhe, &DataSource::dataSetChanged, this, [this] { AoMudarDados(); });
    connect(dtsDetalhe, &DataSource::dataSetScrolled, this, [this] { AoMudarDados(); });
    for (QTabWidget *paginas : {ui->pgcPlanoAntigo, ui->pgcEconomicFinanc})
        connect(paginas, &QTabWidget::currentChanged, this, [this] { AtualizarAcoes(); });
    resize(860, 600);
}

TfrmDPlanoAntigo::~TfrmDPlanoAntigo()
{
    // The base window closes the plan as it goes: this window no longer follows.
    disconnect(dtsDetalhe, nullptr, this, nullptr);
    // This source is a child of the window and is deleted in the QObject destructor, after ui and
    // the other members are gone. Without the disconnect, a late signal could run a handler on
    // controls that no longer exist.
    disconnect(m_dtsFaixaEtaria, nullptr, this, nullptr);
}

ClientDataSet &TfrmDPlanoAntigo::Plano() const
{
    return dmPlanoAntigo->cdsPlanoAntigo;
}

void TfrmDPlanoAntigo::EmEdicao()
{
    // Just a browsing set needs the switch. In Insert or Edit the row already takes values, and a
    // closed set is left as it is.
    if (Plano().state() == DataSetState::Browse)
        Plano().edit();
}

// Writes one field of the plan from code, opening the edit first, so a caller need not check the
// state of the set.
void TfrmDPlanoAntigo::Gravar(const char *campo, const QVariant &valor)
{
    EmEdicao();
    Plano().fieldByName(QLatin1String(campo)).setValue(valor);
}

void TfrmDPlanoAntigo::LigarCampos()
{
    new AoEvento(ui->DBEdtCodigo, TeclaRecusadaNoCodigo);
    m_codigo = new LineEditBinder(ui->DBEdtCodigo, dtsDetalhe, QStringLiteral("cd_plano_oper"));
    // Runs after the binder has written the name.
    new AoEvento(ui->DBEdtNome, [this](QEvent *event) {
        // Qt calls the event filter installed last first, so the binder created below handles the
        // loss of focus before this one and the field already holds the typed name. Swapping the
        // two would trim the old value.
        if (event->type() == QEvent::FocusOut)
            ExecutarAcao([this] {
                Field &nome = Plano().fieldByName(QStringLiteral("nm_comercial_plano"));
                // The name is written just when trimming changes it: "Plano A " becomes "Plano A".
                // Otherwise merely leaving the box would put the plan in edit.
                if (Plano().isActive() && !nome.isNull() && nome.asString() != nome.asString().trimmed())
                    Gravar("nm_comercial_plano", nome.asString().trimmed());
            });
        return false;
    });
    m_nome = new LineEditBinder(ui->DBEdtNome, dtsDetalhe, QStringLiteral("nm_comercial_plano"));

    TdmLookup &lkp = *dmLookup;
    // Serves the combos whose key column has the same name in the plan and in the lookup list, so
    // campo is passed for both sides; texto is the column shown to the user.
    const auto lookup = [this](QComboBox *combo, const char *campo, ClientDataSet &lista, const char *texto) {
        return new LookupComboBinder(combo, dtsDetalhe, QLatin1String(campo), &lista, QLatin1String(campo),
                                     QLatin1String(texto));
    };
    lookup(ui->cmbSegmentacao, "id_tipo_segm", lkp.cdsSegmentacao, "de_tipo_segm");
    lookup(ui->cmbAbrangencia, "id_tipo_abran", lkp.cdsAbrangencia, "de_tipo_abran");
    lookup(ui->cmbContratacao, "id_tipo_contr", lkp.cdsContratacao, "de_tipo_contr");
    m_modFinanc = lookup(ui->cmbModFinanc, "id_tipo_moda_financ", lkp.cdsModFinanc, "de_tipo_moda_financ");
    lookup(ui->cmbTipoReajuste, "id_tipo_clau_reaj", lkp.cdsClausulaReajuste, "de_tipo_clau_reaj");
    // Created without the helper because its two key names are written differently and its list
    // belongs to dmPlanoAntigo, not to dmLookup.
    m_indice = new LookupComboBinder(ui->cmbIndiceReajuste, dtsDetalhe, QStringLiteral("ID_indice_reajuste"),
                                     &dmPlanoAntigo->cdsIndiceReajuste, QStringLiteral("id_indice_reajuste"),
                                     QStringLiteral("de_indice_reajuste"));
    lookup(ui->cmbTipoRescisao, "id_tipo_clau_reci", lkp.cdsClausulaRecisao, "de_tipo_clau_reci");
    lookup(ui->cmbTipoFaixaEtaria, "id_tipo_clau_faix_etaria", lkp.cdsClausulaFaixaE, "de_tipo_clau_faix_etaria");
    m_reajuste = new MemoBinder(ui->memReajuste, dtsDetalhe, QStringLiteral("de_clau_reaj"));
    m_rescisao = new MemoBinder(ui->memRescisao, dtsDetalhe, QStringLiteral("de_clau_reci"));
    m_faixaEtaria = new MemoBinder(ui->memFaixaEtaria, dtsDetalhe, QStringLiteral("de_clau_faix_etaria"));
    new CheckBoxBinder(ui->LG_FM_FRANQUIA, dtsDetalhe, QStringLiteral("lg_fm_franquia"));
    new CheckBoxBinder(ui->LG_FM_COPARTICIPACAO, dtsDetalhe, QStringLiteral("lg_fm_coparticipacao"));

    const auto escolha = [this](QComboBox *combo, void (TfrmDPlanoAntigo::*tratador)()) {
        // activated is emitted when the user picks an item, not when code changes the current one.
        // The handlers therefore stay quiet while a binder shows another record, but they do run
        // when the same item is picked again.
        connect(combo, &QComboBox::activated, this, [this, tratador] { ExecutarAcao([this, tratador] { (this->*tratador)(); }); });
    };
    escolha(ui->cmbSegmentacao, &TfrmDPlanoAntigo::EscolherSegmentacao);
    escolha(ui->cmbContratacao, &TfrmDPlanoAntigo::EscolherContratacao);
    escolha(ui->cmbTipoReajuste, &TfrmDPlanoAntigo::EscolherTipoReajuste);
    escolha(ui->cmbTipoRescisao, &TfrmDPlanoAntigo::EscolherTipoRescisao);
    escolha(ui->cmbTipoFaixaEtaria, &TfrmDPlanoAntigo::EscolherTipoFaixaEtaria);

    // The network choice is the window's own: what the record says is shown
    // without counting as a click.
    m_grpRede = new QButtonGroup(this);
    // The ids are what EscolherRede receives: 0 for Sim, 1 for Não. Changing them here changes the
    // meaning of its argument.
    m_grpRede->addButton(ui->rbRedeSim, 0);
    m_grpRede->addButton(ui->rbRedeNao, 1);
    // idClicked, unlike idToggled, is not emitted by setChecked, which is what lets the record's
    // value be shown without running EscolherRede.
    connect(m_grpRede, &QButtonGroup::idClicked, this, [this](int item) { ExecutarAcao([this, item] { EscolherRede(item); }); });
    // No binder is created for this field, so it is registered by hand, with the Sim button
    // standing for the pair.
    ControlRegistry::registerControl(Plano(), QStringLiteral("lg_plano_reembolso"), ui->rbRedeSim);
}

void TfrmDPlanoAntigo::LigarDatas()
{
    const struct
    {
        QLineEdit *mascara;
        const char *campo;
    } datas[] = {{ui->mskInicio, "dt_inic_comerc"}, {ui->mskTermino, "dt_fim_comerc"}};
    for (const auto &data : datas) {
        QLineEdit *mascara = data.mascara;
        // Month and year as digits, with the slash fixed and a blank for each position not yet
        // typed, as in "03/1998". The space after the semicolon is that blank, and MascaraVazia
        // relies on it.
        mascara->setInputMask(QStringLiteral("99/9999; "));
        mascara->setMaxLength(7);
        ControlRegistry::registerControl(Plano(), QLatin1String(data.campo), mascara);
        // textEdited comes from the user's typing and not from setText, so showing a record's date
        // does not run DigitarData. The pointer to the field name is copied into the lambda
        // because datas goes away when this method returns; the literal it points to stays.
        connect(mascara, &QLineEdit::textEdited, this,
                [this, mascara, campo = data.campo] { ExecutarAcao([this, mascara, campo] { DigitarData(mascara, campo); }); });
        // An empty date is typed from its first position.
        new AoEvento(mascara, [mascara](QEvent *event) {
            // The filter runs before the box handles the event, and the box then places the cursor
            // itself, for instance where the mouse was clicked. The zero timer moves it to
            // position 0 after that. displayText() is compared because text() leaves the blanks
            // out. A date already begun keeps the cursor where the user put it.
            if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
                && mascara->displayText() == MascaraVazia)
                QTimer::singleShot(0, mascara, [mascara] { mascara->setCursorPosition(0); });
            return false;
        });
    }
}

void TfrmDPlanoAntigo::PrepararGrade(DataGrid *grade, ClientDataSet &dados, const QStringList &colunas)
{
    // The window owns the data source, so the connection between grid and set lasts as long as the
    // window does.
    grade->setDataSource(new DataSource(&dados, this));
    grade->gridModel()->setColumns(colunas);
    // Rows are not typed over in the grid; they change through the editors and the actions of this
    // window.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    grade->horizontalHeader()->setStretchLastSection(true);
}

void TfrmDPlanoAntigo::LigarGrades()
{
    TdmPlanoAntigo &dm = *dmPlanoAntigo;
    // This set's text column is written "TxtIniClaussula", with a double s, and the width set
    // further down uses the same spelling; the other grids use "TxtIniClausula". The names are
    // looked up as text, so making them uniform here alone would break the match.
    PrepararGrade(ui->grdClaImpFinanc, dm.cdsClaImpFinanc, {QStringLiteral("TxtIniClaussula"), QStringLiteral("Tipo")});
    PrepararGrade(ui->grdFaixaEtaria, dm.cdsFaixaEtaria,
                  {QStringLiteral("nr_idade_inicial"), QStringLiteral("nr_idade_final"), QStringLiteral("pc_reajuste")});
    PrepararGrade(ui->grdClaCobAssist, dm.cdsClaCobAssist, {QStringLiteral("TxtIniClausula")});
    PrepararGrade(ui->grdClaExclusao, dm.cdsClaExclusao, {QStringLiteral("TxtIniClausula")});
    PrepararGrade(ui->grdExcCobert, dm.cdsExcCobert,
                  {QStringLiteral("ItemExcCobert"), QStringLiteral("TipoExcCobert"), QStringLiteral("nr_quant_por_ano"),
                   QStringLiteral("TxtIniClausula")});
    PrepararGrade(ui->grdEntidadesDisponiveis, dm.cdsEntidadesDisponiveis,
                  {QStringLiteral("CD_CNPJ_ESTAB_SAUDE"), QStringLiteral("NM_RAZAO_SOCIAL_ESTAB_SAUDE")});
    PrepararGrade(ui->grdRedeHospitalar, dm.cdsRedeHospitalar,
                  {QStringLiteral("cd_cnpj_estab_saude"), QStringLiteral("nm_razao_social_estab_saude")});
    ui->grdClaImpFinanc->setColumnPixelWidth(QStringLiteral("TxtIniClaussula"), 480);
    ui->grdEntidadesDisponiveis->setColumnPixelWidth(QStringLiteral("CD_CNPJ_ESTAB_SAUDE"), 130);
    ui->grdRedeHospitalar->setColumnPixelWidth(QStringLiteral("cd_cnpj_estab_saude"), 130);
    ui->grdEntidadesDisponiveis->setColumnPixelWidth(QStringLiteral("NM_RAZAO_SOCIAL_ESTAB_SAUDE"), 220);
    ui->grdRedeHospitalar->setColumnPixelWidth(QStringLiteral("nm_razao_social_estab_saude"), 220);

    for (DataGrid *grade : {ui->grdEntidadesDisponiveis, ui->grdRedeHospitalar}) {
        // The grid reports the clicked title by field name while OrdenarGrid takes a column index,
        // so the columns are searched for it. The return leaves the lambda at the first match, and
        // a name that is not found sorts nothing.
        connect(grade, &DataGrid::titleClicked, this, [this, grade](const QString &campo) {
            for (int coluna = 0; coluna < grade->gridColumnCount(); ++coluna)
                if (grade->columnFieldName(coluna) == campo)
                    return ExecutarAcao([grade, coluna] { OrdenarGrid(*grade, coluna); });
        });
    }
    connect(ui->grdEntidadesDisponiveis, &QAbstractItemView::doubleClicked, this, [this] {
        ExecutarAcao([this] { ConsultarEstabelecimento(dmPlanoAntigo->cdsEntidadesDisponiveis, ui->grdEntidadesDisponiveis); });
    });
    connect(ui->grdRedeHospitalar, &QAbstractItemView::doubleClicked, this, [this] {
        ExecutarAcao([this] { ConsultarEstabelecimento(dmPlanoAntigo->cdsRedeHospitalar, ui->grdRedeHospitalar); });
    });

    // A band left with nothing in it goes.
    m_dtsFaixaEtaria = new DataSource(&dm.cdsFaixaEtaria, this);
    // The check waits for the event loop: these signals come while the set is still announcing a
    // change, and deleting a row at that point would alter it in the middle of its own
    // notification. With the window as the timer's context, a pending check is dropped when the
    // window goes.
    const auto verificar = [this] { QTimer::singleShot(0, this, [this] { ExecutarAcao([this] { ApagarFaixaVazia(); }); }); };
    connect(m_dtsFaixaEtaria, &DataSource::dataSetChanged, this, verificar);
    connect(m_dtsFaixaEtaria, &DataSource::recordChanged, this, verificar);
    connect(m_dtsFaixaEtaria, &DataSource::dataSetChanged, this, [this] { AtualizarAcoes(); });
}

// Creates an action owned by the window and makes it the button's default action, so the button
// follows its icon, tooltip and enabled state. The tooltip is read as UTF-8 because it holds
// accented text. The action's text starts empty and is set by the caller.
QAction *TfrmDPlanoAntigo::CriarAcao(const char *nome, QToolButton *botao, const char *icone, const char *dica)
{
    auto *acao = new QAction(Icones::icone(QString::fromLatin1(icone)), QString(), this);
    acao->setObjectName(QString::fromLatin1(nome));
    acao->setToolTip(QString::fromUtf8(dica));
    botao->setDefaultAction(acao);
    return acao;
}

void TfrmDPlanoAntigo::CriarAcoes()
{
    // Gives an action its text and its handler. Going through ExecutarAcao here keeps the handlers
    // below free of error handling of their own.
    const auto linhas = [this](QAction *acao, const QString &texto, std::function<void()> tratador) {
        acao->setText(texto);
        connect(acao, &QAction::triggered, this, [tratador = std::move(tratador)] { ExecutarAcao(tratador); });
    };
    const QString novo = QStringLiteral("Novo"), consultar = QStringLiteral("Consultar"),
                  alterar = QStringLiteral("Alterar"), excluir = QStringLiteral("Excluir");
    TdmPlanoAntigo &dm = *dmPlanoAntigo;

    actClaImpFinancNovo = CriarAcao("actClaImpFinancNovo", ui->btnClaImpFinancNovo, "novo", "adicionar uma nova cláusula de impacto financeiro");
    actClaImpFinancConsultar = CriarAcao("actClaImpFinancConsultar", ui->btnClaImpFinancConsultar, "consultar", "consultar a cláusula de impacto financeiro selecionada");
    actClaImpFinancAlterar = CriarAcao("actClaImpFinancAlterar", ui->btnClaImpFinancAlterar, "alterar", "alterar a cláusula de impacto financeiro selecionada");
    actClaImpFinancExcluir = CriarAcao("actClaImpFinancExcluir", ui->btnClaImpFinancExcluir, "excluir", "excluir a cláusula de impacto financeiro selecionada");
    actClaCobAssistNovo = CriarAcao("actClaCobAssistNovo", ui->btnClaCobAssistNovo, "novo", "Adicionar uma Nova Cláusula de Cobertura Assistencial");
    actClaCobAssistConsultar = CriarAcao("actClaCobAssistConsultar", ui->btnClaCobAssistConsultar, "consultar", "Consultar a Cláusula de Cobertura Assistencial Selecionada");
    actClaCobAssistAlterar = CriarAcao("actClaCobAssistAlterar", ui->btnClaCobAssistAlterar, "alterar", "Alterar a Cláusula de Cobertura Assistencial Selecionada");
    actClaCobAssistExcluir = CriarAcao("actClaCobAssistExcluir", ui->btnClaCobAssistExcluir, "excluir", "Excluir a Cláusula de Cobertura Assistencial Selecionada");
    actClaExclusaoNovo = CriarAcao("actClaExclusaoNovo", ui->btnClaExclusaoNovo, "novo", "Adicionar uma Nova Cláusula de Exclusão");
    actClaExclusaoConsultar = CriarAcao("actClaExclusaoConsultar", ui->btnClaExclusaoConsultar, "consultar", "Consultar a Cláusula de Exclusão Selecionada");
    actClaExclusaoAlterar = CriarAcao("actClaExclusaoAlterar", ui->btnClaExclusaoAlterar, "alterar", "Alterar a Cláusula de Exclusão Selecionada");
    actClaExclusaoExcluir = CriarAcao("actClaExclusaoExcluir", ui->btnClaExclusaoExcluir, "excluir", "Excluir a Cláusula de Exclusão Selecionada");
    actExcCobertNovo = CriarAcao("actExcCobertNovo", ui->btnExcCobertNovo, "novo", "Adicionar uma Nova Exclusão de Cobertura");
    actExcCobertConsultar = CriarAcao("actExcCobertConsultar", ui->btnExcCobertConsultar, "consultar", "Consultar a Exclusão de Cobertura Selecionada");
    actExcCobertAlterar = CriarAcao("actExcCobertAlterar", ui->btnExcCobertAlterar, "alterar", "Alterar a Exclusão de Cobertura Selecionada");
    actExcCobertExcluir = CriarAcao("actExcCobertExcluir", ui->btnExcCobertExcluir, "excluir", "Excluir a Exclusão de Cobertura Selecionada");
    actFaixaNovo = CriarAcao("actFaixaNovo", ui->btnFaixaNovo, "novo", "adicionar nova faixa etária");
    actFaixaAlterar = CriarAcao("actFaixaAlterar", ui->btnFaixaAlterar, "alterar", "alterar a faixa etária selecionada");
    actFaixaExcluir = CriarAcao("actFaixaExcluir", ui->btnFaixaExcluir, "excluir", "excluir a faixa etária selecionada");

    // Each grid's four actions open its editor in their mode.
    const QStringList textos{novo, consultar, alterar, excluir};
    // textos, modos and the four lists below are read with the same index, so their order must
    // agree: index 2 is Alterar in each of them. An action out of place would open the editor in
    // another mode.
    const int modos[] = {ModoNovo, ModoConsultar, ModoAlterar, ModoExcluir};
    const QList<QAction *> impacto{actClaImpFinancNovo, actClaImpFinancConsultar, actClaImpFinancAlterar, actClaImpFinancExcluir};
    const QList<QAction *> cobertura{actClaCobAssistNovo, actClaCobAssistConsultar, actClaCobAssistAlterar, actClaCobAssistExcluir};
    const QList<QAction *> exclusao{actClaExclusaoNovo, actClaExclusaoConsultar, actClaExclusaoAlterar, actClaExclusaoExcluir};
    const QList<QAction *> exclusoesCobertura{actExcCobertNovo, actExcCobertConsultar, actExcCobertAlterar, actExcCobertExcluir};
    for (int i = 0; i < 4; ++i) {
        // The lambdas copy modo, since it ends with this pass of the loop. Capturing dm by
        // reference is different: it refers to the data module itself, not to the local name, and
        // stays valid after this method returns.
        const int modo = modos[i];
        linhas(impacto[i], textos[i], [this, &dm, modo] { AbrirEditor<TfrmDClaImpFinanc>(this, dm.cdsClaImpFinanc, modo); });
        linhas(cobertura[i], textos[i], [this, &dm, modo] { AbrirEditor<TfrmDClaCobAssist>(this, dm.cdsClaCobAssist, modo); });
        linhas(exclusao[i], textos[i], [this, &dm, modo] { AbrirEditor<TfrmDClaExclusao>(this, dm.cdsClaExclusao, modo); });
        // Coverage exclusions are opened by their own method instead of the AbrirEditor template
        // used for the three kinds of clause.
        linhas(exclusoesCobertura[i], textos[i], [this, modo] { AbrirExclusaoCobertura(modo); });
    }
    linhas(actFaixaNovo, novo, [this, &dm] { AbrirEditor<TfrmDFaixaEtaria>(this, dm.cdsFaixaEtaria, ModoNovo); });
    linhas(actFaixaAlterar, alterar, [this, &dm] { AbrirEditor<TfrmDFaixaEtaria>(this, dm.cdsFaixaEtaria, ModoAlterar); });
    // A band is removed straight from the set, with no window shown first as the clauses have. The
    // set may be empty, and then there is no current row to remove.
    linhas(actFaixaExcluir, excluir, [&dm] {
        if (!dm.cdsFaixaEtaria.isEmpty())
            dm.cdsFaixaEtaria.remove();
    });

    const struct
    {
        DataGrid *grade;
        QAction *acao;
    } duploClique[] = {{ui->grdClaImpFinanc, actClaImpFinancConsultar}, {ui->grdClaCobAssist, actClaCobAssistConsultar},
                       {ui->grdClaExclusao, actClaExclusaoConsultar},   {ui->grdExcCobert, actExcCobertConsultar},
                       {ui->grdFaixaEtaria, actFaixaAlterar}};
    for (const auto &d : duploClique)
        connect(d.grade, &QAbstractItemView::doubleClicked, d.acao, [acao = d.acao] {
            // The double click goes through the action, so a grid whose action is disabled in the
            // current mode does not open an editor. For the clauses and exclusions it consults the
            // row; for age bands, which have no Consultar action, it changes it.
            if (acao->isEnabled())
                acao->trigger();
        });

    // These four have neither text nor tooltip; the buttons show their icon alone.
    actEstabSelec = CriarAcao("actEstabSelec", ui->btnEstabSelec, "proximo", "");
    actEstabSelecAll = CriarAcao("actEstabSelecAll", ui->btnEstabSelecAll, "ultimo", "");
    actEstabUnselec = CriarAcao("actEstabUnselec", ui->btnEstabUnselec, "anterior", "");
    actEstabUnselecAll = CriarAcao("actEstabUnselecAll", ui->btnEstabUnselecAll, "primeiro", "");
    // The first flag is true for the Selec pair and false for the Unselec pair, which moves the
    // other way; the second is true for the two All actions. One method thus serves the four
    // buttons.
    linhas(actEstabSelec, QString(), [this] { MoverEstabelecimentos(true, false); });
    linhas(actEstabSelecAll, QString(), [this] { MoverEstabelecimentos(true, true); });
    linhas(actEstabUnselec, QString(), [this] { MoverEstabelecimentos(false, false); });
    linhas(actEstabUnselecAll, QString(), [this] { MoverEstabelecimentos(false, true); });
}
