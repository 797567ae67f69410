/*
 * Shows a prepared report page by page, with zoom, saving, export and printing, and can do so
 * while the report is still being prepared. Registrar makes ShowModal the preview handler; it
 * opens the window, runs the preparation and then waits for the window to close. During
 * preparation the report calls onPageReady, which leads to PaginaDisponivel; this refreshes the
 * window, lets user events in and throws SilentAbort if the window was closed. Show opens a
 * separate window for a report loaded from a file. m_paginaAtual counts from 1, while the page
 * widget takes an index from 0.
 */
#include "UfrmPreviewQR.h"
#include "ui_UfrmPreviewQR.h"

#include "IconesPreview.h"
#include "ImpressaoRelatorio.h"
#include "SilentAbort.h"
#include "TratamentoErros.h"
#include "UfrmDlgEscolheImpressora.h"
#include "interaction/MyMessageDlg.h"
#include "report/PreparedReport.h"
#include "report/ReportError.h"
#include "report/ReportExport.h"
#include "report/ReportPreview.h"
#include "settings/UserFolders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <cmath>

namespace {

// Lower bound applied in AplicarZoom; fitting a page into a very small window could otherwise give
// zero or a negative zoom.
constexpr int ZoomMinimo = 10;

// A message with no kind of its own: the program's title and an OK button.
void mensagemSimples(const QString &texto)
{
    MyMessageDlg(texto, MsgDlgType::Custom, MsgDlgBtn::Ok, QApplication::applicationName());
}

// Maximised; where no window manager maximises it, it still takes the screen.
void mostrarMaximizada(QWidget &janela)
{
    if (const QScreen *tela = janela.screen())
        janela.setGeometry(tela->availableGeometry());
    janela.showMaximized();
}

// The bar owns the panel. A stretch of 0 keeps the panel at its own width, and 1 lets it take the
// space left over.
QLabel *painelDeStatus(QStatusBar *barra, const char *nome, int esticar)
{
    auto *painel = new QLabel(barra);
    painel->setObjectName(QLatin1String(nome));
    painel->setFrameShape(QFrame::Panel);
    painel->setFrameShadow(QFrame::Sunken);
    painel->setContentsMargins(4, 0, 4, 0);
    barra->addWidget(painel, esticar);
    return painel;
}

} // namespace

TfrmPreviewQR::TfrmPreviewQR(std::shared_ptr<PreparedReport> relatorio, QWidget *parent)
    : QMainWindow(parent, Qt::Window), ui(std::make_unique<Ui::TfrmPreviewQR>()), m_relatorio(std::move(relatorio))
{
    ui->setupUi(this);
    ui->QRPreview->setBackgroundRole(QPalette::Dark);
    // Esc closes the preview, as it closes a dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    using IconesPreview::Icone;
    const std::pair<QToolButton *, Icone> icones[] = {
        {ui->TlBtFitVertical, Icone::Retrato},
        {ui->TlBtFitHorizontal, Icone::Paisagem},
        {ui->TlBtZoom, Icone::Zoom},
        {ui->TlBtSalvarRelatorio, Icone::Salvar},
        {ui->TlBtCarregarRelatorio, Icone::Carregar},
        {ui->TlBtExportarHTML, Icone::Html},
        {ui->TlBtExportarTXT, Icone::Txt},
        {ui->TlBtExportarCSV, Icone::Csv},
        {ui->TlBtExportarPDF, Icone::Pdf},
        {ui->TlBtAnterior, Icone::Anterior},
        {ui->TlBtProxima, Icone::Proxima},
        {ui->TlBtEscolherPagina, Icone::EscolherPagina},
        {ui->TlBtConfigurarImpressora, Icone::ConfigurarImpressora},
        {ui->TlBtImprimir, Icone::Imprimir},
        {ui->TlBtSair, Icone::Sair},
    };
    for (const auto &[botao, icone] : icones) {
        botao->setIcon(IconesPreview::icone(icone));
        botao->setCursor(Qt::PointingHandCursor);
    }

    lblPagina = painelDeStatus(ui->StatusBar1, "lblPagina", 0);
    lblPagina->setMinimumWidth(160);
    lblImpressora = painelDeStatus(ui->StatusBar1, "lblImpressora", 1);

    ConectarBotoes();
    // The callback holds a bare pointer to this window, so the destructor has to remove it.
    m_relatorio->onPageReady = [this](int pagina) { PaginaDisponivel(pagina); };
    ui->pagPreview->Mostrar(m_relatorio.get(), m_paginaAtual - 1, m_zoom);
    AtualizarEstado();
}

TfrmPreviewQR::~TfrmPreviewQR()
{
    // The report is shared and may outlive the window; a page arriving later would otherwise call
    // into a destroyed object.
    m_relatorio->onPageReady = nullptr;
}

void TfrmPreviewQR::ConectarBotoes()
{
    // Every toolbar button goes through ExecutarAcao. The action receives the window as its
    // argument, so member functions wrapped in mem_fn and plain lambdas can be passed alike.
    const auto ligar = [this](QToolButton *botao, auto acao) {
        connect(botao, &QToolButton::clicked, this, [this, acao] { ExecutarAcao([this, acao] { acao(this); }); });
    };
    ligar(ui->TlBtFitVertical, std::mem_fn(&TfrmPreviewQR::AjustarPaginaInteira));
    ligar(ui->TlBtFitHorizontal, std::mem_fn(&TfrmPreviewQR::AjustarLargura));
    ligar(ui->TlBtZoom, [](TfrmPreviewQR *janela) { janela->AplicarZoom(ProximoZoom(janela->m_zoom)); });
    ligar(ui->TlBtSalvarRelatorio, [](TfrmPreviewQR *janela) {
        janela->Gravar(PedidoArquivo(QStringLiteral("Qrp"), QStringLiteral("QuickReport file(*.QRP)")),
                       [](const PreparedReport &relatorio, const QString &arquivo) { relatorio.save(arquivo); });
    });
    ligar(ui->TlBtCarregarRelatorio, std::mem_fn(&TfrmPreviewQR::CarregarRelatorio));
    ligar(ui->TlBtExportarHTML, [](TfrmPreviewQR *janela) {
        janela->Gravar(PedidoArquivo(QStringLiteral("htm"), QStringLiteral("Arquivo html(*.htm)")),
                       &ReportExport::toHtml);
    });
    ligar(ui->TlBtExportarTXT, [](TfrmPreviewQR *janela) {
        janela->Gravar(PedidoArquivo(QStringLiteral("txt"), QStringLiteral("Arquivo texto(*.txt)")),
                       &ReportExport::toText);
    });
    ligar(ui->TlBtExportarCSV, [](TfrmPreviewQR *janela) {
        janela->Gravar(
            PedidoArquivo(QStringLiteral("csv"), QStringLiteral("Arquivo texto separado por vírgulas(*.csv)")),
            &ReportExport::toCsv);
    });
    ligar(ui->TlBtExportarPDF, [](TfrmPreviewQR *janela) {
        janela->Gravar(PedidoArquivo(QStringLiteral("pdf"), QStringLiteral("Arquivo pdf(*.pdf)")),
                       &ReportExport::toPdf);
    });
    ligar(ui->TlBtAnterior, [](TfrmPreviewQR *janela) { janela->MostrarPagina(janela->m_paginaAtual - 1); });
    ligar(ui->TlBtProxima, [](TfrmPreviewQR *janela) { janela->MostrarPagina(janela->m_paginaAtual + 1); });
    ligar(ui->TlBtEscolherPagina, std::mem_fn(&TfrmPreviewQR::EscolherPagina));
    ligar(ui->TlBtConfigurarImpressora, std::mem_fn(&TfrmPreviewQR::ConfigurarImpressora));
    ligar(ui->TlBtImprimir, std::mem_fn(&TfrmPreviewQR::Imprimir));
    ligar(ui->TlBtSair, [](TfrmPreviewQR *janela) { janela->close(); });
}

// Steps through 50, 75, 100, 150 and 200, then back to 50. A value between two steps goes to the
// next one up, so 60 becomes 75. Values below 50 or above 200, which the fit buttons can produce,
// come back unchanged.
int TfrmPreviewQR::ProximoZoom(int zoom)
{
    if (zoom >= 50 && zoom < 75)
        return 75;
    if (zoom >= 75 && zoom < 100)
        return 100;
    if (zoom >= 100 && zoom < 150)
        return 150;
    if (zoom >= 150 && zoom < 200)
        return 200;
    if (zoom == 200)
        return 50;
    return zoom;
}

void TfrmPreviewQR::PaginaDisponivel(int pagina)
{
    AtualizarEstado();
    // The page on view has arrived, or the page count its header shows is final.
    if (pagina == m_paginaAtual || m_relatorio->isComplete())
        ui->pagPreview->Redesenhar();
    // Lets the user turn pages or close the window while preparation goes on. m_fechada must be
    // read after this call, since closeEvent may run inside it.
    presenter().processEvents();
    if (m_fechada)
        throw SilentAbort();
}

// Saving, export, printer setup and printing wait for the complete report, while paging works on
// the pages that have arrived. On page 1 of 3, for example, next is enabled and previous is not.
void TfrmPreviewQR::AtualizarEstado()
{
    const int paginas = m_relatorio->pageCount();
    const bool completo = m_relatorio->isComplete();
    for (QToolButton *botao : {ui->TlBtSalvarRelatorio, ui->TlBtExportarHTML, ui->TlBtExportarTXT, ui->TlBtExportarCSV,
                               ui->TlBtExportarPDF, ui->TlBtConfigurarImpressora, ui->TlBtImprimir})
        botao->setEnabled(completo);
    ui->TlBtEscolherPagina->setEnabled(completo && paginas > 1);
    ui->TlBtAnterior->setEnabled(paginas > 1 && m_paginaAtual > 1);
    ui->TlBtProxima->setEnabled(paginas > 1 && m_paginaAtual < paginas);
    if (!m_relatorio->title.isEmpty())
        setWindowTitle(m_relatorio->title);
    lblImpressora->setText(QStringLiteral("Impressora Atual: ") + ImpressaoRelatorio::NomeImpressora(m_impressora));
    // Before the first page arrives the panel stays blank instead of showing "1 de 0".
    lblPagina->setText(paginas > 0 ? QStringLiteral("Página %1 de %2").arg(m_paginaAtual).arg(paginas) : QString());
}

void TfrmPreviewQR::MostrarPagina(int pagina)
{
    // Numbers out of range are ignored, so the arrow buttons can pass the current page plus or
    // minus one without a test of their own.
    if (pagina < 1 || pagina > m_relatorio->pageCount())
        return;
    m_paginaAtual = pagina;
    ui->pagPreview->Mostrar(m_relatorio.get(), pagina - 1, m_zoom);
    ui->QRPreview->verticalScrollBar()->setValue(0);
    AtualizarEstado();
}

void TfrmPreviewQR::AplicarZoom(int zoom)
{
    m_zoom = std::max(ZoomMinimo, zoom);
    ui->pagPreview->Mostrar(m_relatorio.get(), m_paginaAtual - 1, m_zoom);
}

// What the page widget occupies at zoom 0 is taken off the view, and the rest is divided by the
// paper size at 100. The smaller ratio wins: paper of 800 by 1100 in an area of 1200 by 550 gives
// 1.5 and 0.5, so the zoom is 50. Rounding down keeps the page from exceeding the area.
void TfrmPreviewQR::AjustarPaginaInteira()
{
    const QSize extra = ui->pagPreview->TamanhoTotal(0);
    const QSize area = ui->QRPreview->maximumViewportSize() - extra;
    const QSize papel = ui->pagPreview->TamanhoPapel(100);
    const double escala = std::min(double(area.width()) / papel.width(), double(area.height()) / papel.height());
    AplicarZoom(int(std::floor(escala * 100)));
}

void TfrmPreviewQR::AjustarLargura()
{
    const QSize extra = ui->pagPreview->TamanhoTotal(0);
    const QSize area = ui->QRPreview->maximumViewportSize() - extra;
    const QSize papel = ui->pagPreview->TamanhoPapel(100);
    double escala = double(area.width()) / papel.width();
    // A page taller than the view brings the vertical scroll bar, which takes its width.
    if (papel.height() * escala > area.height())
        escala = double(area.width() - ui->QRPreview->verticalScrollBar()->sizeHint().width()) / papel.width();
    AplicarZoom(int(std::floor(escala * 100)));
}

void TfrmPreviewQR::EscolherPagina()
{
    const std::optional<QString> resposta =
        presenter().inputBox(QStringLiteral("ir para"), QStringLiteral("informe o número da página:"), QString());
    // A cancelled question ends silently, whereas an empty answer goes on and is reported as
    // invalid.
    if (!resposta)
        return;
    bool numero = false;
    // The flag is what tells text such as "abc" from a typed 0: both convert to 0, but the latter
    // gets the range message below.
    const int pagina = resposta->trimmed().toInt(&numero);
    if (!numero) {
        mensagemSimples(QStringLiteral("Valor inválido."));
        return;
    }
    if (pagina < 1 || pagina > m_relatorio->pageCount()) {
        mensagemSimples(QStringLiteral("Digite um valor entre 1 e ") + QString::number(m_relatorio->pageCount()));
        return;
    }
    MostrarPagina(pagina);
}

FileDialogRequest TfrmPreviewQR::PedidoArquivo(const QString &extensao, const QString &filtro)
{
    return {QStringLiteral("Salvar como"), documentsFolder(), filtro, extensao};
}

// Shared by saving and all exports: asks for the file name, then lets gravar write the report to
// it. Just ReportError is handled here; other exceptions go on to the caller.
void TfrmPreviewQR::Gravar(const FileDialogRequest &pedido,
                           const std::function<void(const PreparedReport &, const QString &)> &gravar)
{
    const std::optional<QString> arquivo = presenter().saveFileName(pedido);
    if (!arquivo)
        return;
    try {
        // Lives inside the try block, so it is already destroyed when the handler opens the error
        // box.
        BusyCursor ampulheta;
        gravar(*m_relatorio, *arquivo);
    } catch (const ReportError &erro) {
        presenter().errorBox(erro.message());
    }
}

void TfrmPreviewQR::CarregarRelatorio()
{
    const std::optional<QString> arquivo = presenter().openFileName(
        {QStringLiteral("Abrir"), documentsFolder(), QStringLiteral("QuickReport file(*.QRP)"), QStringLiteral("QRP")});
    if (!arquivo)
        return;
    std::shared_ptr<PreparedReport> carregado;
    try {
        BusyCursor ampulheta;
        carregado = PreparedReport::load(*arquivo);
    } catch (const ReportError &erro) {
        presenter().errorBox(erro.message());
        return;
    }
    // The loaded report gets a window of its own, and this preview keeps the report it had.
    TQRVuzoPreviewInterface::Show(std::move(carregado), this);
}

void TfrmPreviewQR::ConfigurarImpressora()
{
    TfrmDlgEscolheImpressora dialogo(m_impressora, this);
    dialogo.exec();
    AtualizarEstado();
}

void TfrmPreviewQR::Imprimir()
{
    // Done before the dialog is created, so that it opens with the settings made for this report.
    ImpressaoRelatorio::PrepararImpressora(m_impressora, *m_relatorio);
    QPrintDialog dialogo(&m_impressora, this);
    dialogo.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                       QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintCurrentPage);
    // The lower limit of 1 keeps the range valid for a report without pages.
    dialogo.setMinMax(1, std::max(1, m_relatorio->pageCount()));
    const bool confirmado = dialogo.exec() == QDialog::Accepted;
    // The dialog may have pointed the printer elsewhere.
    AtualizarEstado();
    if (!confirmado)
        return;
    try {
        BusyCursor ampulheta;
        ImpressaoRelatorio::Imprimir(*m_relatorio, m_impressora, m_paginaAtual);
    } catch (const ReportError &erro) {
        presenter().errorBox(erro.message());
    }
}

void TfrmPreviewQR::closeEvent(QCloseEvent *event)
{
    // Set before Fechou is emitted, so whoever reacts to the signal already finds the window
    // marked as closed.
    m_fechada = true;
    QMainWindow::closeEvent(event);
    emit Fechou();
}

void TQRVuzoPreviewInterface::Registrar()
{
    ReportPreview::setHandler([](std::shared_ptr<PreparedReport> relatorio, std::function<void()> preparar) {
        ShowModal(std::move(relatorio), preparar);
    });
}

// Returns without waiting. The window deletes itself on closing, so the pointer is valid just
// until then.
TfrmPreviewQR *TQRVuzoPreviewInterface::Show(std::shared_ptr<PreparedReport> relatorio, QWidget *parent)
{
    auto *janela = new TfrmPreviewQR(std::move(relatorio), parent);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    mostrarMaximizada(*janela);
    presenter().processEvents();
    return janela;
}

void TQRVuzoPreviewInterface::ShowModal(std::shared_ptr<PreparedReport> relatorio,
                                        const std::function<void()> &preparar)
{
    // A local object without delete-on-close, so Fechada() can still be asked after the user has
    // closed the window.
    TfrmPreviewQR janela(std::move(relatorio));
    janela.setWindowModality(Qt::ApplicationModal);
    mostrarMaximizada(janela);
    presenter().processEvents();
    if (preparar) {
        try {
            preparar();
        } catch (const SilentAbort &) {
            // Closing the window stops the preparation; any other abort is the caller's.
            if (!janela.Fechada())
                throw;
        }
    }
    // If the window was closed during preparation, Fechou has already been emitted; a loop started
    // now would miss it and never end.
    if (janela.Fechada())
        return;
    // Holds the caller until closeEvent emits Fechou, which makes the call modal although
    // QMainWindow has no exec() of its own.
    QEventLoop espera;
    QObject::connect(&janela, &TfrmPreviewQR::Fechou, &espera, &QEventLoop::quit);
    espera.exec();
}
