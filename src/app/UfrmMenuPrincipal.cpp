/*
 * Builds the main window on top of TfrmModMenuPrincipal and opens the program's functions from it.
 * The constructor creates the operator band, then the actions, then the menu and shortcut bars
 * that share those actions; only afterwards does it check the version, show the operator and
 * upgrade the schema. A triggered action hands its work to ExecutarAcao, which leads to one of the
 * small methods at the end. Those either run a modal dialog held on the stack or show a list
 * window, reusing the one already open.
 */
#include "UfrmMenuPrincipal.h"

#include "AreaJanelas.h"
#include "AtualizacaoEsquema.h"
#include "Icones.h"
#include "TeclasAcesso.h"
#include "TratamentoErros.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UVersaoAplicacao.h"
#include "UfrmBackupRestore.h"
#include "UfrmDlgGerarArq.h"
#include "UfrmDlgImportaArq.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "UfrmDlgRelatorioPlanoAntigo.h"
#include "UfrmLEstabSaude.h"
#include "UfrmLPlanoAntigo.h"
#include "UfrmLMunicipio.h"
#include "UfrmSobreDUNO.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Creates an action owned by dono, with nome as its object name. An empty dica leaves Qt to derive
// the tooltip from the caption, and an empty icone leaves the action without a picture.
QAction *novaAcao(QObject *dono, const char *nome, const QString &legenda, const QString &dica,
                  const QString &icone = QString())
{
    auto *acao = new QAction(legenda, dono);
    acao->setObjectName(QLatin1String(nome));
    if (!dica.isEmpty())
        acao->setToolTip(dica);
    if (!icone.isEmpty())
        acao->setIcon(Icones::icone(icone));
    return acao;
}

// Adds one labelled field to the band's grid: the bold label in row 0 and the field under it in
// row 1 of the same column. The field only displays, so it is read-only and takes no focus,
// neither by Tab nor by click.
QLineEdit *campoOperadora(QWidget *pai, QGridLayout *grade, int coluna, const char *nome, const QString &rotulo)
{
    auto *legenda = new QLabel(rotulo, pai);
    QFont negrito = legenda->font();
    negrito.setBold(true);
    legenda->setFont(negrito);
    auto *campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::NoFocus);
    legenda->setBuddy(campo);
    grade->addWidget(legenda, 0, coluna);
    grade->addWidget(campo, 1, coluna);
    return campo;
}

} // namespace

TfrmMenuPrincipal::TfrmMenuPrincipal(QWidget *parent) : TfrmModMenuPrincipal(parent)
{
    setMinimumSize(400, 300);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);

    // The order matters: the menu and the shortcut bars are filled with the action pointers, which
    // are null until CriarAcoes has run.
    CriarFaixaOperadora();
    CriarAcoes();
    CriarMenu();
    CriarBarrasAtalhos();
    mdiArea->DefinirImagemFundo(QStringLiteral(":/fundo/fundo-ziv.svg"));

    // When the check ends the program, the window is left built but without number format, title
    // or operator, and the schema is not touched. The caller learns of it through
    // EncerramentoSolicitado.
    if (!VerificarVersao())
        return;
    // Without an open connection there is neither an operator to show nor a schema to upgrade, so
    // the window stays with empty fields.
    if (!DmConexao || !DmConexao->ADOConnection.isOpen())
        return;
    // The program's numbers read the same on every system.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setWindowTitle(QStringLiteral("DUNO - Dunoval       versão ") + VersaoAplicacao());
    MostrarOperadora();
    // A failed upgrade is reported like any unhandled error, and the start goes on.
    ExecutarTratandoErros([] {
        AtualizarEsquema(*DmConexao);
        return true;
    });
}

// Runs the version check and tells whether the start may go on. The check does not end the program
// itself: it calls EncerrarPrograma, which only raises m_encerrar. The callback therefore has to
// be set before Execute, and the flag is read right after it.
bool TfrmMenuPrincipal::VerificarVersao()
{
    ZivVerificaVersaoSis.SistemaSigla = QStringLiteral("DUNO");
    ZivVerificaVersaoSis.SistemaVersao = VersaoAplicacao();
    ZivVerificaVersaoSis.EncerrarPrograma = [this] { m_encerrar = true; };
    ZivVerificaVersaoSis.Execute();
    return !m_encerrar;
}

void TfrmMenuPrincipal::CriarFaixaOperadora()
{
    pnlOperadora = new QWidget(this);
    pnlOperadora->setObjectName(QStringLiteral("pnlOperadora"));
    pnlOperadora->setAutoFillBackground(true);
    QPalette cores = pnlOperadora->palette();
    // The colour carries no alpha byte, and QColor built from a QRgb ignores alpha anyway:
    // 0x4A72B7 becomes the opaque colour 74, 114, 183.
    cores.setColor(QPalette::Window, QColor(CorFaixaOperadora));
    // The labels inherit this white from the panel; the line edits draw their text with another
    // palette role and keep their usual colour.
    cores.setColor(QPalette::WindowText, Qt::white);
    pnlOperadora->setPalette(cores);
    auto *grade = new QGridLayout(pnlOperadora);
    grade->setContentsMargins(8, 4, 8, 6);
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(2);
    edtRegistroZiv = campoOperadora(pnlOperadora, grade, 0, "edtRegistroZiv", QStringLiteral("Registro ZIV"));
    edtRazaoSocial = campoOperadora(pnlOperadora, grade, 1, "edtRazaoSocial", QStringLiteral("Razão Social"));
    edtCNPJ = campoOperadora(pnlOperadora, grade, 2, "edtCNPJ", QStringLiteral("CNPJ"));
    const QFontMetrics medida(edtRegistroZiv->font());
    // The width is measured in the field's own font from a sample as long as the formatted number,
    // plus 16 pixels for frame and margins, so it follows the system's font size.
    edtRegistroZiv->setFixedWidth(medida.horizontalAdvance(QStringLiteral("00000-00")) + 16);
    // The sample has 19 characters, one digit more than a formatted CNPJ such as
    // 00.000.000/0000-00, which leaves a little room.
    edtCNPJ->setFixedWidth(medida.horizontalAdvance(QStringLiteral("00.000.000/0000-000")) + 16);
    // Only the middle column stretches: the company name takes whatever width the two fixed fields
    // leave.
    grade->setColumnStretch(1, 1);
    // Position 0 puts the band above everything the base window has already placed in this layout.
    layoutPrincipal->insertWidget(0, pnlOperadora);
}

// Fills the band from the current operator. With none registered, Operadora() gives null and the
// fields stay empty.
void TfrmMenuPrincipal::MostrarOperadora()
{
    const TOperadora *operadora = Operadora();
    if (!operadora)
        return;
    edtRegistroZiv->setText(operadora->RegistroFormatado());
    edtRazaoSocial->setText(operadora->RazaoSocial);
    // setText leaves the cursor at the end, which would scroll a long name to its tail; position 0
    // shows its beginning.
    edtRazaoSocial->setCursorPosition(0);
    edtCNPJ->setText(operadora->CNPJFormatado());
}

// Creates the actions that the menu and the bars share. In most connections the outer lambda
// answers the click and the inner one is the work itself, passed to ExecutarAcao rather than
// called directly; a new action should follow the same form.
void TfrmMenuPrincipal::CriarAcoes()
{
    actArqImportar = novaAcao(this, "actArqImportar", QStringLiteral("Importar"),
                              QStringLiteral("importar para o sistema, arquivos gerados pela operadora"),
                              QStringLiteral("importar"));
    connect(actArqImportar, &QAction::triggered, this, [this] { ExecutarAcao([this] { Importar(); }); });
    actArqGerar = novaAcao(this, "actArqGerar", QStringLiteral("Gerar e enviar para ZIV"),
                           QStringLiteral("gera arquivo para ZIV"), QStringLiteral("gerar-enviar"));
    connect(actArqGerar, &QAction::triggered, this, [this] { ExecutarAcao([this] { GerarArquivo(); }); });
    EnviarArquivos1 = novaAcao(this, "EnviarArquivos1", QStringLiteral("Enviar arquivos"),
                               QStringLiteral("enviar arquivos gerados para a ZIV"));
    EnviarArquivos1->setVisible(false);

    actPlanosAntigos = novaAcao(this, "actPlanosAntigos", QStringLiteral("Planos Antigos"),
                                QStringLiteral("cadastro de planos antigos"), QStringLiteral("planos"));
    connect(actPlanosAntigos, &QAction::triggered, this, [this] { ExecutarAcao([this] { AbrirPlanosAntigos(); }); });
    actEstabSaude = novaAcao(this, "actEstabSaude", QStringLiteral("Estabelecimentos de Saúde"),
                             QStringLiteral("cadastro de estabelecimentos de saúde"), QStringLiteral("estabelecimentos"));
    connect(actEstabSaude, &QAction::triggered, this, [this] { ExecutarAcao([this] { AbrirEstabelecimentos(); }); });
    actRedeHospLote = novaAcao(this, "actRedeHospLote", QStringLiteral("Rede hospitalar (em lote)"), QString(),
                               QStringLiteral("rede-hospitalar"));
    connect(actRedeHospLote, &QAction::triggered, this, [this] { ExecutarAcao([this] { VincularRedeEmLote(); }); });
    actMunicipios = novaAcao(this, "actMunicipios", QStringLiteral("&Municípios"),
                             QStringLiteral("consulta o cadastro de municípios"), QStringLiteral("municipios"));
    connect(actMunicipios, &QAction::triggered, this, [this] { ExecutarAcao([this] { AbrirMunicipios(); }); });

    actRelPlanos = novaAcao(this, "actRelPlanos", QStringLiteral("Relatório de Planos Antigos"),
                            QStringLiteral("imprime relatório com TODOS os planos antigos"),
                            QStringLiteral("relatorio-planos"));
    // std::nullopt names no single plan, in line with the tooltip's promise of all the old plans.
    connect(actRelPlanos, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { TfrmDlgRelatorioPlanoAntigo::Executar(std::nullopt, this); }); });

    // The window's own F5 stays active; only this menu item is hidden.
    actCalculadora->setText(QStringLiteral("Calculadora"));
    Calculadora1 = novaAcao(this, "Calculadora1", QStringLiteral("Calculadora"), QString());
    Calculadora1->setVisible(false);
    // Forwards to the window's own calculator action, so that there is one implementation behind
    // both.
    connect(Calculadora1, &QAction::triggered, actCalculadora, &QAction::trigger);
    actBackup = novaAcao(this, "actBackup", QStringLiteral("Backup"),
                         QStringLiteral("realiza cópias de segurança dos arquivos de dados do sistema"),
                         QStringLiteral("backup"));
    connect(actBackup, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { BackupRestore(TModoBackupRestore::Backup); }); });
    actRestore = novaAcao(this, "actRestore", QStringLiteral("Restore"),
                          QStringLiteral("restaura cópias de segurança dos arquivos de dados do sistema, realizadas no "
                                         "processo de backup"),
                          QStringLiteral("restore"));
    connect(actRestore, &QAction::triggered, this,
            [this] { ExecutarAcao([this] { BackupRestore(TModoBackupRestore::Restore); }); });

    actSobreSistema = novaAcao(this, "actSobreSistema", QStringLiteral("Sobre o sistema..."), QString(),
                               QStringLiteral("sobre"));
    connect(actSobreSistema, &QAction::triggered, this, [this] { ExecutarAcao([this] { SobreSistema(); }); });
}

// Arranges the actions under their menus. actSair and actExibeToolBar are not created by
// CriarAcoes; they have to exist already when this runs.
void TfrmMenuPrincipal::CriarMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // The layout keeps a menu bar apart from its ordinary items and above them, so it stays over
    // the operator band even though that was inserted at position 0.
    layoutPrincipal->setMenuBar(MainMenu);

    QMenu *arquivo = MainMenu->addMenu(QStringLiteral("Arquivo"));
    arquivo->addActions({actArqImportar, actArqGerar, EnviarArquivos1});
    arquivo->addSeparator();
    arquivo->addAction(actSair);

    QMenu *cadastros = MainMenu->addMenu(QStringLiteral("Cadastros       "));
    cadastros->addActions({actPlanosAntigos, actEstabSaude, actRedeHospLote});

    QMenu *consultas = MainMenu->addMenu(QStringLiteral("Consultas      "));
    consultas->addAction(actMunicipios);

    QMenu *relatorios = MainMenu->addMenu(QStringLiteral("Relatórios"));
    relatorios->addAction(actRelPlanos);

    QMenu *ferramentas = MainMenu->addMenu(QStringLiteral("Ferramentas"));
    ferramentas->addActions({Calculadora1, actBackup, actRestore});
    ferramentas->addSeparator();
    ferramentas->addAction(actExibeToolBar);

    MontarMenuJanelas(MainMenu->addMenu(QStringLiteral("Janelas")));

    QMenu *ajuda = MainMenu->addMenu(QStringLiteral("Ajuda"));
    ajuda->addAction(actSobreSistema);

    // Called once the menus above have their entries, so that it is given the complete bar. An
    // entry added later should go before this call.
    AtribuirTeclasAcesso(MainMenu);
    // F10 selects the menu bar, as Alt alone does.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // The emptiness test guards constFirst, which must not be called on an empty list. MainMenu as
    // the context object ends the connection when the bar is destroyed.
    connect(f10, &QShortcut::activated, MainMenu, [this] {
        if (!MainMenu->actions().isEmpty())
            MainMenu->setActiveAction(MainMenu->actions().constFirst());
    });
}

// Puts the same QAction objects on both bars, so a change of icon, text or enabled state shows in
// the menu and on the buttons alike. Tool bar buttons take no focus by default; TabFocus admits
// the keyboard while a mouse click still leaves the focus where it was.
void TfrmMenuPrincipal::CriarBarrasAtalhos()
{
    ToolBarDUNO->addActions({actPlanosAntigos, actEstabSaude, actMunicipios, actArqGerar, actBackup});
    pnlToolBar->addActions({actPlanosAntigos, actArqImportar, actSair});
    // The shortcut bars' buttons are reached with Tab too.
    for (QToolBar *barra : {ToolBarDUNO, pnlToolBar})
        for (QAction *acao : barra->actions())
            if (QWidget *botao = barra->widgetForAction(acao))
                botao->setFocusPolicy(Qt::TabFocus);
}

void TfrmMenuPrincipal::Importar()
{
    TfrmDlgImportaArq dialogo(this);
    // The dialog opens only if exclusive access to the database is obtained; otherwise the method
    // ends without showing it.
    if (dialogo.VerificarAcessoExclusivo())
        dialogo.exec();
}

void TfrmMenuPrincipal::GerarArquivo()
{
    TfrmDlgGerarArq dialogo(this);
    dialogo.exec();
}

// Shows the list of old plans, creating it only when no window of that name is open. The search is
// what makes the shared pointer usable: after the window was closed the pointer is replaced here
// before use. The other two list windows work the same way.
void TfrmMenuPrincipal::AbrirPlanosAntigos()
{
    if (!ProcurarJanela(QStringLiteral("frmLPlanoAntigo")))
        frmLPlanoAntigo = new TfrmLPlanoAntigo;
    MostrarJanela(frmLPlanoAntigo, actPlanosAntigos->icon());
}

void TfrmMenuPrincipal::AbrirEstabelecimentos()
{
    // The text has to match the object name the window carries; with a different one the search
    // would fail and each click would create another window.
    if (!ProcurarJanela(QStringLiteral("frmLEstabSaude")))
        frmLEstabSaude = new TfrmLEstabSaude;
    MostrarJanela(frmLEstabSaude, actEstabSaude->icon());
}

void TfrmMenuPrincipal::AbrirMunicipios()
{
    if (!ProcurarJanela(QStringLiteral("frmLMunicipio")))
        frmLMunicipio = new TfrmLMunicipio;
    // The window borrows its action's icon, so that the menu, the bar and the open window show the
    // same picture.
    MostrarJanela(frmLMunicipio, actMunicipios->icon());
}

void TfrmMenuPrincipal::VincularRedeEmLote()
{
    TfrmDlgPlanoEstabSaude dialogo(this);
    dialogo.exec();
}

// Serves both actions; modo alone decides which of the two the dialog performs.
void TfrmMenuPrincipal::BackupRestore(TModoBackupRestore modo)
{
    // The list windows go first, so that none stays open over data that a restore is about to
    // replace.
    FecharJanelasFilhas();
    TfrmBackupRestore janela(modo, DmConexao->ADOConnection, DmConexao->CaminhoBanco(), QStringLiteral("DUNO"),
                             DmConexao->PastaArquivos(), this);
    janela.exec();
}

void TfrmMenuPrincipal::SobreSistema()
{
    // The dialog lives on the stack: exec returns once it is closed, and it is destroyed on
    // leaving the method.
    TfrmSobreDUNO sobre(this);
    sobre.exec();
}
