/*
 * Takes the chosen phases through checking, export, transmission and recording in one synchronous
 * run. Confirmar guards the run and cleans up after it, Gerar checks and writes, and Transmitir
 * opens the transmission window and then has the phases recorded. The choice itself lives in
 * m_fases; the check boxes are redrawn from it after a click. m_arquivo and m_arquivoEscrito tell
 * the cleanup which file to delete and whether this run wrote it.
 */
#include "UfrmDlgGerarArq.h"

#include "UDmConexao.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmExportacao.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "UfrmDlgTransmissaoArq.h"
#include "UfrmErrosGenericos.h"
#include "interaction/MyMessageDlg.h"
#include "interaction/Presenter.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Dereferences the four global modules, so they must exist before the constructor without rules is
// used. The result holds references, not copies, and the modules must outlive the window.
RegrasGeracao regrasDoPrograma()
{
    return RegrasGeracao{*dmLookup, *dmPlanoAntigo, *dmEstabSaude, *dmControle};
}

QLabel *nota(QWidget *pai, const QString &texto)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setWordWrap(true);
    return rotulo;
}

} // namespace

TfrmDlgGerarArq::TfrmDlgGerarArq(QWidget *parent) : TfrmDlgGerarArq(regrasDoPrograma(), parent) {}

// The connection comes from the global DmConexao even when the rules are passed in, so it must
// exist in both cases. The initial choice follows what the control module answers for phases 2 and
// 3.
TfrmDlgGerarArq::TfrmDlgGerarArq(const RegrasGeracao &regras, QWidget *parent)
    : TfrmModDialogo(parent), m_dm(std::make_unique<TdmExportacao>(*DmConexao, regras)),
      m_erros(std::make_unique<TfrmErrosGenericos>()),
      m_fases(regras.controle.ArquivoGerado(2), regras.controle.ArquivoGerado(3))
{
    setObjectName(QStringLiteral("frmDlgGerarArq"));
    setWindowTitle(QStringLiteral("Gerar os arquivos para envio para ZIV"));
    MontarTela();

    m_dm->ProgressoPlanos = [this](int posicao, int total) {
        // The range goes first because QProgressBar ignores a value outside its current range:
        // with the initial range of 0 to 1, position 5 of 20 would be dropped if it were set
        // before the range.
        pgbPlanos->setRange(0, total);
        pgbPlanos->setValue(posicao);
        lblPlanos->setText(TdmExportacao::TextoProgressoPlanos(posicao, total));
    };
    m_dm->ProgressoCritica = [this](bool visivel, const QString &etapa, const QString &atividade, int posicao, int total) {
        pgbCritica->setVisible(visivel);
        lblCritica->setVisible(visivel);
        // The call that hides the line carries no progress worth showing, so the bar and the text
        // are left as they were.
        if (!visivel)
            return;
        pgbCritica->setRange(0, total);
        pgbCritica->setValue(posicao);
        lblCritica->setText(TdmExportacao::TextoProgressoCritica(etapa, atividade, posicao, total));
    };
    // Stores the clicked state in m_fases through the given member function, then redraws the
    // three boxes, so that whatever EscolhaFases makes of the click is what the user sees.
    const auto clique = [this](QCheckBox *caixa, auto marcar) {
        connect(caixa, &QCheckBox::clicked, this, [this, caixa, marcar] {
            (m_fases.*marcar)(caixa->isChecked());
            MostrarFases();
        });
    };
    // Phase 1 has no setter here: a click changes nothing in m_fases, and the redraw puts the box
    // back to what Fase1 returns.
    connect(cbxFase1, &QCheckBox::clicked, this, [this] { MostrarFases(); });
    clique(cbxFase2, &EscolhaFases::MarcarFase2);
    clique(cbxFase3, &EscolhaFases::MarcarFase3);
}

TfrmDlgGerarArq::~TfrmDlgGerarArq() = default;

void TfrmDlgGerarArq::MontarTela()
{
    auto *coluna = new QVBoxLayout(pnlFundo);
    grpFases = new QGroupBox(QStringLiteral("Tipo de informações do arquivo"), pnlFundo);
    grpFases->setObjectName(QStringLiteral("grpFases"));
    auto *fases = new QVBoxLayout(grpFases);
    const auto caixa = [&](const char *nome, const char *texto) {
        auto *c = new QCheckBox(QString::fromUtf8(texto), grpFases);
        c->setObjectName(QLatin1String(nome));
        fases->addWidget(c);
        return c;
    };
    cbxFase1 = caixa("cbxFase1", "Econômico-financeiras (Fase 1)");
    cbxFase2 = caixa("cbxFase2", "Assistenciais (Fase 2)");
    cbxFase3 = caixa("cbxFase3", "Rede de entidades hospitalares (Fase 3)");
    coluna->addWidget(grpFases);

    coluna->addWidget(nota(pnlFundo, QStringLiteral("Os planos antigos que foram excluídos no sistema DUNO não serão "
                                                    "considerados, de nenhuma forma, no envio dos dados para a ZIV.")));
    coluna->addWidget(nota(pnlFundo, QStringLiteral("Os planos que necessitarem de exclusão deverão ser solicitados à "
                                                    "ZIV por correspondência.")));

    // This warning belongs to the export step: showEvent hides it, Gerar shows it once the checks
    // have passed, and the cleanup in Confirmar hides it again.
    pnlMensagemGeracao = new QWidget(pnlFundo);
    pnlMensagemGeracao->setObjectName(QStringLiteral("pnlMensagemGeracao"));
    auto *mensagem = new QVBoxLayout(pnlMensagemGeracao);
    mensagem->setContentsMargins(0, 0, 0, 0);
    for (const char *linha : {"Para base com grande volume de dados, este", "processo poderá ser demorado."}) {
        auto *rotulo = new QLabel(QString::fromUtf8(linha), pnlMensagemGeracao);
        QFont negrito = rotulo->font();
        negrito.setBold(true);
        rotulo->setFont(negrito);
        rotulo->setStyleSheet(QStringLiteral("color: #a00000"));
        mensagem->addWidget(rotulo);
    }
    coluna->addWidget(pnlMensagemGeracao);

    lblPlanos = new QLabel(pnlFundo);
    lblPlanos->setObjectName(QStringLiteral("lblPlanos"));
    pgbPlanos = new QProgressBar(pnlFundo);
    pgbPlanos->setObjectName(QStringLiteral("pgbPlanos"));
    // Gives an empty bar until the first report; a range of 0 to 0 would make Qt draw a busy
    // indicator instead.
    pgbPlanos->setRange(0, 1);
    pgbPlanos->setValue(0);
    pgbPlanos->setTextVisible(false);
    lblCritica = new QLabel(pnlFundo);
    lblCritica->setObjectName(QStringLiteral("lblCritica"));
    pgbCritica = new QProgressBar(pnlFundo);
    pgbCritica->setObjectName(QStringLiteral("pgbCritica"));
    pgbCritica->setTextVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{lblPlanos, pgbPlanos, lblCritica, pgbCritica})
        coluna->addWidget(w);
    coluna->addStretch(1);
    lblCritica->hide();
    pgbCritica->hide();
    setMinimumWidth(520);
}

// setChecked does not emit clicked, the signal the boxes are connected to, so redrawing them from
// m_fases cannot start another round of handlers.
void TfrmDlgGerarArq::MostrarFases()
{
    cbxFase1->setChecked(m_fases.Fase1());
    cbxFase2->setChecked(m_fases.Fase2());
    cbxFase3->setChecked(m_fases.Fase3());
}

void TfrmDlgGerarArq::showEvent(QShowEvent *event)
{
    TfrmModDialogo::showEvent(event);
    MostrarFases();
    pnlMensagemGeracao->hide();
}

void TfrmDlgGerarArq::Confirmar()
{
    // Pending events are processed during the run: a second click must not
    // start another run inside this one.
    if (m_executando)
        return;
    m_executando = true;
    actConfirmar->setEnabled(false);
    // Cleanup sits in a destructor so that it also runs when Gerar throws. It comes after
    // Transmitir has returned, so the file exists for as long as the transmission window is open.
    struct Encerramento
    {
        TfrmDlgGerarArq &janela;
        ~Encerramento()
        {
            janela.pnlMensagemGeracao->hide();
            // Only the file this run wrote: under its name there may be
            // another run's.
            if (janela.m_arquivoEscrito)
                QFile::remove(janela.m_arquivo);
            // Reset for the next confirmation: if that one failed its checks with the flag still
            // set, the cleanup would delete a file it had not written.
            janela.m_arquivoEscrito = false;
            janela.m_executando = false;
            janela.actConfirmar->setEnabled(true);
            janela.accept();
        }
    } encerramento{*this};
    Gerar();
}

void TfrmDlgGerarArq::Gerar()
{
    ListaErros erros;
    bool aprovado = false;
    {
        // The inner block ends the busy cursor before any message or the transmission window
        // appears.
        BusyCursor ampulheta;
        m_erros->LimparErros();
        // The name is fixed before the checks, so its time is that of the start of the run, and
        // the same m_arquivo serves export, transmission and deletion.
        m_arquivo = m_dm->NomeArquivo(m_fases.Fase(), QDateTime::currentDateTime());
        aprovado = m_dm->Criticar(m_fases, erros);
    }
    if (aprovado) {
        pnlMensagemGeracao->show();
        // Lets the warning be painted before Exportar occupies the thread.
        presenter().processEvents();
        m_dm->Exportar(m_fases, m_arquivo, QDate::currentDate());
        // Reached only when Exportar returns normally. If it throws, the flag stays false and the
        // cleanup leaves alone any file of that name.
        m_arquivoEscrito = true;
        Transmitir();
        return;
    }
    MyMessageDlg(QStringLiteral("Não foi possível gerar o arquivo"), MsgDlgType::Error, MsgDlgBtn::Ok);
    for (const QString &linha : erros)
        m_erros->IncluirErro(linha);
    // If the error window holds no entries, the message above is all the user gets.
    if (m_erros->PossuiErros()) {
        m_erros->DefinirTitulo(QStringLiteral("Erros ocorridos na crítica dos dados"));
        m_erros->ExibirErros();
    }
}

void TfrmDlgGerarArq::Transmitir()
{
    TfrmDlgTransmissaoArq transmissao(m_arquivo, m_dm->CNPJ(), m_dm->CodigoRegistro(), this);
    const int resultado = transmissao.exec();
    if (resultado == QDialog::Accepted)
        MyMessageDlg(QStringLiteral("O arquivo foi enviado com sucesso para a ZIV. "), MsgDlgType::Information,
                     MsgDlgBtn::Ok);
    else
        MyMessageDlg(QStringLiteral("O arquivo não foi enviado para a ZIV"), MsgDlgType::Warning, MsgDlgBtn::Ok);
    QString falha;
    // Runs after either outcome of the transmission, since it stands outside the branch. A failure
    // is reported with the file's name and does not stop the closing of the window.
    if (!m_dm->RegistrarFases(m_fases, &falha))
        MyMessageDlg(TdmExportacao::TextoFalhaRegistro(m_arquivo, falha), MsgDlgType::Error, MsgDlgBtn::Ok);
}
