#pragma once

#include "interaction/Presenter.h"

#include <QMainWindow>
#include <QPrinter>
#include <functional>
#include <memory>

class PreparedReport;
class QLabel;
namespace Ui {
class TfrmPreviewQR;
}

// The program's preview of a prepared report: pages through it, zooms,
// prints, chooses the printer, saves and reloads it as a ".QRP" file and
// exports it to HTML, text, CSV and PDF. It follows the report while the
// report is prepared, showing the first pages before the last is ready.
class TfrmPreviewQR : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int ZoomInicial = 150;

    explicit TfrmPreviewQR(std::shared_ptr<PreparedReport> relatorio, QWidget *parent = nullptr);
    ~TfrmPreviewQR() override;

    const PreparedReport &Relatorio() const { return *m_relatorio; }
    int PaginaAtual() const { return m_paginaAtual; }
    int Zoom() const { return m_zoom; }
    // The printer chosen for this report.
    QPrinter &Impressora() { return m_impressora; }
    bool Fechada() const { return m_fechada; }

    // The report has a new page ready (its number, from 1), or its last one.
    // Lets the program handle pending events; once the window has been
    // closed, stops the preparation with SilentAbort.
    void PaginaDisponivel(int pagina);

    // The next step of the zoom button.
    static int ProximoZoom(int zoom);

signals:
    void Fechou();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ConectarBotoes();
    void AtualizarEstado();
    void MostrarPagina(int pagina);
    void AplicarZoom(int zoom);
    void AjustarPaginaInteira();
    void AjustarLargura();
    void EscolherPagina();
    void Gravar(const FileDialogRequest &pedido,
                const std::function<void(const PreparedReport &, const QString &)> &gravar);
    void CarregarRelatorio();
    void ConfigurarImpressora();
    void Imprimir();
    static FileDialogRequest PedidoArquivo(const QString &extensao, const QString &filtro);

    std::unique_ptr<Ui::TfrmPreviewQR> ui;
    QLabel *lblPagina = nullptr;
    QLabel *lblImpressora = nullptr;
    std::shared_ptr<PreparedReport> m_relatorio;
    QPrinter m_impressora{QPrinter::HighResolution};
    int m_paginaAtual = 1;
    int m_zoom = ZoomInicial;
    bool m_fechada = false;
};

// The preview the report engine calls, registered once at start-up: every
// report the program previews opens a TfrmPreviewQR.
class TQRVuzoPreviewInterface
{
public:
    static void Registrar();

    // Shows the window and returns it at once; it is discarded when closed.
    static TfrmPreviewQR *Show(std::shared_ptr<PreparedReport> relatorio, QWidget *parent = nullptr);
    // Shows the window before the other windows, runs `preparar` (if any)
    // while it follows the pages, and returns when it has been closed.
    static void ShowModal(std::shared_ptr<PreparedReport> relatorio, const std::function<void()> &preparar);
};
