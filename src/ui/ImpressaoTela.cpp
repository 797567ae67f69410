/*
 * Grabs a window or the primary screen as an image and paints it on one page of the default
 * printer. Both public functions hand their image, page orientation and screen resolution to the
 * local imprimir, which gives up with false when there is no image, no default printer or no
 * painter on it. TamanhoImpresso turns screen pixels into printer dots for that drawing.
 */
#include "ImpressaoTela.h"

#include "interaction/Presenter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QWidget>

namespace {

bool imprimir(const QImage &imagem, QPageLayout::Orientation orientacao, double dpiTelaX, double dpiTelaY)
{
    if (imagem.isNull() || QPrinterInfo::defaultPrinter().isNull())
        return false;
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setPageOrientation(orientacao);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QSize tamanho = ImpressaoTela::TamanhoImpresso(imagem.size(), dpiTelaX, dpiTelaY,
                                                         printer.logicalDpiX(), printer.logicalDpiY());
    painter.drawImage(QRect(QPoint(0, 0), tamanho), imagem);
    return painter.end();
}

} // namespace

namespace ImpressaoTela {

bool ImprimirJanela(QWidget *janela)
{
    BusyCursor ampulheta;
    const QImage imagem = janela->grab().toImage();
    return imprimir(imagem, QPageLayout::Portrait, janela->logicalDpiX(), janela->logicalDpiY());
}

bool ImprimirTelaInteira()
{
    QScreen *tela = QGuiApplication::primaryScreen();
    if (!tela)
        return false;
    const QImage imagem = tela->grabWindow(0).toImage();
    return imprimir(imagem, QPageLayout::Landscape, tela->logicalDotsPerInchX(), tela->logicalDotsPerInchY());
}

QSize TamanhoImpresso(const QSize &pixels, double dpiTelaX, double dpiTelaY, int dpiImpressoraX,
                      int dpiImpressoraY)
{
    // 1920 pixels at 96 dpi on a 600 dpi printer give 1920 * 600 / 96 = 12000, less 500 = 11500
    // dots. An 80 pixel image comes to 500 - 500 = 0, which the lower bound turns into 1.
    const int largura = qRound(pixels.width() * dpiImpressoraX / dpiTelaX) - 500;
    const int altura = qRound(pixels.height() * dpiImpressoraY / dpiTelaY) - 500;
    return {std::max(largura, 1), std::max(altura, 1)};
}

}
