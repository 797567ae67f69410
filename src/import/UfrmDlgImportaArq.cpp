/*
 * Lets the user choose a phase and a file, runs the import and shows its progress. Confirmar hands
 * the choice to ImportacaoArquivo and waits for it to return; meanwhile that object calls back
 * into the display methods at the end, which this window implements as its ExibicaoImportacao.
 * Each step shows its own labels or bar when it starts and hides them when it ends, and Pintar
 * draws the changes while the import holds the thread. Until it is over the controls are disabled
 * and requests to close are refused. Exclusive access taken through VerificarAcessoExclusivo is
 * given back by the destructor.
 */
#include "UfrmDlgImportaArq.h"

#include "AcessoExclusivo.h"
#include "Icones.h"
#include "UDmConexao.h"
#include "UDmMunicipio.h"
#include "UfrmErrosGenericos.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "interaction/Presenter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// How often the window is painted while an import runs.
constexpr qint64 IntervaloPinturaMs = 50;

// A widget that keeps its place in the layout while hidden, so that the
// window does not jump as the steps show and hide their labels.
template <typename W>
W *ReservarLugar(W *widget)
{
    QSizePolicy politica = widget->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(politica);
    widget->hide();
    return widget;
}

} // namespace

TfrmDlgImportaArq::TfrmDlgImportaArq(QWidget *parent) : TfrmModDialogo(parent)
{
    setObjectName(QStringLiteral("frmDlgImportaArq"));
    setWindowTitle(QStringLiteral("Importação de arquivos"));
    imgDialogo->setPixmap(Icones::icone(QStringLiteral("importar")).pixmap(48, 48));

    rgrTipoArq = new QGroupBox(QStringLiteral("Tipo de informações do arquivo"), pnlFundo);
    rgrTipoArq->setObjectName(QStringLiteral("rgrTipoArq"));
    grpTipoArq = new QButtonGroup(rgrTipoArq);
    auto *itens = new QVBoxLayout(rgrTipoArq);
    const QString nomesItens[] = {QStringLiteral("Econômico-financeiras (Fase 1)"),
                                  QStringLiteral("Assistenciais (Fase 2)"),
                                  QStringLiteral("Rede de entidades hospitalares (Fase 3)")};
    // The button's id is its place in nomesItens, and FaseEscolhida derives the phase from it, so
    // the names must stay in phase order.
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(nomesItens[i], rgrTipoArq);
        grpTipoArq->addButton(item, i);
        itens->addWidget(item);
    }
    // One button is checked from the start and the group is exclusive, so checkedId never returns
    // -1 for lack of a choice.
    grpTipoArq->button(0)->setChecked(true);

    Label1 = new QLabel(QStringLiteral("Nome do arquivo"), pnlFundo);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtNomeArq = new QLineEdit(pnlFundo);
    edtNomeArq->setObjectName(QStringLiteral("edtNomeArq"));
    Label1->setBuddy(edtNomeArq);
    SpdBtnBuscaArq = new QToolButton(pnlFundo);
    SpdBtnBuscaArq->setObjectName(QStringLiteral("SpdBtnBuscaArq"));
    SpdBtnBuscaArq->setIcon(Icones::icone(QStringLiteral("consultar")));
    SpdBtnBuscaArq->setToolTip(QStringLiteral("busca o arquivo"));
    connect(SpdBtnBuscaArq, &QToolButton::clicked, this, [this] { SpdBtnBuscaArqClick(); });

    lblMensagem = ReservarLugar(new QLabel(pnlFundo));
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    ProgressBar = ReservarLugar(new QProgressBar(pnlFundo));
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    lblPorcentagem = ReservarLugar(new QLabel(pnlFundo));
    lblPorcentagem->setObjectName(QStringLiteral("lblPorcentagem"));
    lblPorcentagem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest text is reserved up front, so the bar beside it does not change width as
    // the percentage grows.
    lblPorcentagem->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 8);
    lblMensagem1 = ReservarLugar(new QLabel(QStringLiteral("Linhas lidas =>"), pnlFundo));
    lblMensagem1->setObjectName(QStringLiteral("lblMensagem1"));
    lblMensagem2 = ReservarLugar(new QLabel(pnlFundo));
    lblMensagem2->setObjectName(QStringLiteral("lblMensagem2"));
    imgGravando = ReservarLugar(new QLabel(pnlFundo));
    imgGravando->setObjectName(QStringLiteral("imgGravando"));
    imgGravando->setPixmap(Icones::icone(QStringLiteral("backup")).pixmap(24, 24));
    imgGravando->setToolTip(QStringLiteral("Gravando"));

    auto *grade = new QGridLayout(pnlFundo);
    grade->setContentsMargins(16, 16, 16, 16);
    grade->setVerticalSpacing(8);
    grade->addWidget(rgrTipoArq, 0, 0, 1, 3);
    grade->addWidget(Label1, 1, 0, 1, 3);
    grade->addWidget(edtNomeArq, 2, 0, 1, 2);
    grade->addWidget(SpdBtnBuscaArq, 2, 2);
    auto *mensagem = new QHBoxLayout;
    mensagem->addWidget(lblMensagem, 1);
    mensagem->addWidget(imgGravando);
    grade->addLayout(mensagem, 3, 0, 1, 3);
    grade->addWidget(ProgressBar, 4, 0, 1, 2);
    grade->addWidget(lblPorcentagem, 4, 2);
    auto *linhasLidas = new QHBoxLayout;
    linhasLidas->addWidget(lblMensagem1);
    linhasLidas->addWidget(lblMensagem2, 1);
    grade->addLayout(linhasLidas, 5, 0, 1, 3);
    grade->setRowStretch(6, 1);
    grade->setColumnStretch(0, 1);

    frmErros = new TfrmErrosGenericos(this);
    ExibicaoImportacao &exibicao = *this;
    // The data modules are reached through global pointers that are dereferenced here, so all of
    // them must exist before this window is created.
    m_importacao = std::make_unique<ImportacaoArquivo>(
        *DmConexao, *dmControle, RegrasRegistro{*dmLookup, *dmPlanoAntigo, *dmEstabSaude, *dmMunicipio}, exibicao);
    setMinimumSize(560, 330);
}

TfrmDlgImportaArq::~TfrmDlgImportaArq()
{
    // Shared access is restored only if this window obtained the exclusive one; after a failed
    // attempt there is nothing to give back.
    if (m_exclusivo)
        RestaurarAcessoCompartilhado(*DmConexao);
}

bool TfrmDlgImportaArq::VerificarAcessoExclusivo()
{
    // The leading :: is needed because the method's own name hides the free function it calls.
    m_exclusivo = ::VerificarAcessoExclusivo(*DmConexao);
    return m_exclusivo;
}

int TfrmDlgImportaArq::FaseEscolhida() const
{
    // Ids start at 0 and phases at 1: the second button, id 1, gives phase 2.
    return grpTipoArq->checkedId() + 1;
}

void TfrmDlgImportaArq::SpdBtnBuscaArqClick()
{
    const std::optional<QString> arquivo = presenter().openFileName(
        {QStringLiteral("Abrir"), QString(), QStringLiteral("Arquivos DUX (*.dux *.DUX)"), QStringLiteral("dux")});
    // A cancelled dialog returns no value, and the name already typed stays.
    if (arquivo)
        edtNomeArq->setText(*arquivo);
}

// Runs one import from start to finish inside this call. A second confirmation arriving while one
// is running returns at once, before it touches the controls.
void TfrmDlgImportaArq::Confirmar()
{
    if (ImportacaoArquivo::EmAndamento())
        return;
    HabilitarControles(false);
    ImportacaoArquivo::Resultado resultado;
    try {
        resultado = m_importacao->Importar(FaseEscolhida(), edtNomeArq->text());
    } catch (...) {
        // Without this an exception would leave the window open with every control disabled. It is
        // passed on for the caller to report.
        HabilitarControles(true);
        throw;
    }
    // Has to come before the switch, since a disabled field cannot take the focus.
    HabilitarControles(true);
    switch (resultado) {
    case ImportacaoArquivo::Resultado::NomeNaoInformado:
    case ImportacaoArquivo::Resultado::ArquivoNaoEncontrado:
        edtNomeArq->setFocus();
        return;
    case ImportacaoArquivo::Resultado::EmAndamento:
        return;
    // Every other result closes the window as accepted, so a new Resultado value does the same
    // unless it gets its own case.
    default:
        accept();
    }
}

// Nothing interrupts an import: the window closes only when it is over.
void TfrmDlgImportaArq::reject()
{
    if (!ImportacaoArquivo::EmAndamento())
        TfrmModDialogo::reject();
}

// The title bar's close button arrives here and Escape arrives at reject, so both ask whether an
// import is running.
void TfrmDlgImportaArq::closeEvent(QCloseEvent *event)
{
    if (ImportacaoArquivo::EmAndamento())
        event->ignore();
    else
        TfrmModDialogo::closeEvent(event);
}

void TfrmDlgImportaArq::HabilitarControles(bool habilitar)
{
    // The actions are disabled as well as the fields, because a shortcut can trigger an action
    // without any button being clicked.
    for (QAction *acao : {actConfirmar, actCancelar})
        acao->setEnabled(habilitar);
    for (QWidget *controle : {static_cast<QWidget *>(rgrTipoArq), static_cast<QWidget *>(edtNomeArq),
                              static_cast<QWidget *>(SpdBtnBuscaArq)})
        controle->setEnabled(habilitar);
}

// Limits painting to once per interval, because drawing after every line would slow the import.
// With calls at 0, 20, 40 and 60 ms, only those at 0 and 60 paint. Passing agora skips the limit,
// for changes of step that no later call might draw.
void TfrmDlgImportaArq::Pintar(bool agora)
{
    if (!agora && m_pintura.isValid() && m_pintura.elapsed() < IntervaloPinturaMs)
        return;
    m_pintura.start();
    // Draws immediately, whereas update would only queue the painting for the event loop.
    repaint();
}

void TfrmDlgImportaArq::IniciarLeitura()
{
    lblMensagem->setText(QStringLiteral("Lendo arquivo .DUX"));
    lblMensagem->show();
    lblMensagem1->show();
    lblMensagem2->clear();
    lblMensagem2->show();
    Pintar(true);
}

void TfrmDlgImportaArq::LinhasLidas(int linhasLidas)
{
    lblMensagem2->setText(QString::number(linhasLidas));
    Pintar();
}

void TfrmDlgImportaArq::EncerrarLeitura()
{
    // Nothing is painted here: the change appears with the next step's painting or when the event
    // loop runs again.
    lblMensagem1->hide();
    lblMensagem2->hide();
    lblMensagem->clear();
}

void TfrmDlgImportaArq::IniciarCarga(const QString &mensagem, int total)
{
    lblMensagem->setText(mensagem);
    lblMensagem->show();
    // A total of 0 gives an empty range, which QProgressBar shows as a busy indicator.
    ProgressBar->setRange(0, total);
    ProgressBar->setValue(0);
    ProgressBar->show();
    lblPorcentagem->clear();
    lblPorcentagem->show();
    Pintar(true);
}

void TfrmDlgImportaArq::ProgressoCarga(int posicao, const QString &porcentagem)
{
    ProgressBar->setValue(posicao);
    lblPorcentagem->setText(porcentagem);
    Pintar();
}

void TfrmDlgImportaArq::EncerrarCarga()
{
    lblMensagem->clear();
    lblPorcentagem->hide();
    ProgressBar->hide();
}

// With visivel false this only hides the label and the bar. Otherwise m_barra and the visible bar
// get the same limits, which MostrarProgresso relies on when it copies the position from one to
// the other.
void TfrmDlgImportaArq::PrepararProgresso(bool visivel, int primeiro, int ultimo)
{
    lblMensagem->clear();
    lblMensagem->setVisible(visivel);
    ProgressBar->setVisible(visivel);
    if (visivel) {
        m_barra.Preparar(primeiro, ultimo);
        ProgressBar->setRange(primeiro, ultimo);
        ProgressBar->setValue(primeiro);
    }
    Pintar(true);
}

void TfrmDlgImportaArq::MostrarProgresso(int total, const QString &prefixo)
{
    // Avancar comes first because it moves the position read on the next line.
    lblMensagem->setText(m_barra.Avancar(total, prefixo));
    // QProgressBar ignores a value beyond its maximum and would stay where it was: with a maximum
    // of 100, position 103 is shown as 100.
    ProgressBar->setValue(std::min(m_barra.Posicao(), m_barra.Maximo()));
    Pintar();
}

void TfrmDlgImportaArq::MostrarGravando(bool visivel)
{
    imgGravando->setVisible(visivel);
    // Painted without the interval limit, so the icon appears before the writing begins and goes
    // as soon as it ends.
    Pintar(true);
}

void TfrmDlgImportaArq::ImportacaoEncerrada()
{
    edtNomeArq->clear();
}

void TfrmDlgImportaArq::ExibirErros(const QString &titulo, const ListaErros &linhas)
{
    // The same error window serves every attempt, so the previous lines are removed before the new
    // ones go in.
    frmErros->LimparErros();
    for (const QString &linha : linhas)
        frmErros->IncluirErro(linha);
    frmErros->DefinirTitulo(titulo);
    frmErros->ExibirErros();
}
