/*
 * Links many health plans to many health establishments in one go. Two pairs of in-memory lists
 * are filled from the database, and the user moves rows from the available list of each pair to
 * the selected one; nothing is stored while doing so. Confirming requires rows in both selected
 * lists and hands them to the data module as a batch, with a progress bar. Failures reported for
 * the batch are collected and shown at the end, while an exception closes the dialog as rejected.
 */
#include "UfrmDlgPlanoEstabSaude.h"

#include "ClientDataSetSort.h"
#include "DataGrid.h"
#include "Icones.h"
#include "MessageError.h"
#include "RotinasDUNO.h"
#include "SilentAbort.h"
#include "TratamentoErros.h"
#include "UDmConexao.h"
#include "UdmPlanoAntigo.h"
#include "UdmPlanoEstabSaude.h"
#include "UfrmDEstabSaude.h"
#include "UfrmDPlanoAntigo.h"
#include "UfrmErrosGenericos.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "db/SqlQuery.h"
#include "interaction/MyMessageDlg.h"
#include "ui_UfrmDlgPlanoEstabSaude.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// The key is declared but hidden: the user sees code and name, while the consultation and the
// network check read id_plano_antigo from the row. The dataset is created last, once its fields
// are known.
void DeclararPlanos(ClientDataSet &lista)
{
    lista.addField({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer, .visible = false});
    lista.addField({.name = QStringLiteral("cd_plano_oper"), .type = FieldType::String, .size = 20,
                    .displayLabel = QStringLiteral("Código")});
    lista.addField({.name = QStringLiteral("nm_comercial_plano"), .type = FieldType::String, .size = 60,
                    .displayLabel = QStringLiteral("Nome")});
    lista.createDataSet();
}

void DeclararEstabelecimentos(ClientDataSet &lista)
{
    lista.addField({.name = QStringLiteral("id_estab_saude"), .type = FieldType::Integer, .visible = false});
    // The field holds 14 bare characters and the mask adds the punctuation on display: 2+3+3+4+2
    // positions, the last two digits only.
    lista.addField({.name = QStringLiteral("cd_cnpj_estab_saude"), .type = FieldType::String, .size = 14,
                    .displayLabel = QStringLiteral("CNPJ"), .editMask = QStringLiteral("AA\\.AAA\\.AAA\\/AAAA\\-99;0;_")});
    lista.addField({.name = QStringLiteral("nm_razao_social_estab_saude"), .type = FieldType::String, .size = 60,
                    .displayLabel = QStringLiteral("Razão Social")});
    lista.createDataSet();
}

// Fills the list with the statement's rows, every field from the column of
// the same name.
void Preencher(ClientDataSet &lista, const QString &sql)
{
    SqlQuery consulta(DmConexao->ADOConnection);
    consulta.setSql(sql);
    // The attached controls are held still while the rows are appended one by one, and released
    // when the guard goes out of scope, even if the query fails.
    DisableControlsGuard congela(lista);
    for (consulta.open(); !consulta.eof(); consulta.next()) {
        lista.append();
        for (int i = 0; i < lista.fieldCount(); ++i) {
            // Matching by name means the order of columns in the select is free: the plans'
            // statement gives the name before the code, the list declares them the other way
            // round. A field without a column of its name in the statement would have nothing to
            // read.
            Field &campo = lista.field(i);
            campo.setValue(consulta.value(campo.fieldName()));
        }
        lista.post();
    }
    // Appending leaves the cursor on the last row; the list should open at the top.
    lista.first();
}

} // namespace

// Builds the form inside the base dialog's panel, creates the eight move actions, fills the lists
// and only then attaches the grids. Every slot runs inside ExecutarAcao, the common wrapper for
// user actions.
TfrmDlgPlanoEstabSaude::TfrmDlgPlanoEstabSaude(QWidget *parent)
    : TfrmModDialogo(parent), ui(std::make_unique<Ui::TfrmDlgPlanoEstabSaude>())
{
    setObjectName(QStringLiteral("frmDlgPlanoEstabSaude"));
    setWindowTitle(QStringLiteral("Cadastramento de rede hospitalar em lote"));
    auto *area = new QVBoxLayout(pnlFundo);
    area->setContentsMargins(0, 0, 0, 0);
    // The designed form is set up on a child widget and put into pnlFundo by a layout, so
    // disabling pnlFundo during the batch disables the whole form.
    auto *conteudo = new QWidget(pnlFundo);
    ui->setupUi(conteudo);
    area->addWidget(conteudo);
    imgDialogo->setPixmap(Icones::icone(QStringLiteral("rede-hospitalar")).pixmap(48, 48));
    actConfirmar->setToolTip(
        QStringLiteral("vincular os planos selecionados aos estabeleciomentos de saúde selecionados"));
    spbConfirmar->setToolTip(actConfirmar->toolTip());

    // The grids are kept as members because PrepararGrade compares against them, so they must be
    // set before it is called.
    grdPlanoDisp = ui->grdPlanoDisp;
    grdPlanoSel = ui->grdPlanoSel;
    grdEstabDisp = ui->grdEstabDisp;
    grdEstabSel = ui->grdEstabSel;

    actPlanoSelec = CriarAcao("actPlanoSelec", "proximo", "seleciona o plano de saúde");
    actPlanoUnSelec = CriarAcao("actPlanoUnSelec", "anterior", "retira o plano de saúde da seleção");
    actPlanoSelecAll = CriarAcao("actPlanoSelecAll", "ultimo", "seleciona todos os planos de saúde");
    actPlanoUnselecAll = CriarAcao("actPlanoUnselecAll", "primeiro", "retira todos os planos de saúde da seleção");
    actEstabSelec = CriarAcao("actEstabSelec", "proximo", "seleciona o estabelecimento de saúde");
    actEstabUnSelec = CriarAcao("actEstabUnSelec", "anterior", "retira o estabelecimento de saúde da seleção");
    actEstabSelecAll = CriarAcao("actEstabSelecAll", "ultimo", "seleciona todos os estabelecimentos de saúde");
    actEstabUnselecAll =
        CriarAcao("actEstabUnselecAll", "primeiro", "retira todos os estabelecimentos de saúde da seleção");
    ui->btnPlanoSelec->setDefaultAction(actPlanoSelec);
    ui->btnPlanoSelecAll->setDefaultAction(actPlanoSelecAll);
    ui->btnPlanoUnSelec->setDefaultAction(actPlanoUnSelec);
    ui->btnPlanoUnselecAll->setDefaultAction(actPlanoUnselecAll);
    ui->btnEstabSelec->setDefaultAction(actEstabSelec);
    ui->btnEstabSelecAll->setDefaultAction(actEstabSelecAll);
    ui->btnEstabUnSelec->setDefaultAction(actEstabUnSelec);
    ui->btnEstabUnselecAll->setDefaultAction(actEstabUnselecAll);

    // A single plan goes through SelecionarPlanos, which asks about its network, rather than
    // straight to Mover.
    connect(actPlanoSelec, &QAction::triggered, this, [this] { ExecutarAcao([this] { SelecionarPlanos(); }); });
    connect(actPlanoUnSelec, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { Mover(cdsPlanoSel, grdPlanoSel, cdsPlanoDisp, false); }); });
    connect(actPlanoSelecAll, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { Mover(cdsPlanoDisp, grdPlanoDisp, cdsPlanoSel, true); }); });
    connect(actPlanoUnselecAll, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { Mover(cdsPlanoSel, grdPlanoSel, cdsPlanoDisp, true); }); });
    connect(actEstabSelec, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { Mover(cdsEstabDisp, grdEstabDisp, cdsEstabSel, false); }); });
    connect(actEstabUnSelec, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { Mover(cdsEstabSel, grdEstabSel, cdsEstabDisp, false); }); });
    connect(actEstabSelecAll, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { Mover(cdsEstabDisp, grdEstabDisp, cdsEstabSel, true); }); });
    connect(actEstabUnselecAll, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { Mover(cdsEstabSel, grdEstabSel, cdsEstabDisp, true); }); });

    // Owned by the dialog through Qt's parent and reused: Vincular empties it at the start of each
    // batch.
    frmErros = new TfrmErrosGenericos(this);
    // The lists get their fields and rows before any grid is attached to them.
    CriarListas();
    PrepararGrade(grdPlanoDisp, dtsPlanoDisp);
    PrepararGrade(grdPlanoSel, dtsPlanoSel);
    PrepararGrade(grdEstabDisp, dtsEstabDisp);
    PrepararGrade(grdEstabSel, dtsEstabSel);
    // Only the establishment grids announce the double click in a tooltip, though the plan grids
    // answer to it as well.
    for (DataGrid *grade : {grdEstabDisp, grdEstabSel})
        grade->setToolTip(QStringLiteral("duplo-click consulta os dados do estabelecimento de saúde"));
    connect(grdEstabDisp, &QAbstractItemView::doubleClicked, this,
            [this] { ExecutarAcao([this] { ConsultarEstabelecimento(cdsEstabDisp, grdEstabDisp); }); });
    connect(grdEstabSel, &QAbstractItemView::doubleClicked, this,
            [this] { ExecutarAcao([this] { ConsultarEstabelecimento(cdsEstabSel, grdEstabSel); }); });
    connect(grdPlanoDisp, &QAbstractItemView::doubleClicked, this,
            [this] { ExecutarAcao([this] { ConsultarPlano(cdsPlanoDisp, grdPlanoDisp); }); });
    connect(grdPlanoSel, &QAbstractItemView::doubleClicked, this,
            [this] { ExecutarAcao([this] { ConsultarPlano(cdsPlanoSel, grdPlanoSel); }); });
    resize(900, 640);
}

// Defined here, where the generated Ui class is complete; the unique_ptr could not destroy it with
// only a forward declaration.
TfrmDlgPlanoEstabSaude::~TfrmDlgPlanoEstabSaude() = default;

QAction *TfrmDlgPlanoEstabSaude::CriarAcao(const char *nome, const char *icone, const char *dica)
{
    // Names and icon keys are plain ASCII, but the hints carry accents and must be read as UTF-8.
    // The dialog owns the action.
    auto *acao = new QAction(Icones::icone(QString::fromLatin1(icone)), QString::fromUtf8(dica), this);
    acao->setObjectName(QString::fromLatin1(nome));
    acao->setToolTip(QString::fromUtf8(dica));
    return acao;
}

// Each pair shares one declaration, so a row fits both lists when Mover passes it across. Only the
// available lists are filled; the selected ones start empty.
void TfrmDlgPlanoEstabSaude::CriarListas()
{
    DeclararPlanos(cdsPlanoDisp);
    DeclararPlanos(cdsPlanoSel);
    DeclararEstabelecimentos(cdsEstabDisp);
    DeclararEstabelecimentos(cdsEstabSel);
    Preencher(cdsPlanoDisp,
              QStringLiteral("select p.id_plano_antigo,p.nm_comercial_plano,p.cd_plano_oper from tb_plano_antigo p"));
    Preencher(cdsEstabDisp, QStringLiteral("select e.id_estab_saude,e.cd_cnpj_estab_saude,e.nm_razao_social_estab_saude "
                                           "from tb_estab_saude e"));
}

void TfrmDlgPlanoEstabSaude::PrepararGrade(DataGrid *grade, DataSource &fonte)
{
    grade->setDataSource(&fonte);
    // Editing in the cells is off, which also leaves the double click free for consulting the row.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    grade->horizontalHeader()->setStretchLastSection(true);
    // One method serves both kinds of grid, and the kind decides which column gets a fixed width:
    // 90 pixels for the plan code, 130 for the longer masked CNPJ. The last column takes the
    // remaining space.
    const bool planos = grade == grdPlanoDisp || grade == grdPlanoSel;
    grade->setColumnPixelWidth(planos ? QStringLiteral("cd_plano_oper") : QStringLiteral("cd_cnpj_estab_saude"),
                               planos ? 90 : 130);
    connect(grade, &DataGrid::titleClicked, this, [this, grade](const QString &campo) {
        // The signal brings a field name but the sort wants a column number, so the grid's columns
        // are searched. The return ends the search at the first match; a name not found sorts
        // nothing.
        for (int coluna = 0; coluna < grade->gridColumnCount(); ++coluna)
            if (grade->columnFieldName(coluna) == campo)
                return ExecutarAcao([grade, coluna] { OrdenarGrid(*grade, coluna); });
    });
}

void TfrmDlgPlanoEstabSaude::Mover(ClientDataSet &origem, DataGrid *gradeOrigem, ClientDataSet &destino, bool todos)
{
    QList<Bookmark> selecionados = gradeOrigem->selectedBookmarks();
    MoverRegistros(origem, destino, todos, selecionados);
    gradeOrigem->clearRowSelection();
}

void TfrmDlgPlanoEstabSaude::SelecionarPlanos()
{
    if (cdsPlanoDisp.isEmpty())
        return;
    // The data module is asked by plan id. A plan without a hospital network gets a message and
    // the method returns before anything is moved.
    if (!dmPlanoAntigo->PlanoPossuiRede(cdsPlanoDisp.fieldByName(QStringLiteral("id_plano_antigo")).asInteger())) {
        MyMessageDlg(QStringLiteral("O plano selecionado não pode ser vinculado a um estabelecimento de saúde pois não "
                                    "possui rede hospitalar"),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
        return;
    }
    Mover(cdsPlanoDisp, grdPlanoDisp, cdsPlanoSel, false);
}

void TfrmDlgPlanoEstabSaude::ConsultarEstabelecimento(ClientDataSet &lista, DataGrid *grade)
{
    if (lista.isEmpty())
        return;
    // A double click also selects the row; clearing that keeps a consultation from adding rows to
    // the next move.
    grade->clearRowSelection();
    TfrmDEstabSaude detalhe(this);
    detalhe.DefinirModo(TfrmModDetalhe::ModoConsultar);
    detalhe.ChaveValor = {lista.fieldByName(QStringLiteral("id_estab_saude")).value()};
    detalhe.exec();
}

// Opens the full plan window in consult mode, where it locks its fields and actions. It is modal
// and lives only for this call.
void TfrmDlgPlanoEstabSaude::ConsultarPlano(ClientDataSet &lista, DataGrid *grade)
{
    if (lista.isEmpty())
        return;
    grade->clearRowSelection();
    TfrmDPlanoAntigo detalhe(this);
    detalhe.DefinirModo(TfrmModDetalhe::ModoConsultar);
    detalhe.ChaveValor = {lista.fieldByName(QStringLiteral("id_plano_antigo")).value()};
    detalhe.exec();
}

void TfrmDlgPlanoEstabSaude::Confirmar()
{
    // With either list empty there would be no pair to link. The dialog stays open so the user can
    // complete the selection.
    if (cdsPlanoSel.isEmpty() || cdsEstabSel.isEmpty()) {
        MyMessageDlg(QStringLiteral("Preencha as listas de Planos e de Estabelecimentos de Saúde selecionados para "
                                    "realizar o Cadastramento."),
                     MsgDlgType::Information, MsgDlgBtn::Ok);
        return;
    }
    try {
        Vincular();
    } catch (const SilentAbort &) {
        // A silent abort passes on to the caller without an error box and without closing the
        // dialog.
        throw;
    } catch (const std::exception &erro) {
        // Any other exception ends the whole batch: its text is shown and the dialog closes as
        // rejected, so the caller can tell it from a finished run.
        presenter().errorBox(QStringLiteral("Não foi possível completar o processamento\r") + errorMessage(erro));
        reject();
        return;
    }
    // Also reached when some links failed, since Vincular lists those errors instead of throwing
    // them.
    accept();
}

// Runs the batch with the panels disabled and the progress bar in view, then shows the summary
// and, if there were failures, the error list.
void TfrmDlgPlanoEstabSaude::Vincular()
{
    BusyCursor ampulheta;
    // Errors from an earlier attempt in the same dialog would otherwise be mixed with the new
    // ones.
    frmErros->LimparErros();
    pnlFundo->setEnabled(false);
    pnlBottom->setEnabled(false);
    // The bar counts plans, not pairs: with 5 plans and 20 establishments it goes from 0 to 5.
    ui->pgbVinculos->setRange(0, cdsPlanoSel.recordCount());
    ui->pgbVinculos->setValue(0);
    ui->pgbVinculos->show();
    // The destructor gives the panels back and hides the bar however the method ends. Without it
    // an exception from the batch would leave the dialog disabled.
    struct Reabilita
    {
        TfrmDlgPlanoEstabSaude *dlg;
        ~Reabilita()
        {
            dlg->pnlFundo->setEnabled(true);
            dlg->pnlBottom->setEnabled(true);
            dlg->ui->pgbVinculos->hide();
        }
    } reabilita{this};

    // The window is repainted while the links are made; what the user does
    // waits for the end.
    const auto progresso = [this](int planos) {
        ui->pgbVinculos->setValue(planos);
        // The batch runs on the window's own thread, so without this call the bar would not be
        // redrawn until the end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Both selected lists are read through during the batch, and the guards keep their grids from
    // following the cursor row by row. Declared after reabilita, they are released before the
    // panels are enabled again.
    DisableControlsGuard congelaPlanos(cdsPlanoSel);
    DisableControlsGuard congelaEstabelecimentos(cdsEstabSel);
    // The callback receives the number of plans, matching the range set on the bar. Failures come
    // back as lines in the result, and so do not stop the method here.
    const auto resultado = dmPlanoEstabSaude->VincularEmLote(cdsPlanoSel, cdsEstabSel, *dmPlanoAntigo, progresso);
    for (const QString &linha : resultado.erros)
        frmErros->IncluirErro(linha);
    // The summary comes first, with or without errors; the detailed list follows only when there
    // is something in it.
    MyMessageDlg(resultado.Resumo(), MsgDlgType::Information, MsgDlgBtn::Ok);
    if (frmErros->PossuiErros()) {
        frmErros->DefinirTitulo(QStringLiteral("Erros ocorridos no cadastramento da rede hospitalar"));
        frmErros->ExibirErros();
    }
}
