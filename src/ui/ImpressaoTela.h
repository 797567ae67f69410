#pragma once

#include <QImage>

class QWidget;

// Printing of what the user sees, on the default printer. Each returns
// false when nothing could be printed (no printer, job refused).
namespace ImpressaoTela {

// The window's current image, at the top-left of a page.
bool ImprimirJanela(QWidget *janela);

// The whole screen on one landscape page, kept at its physical size.
bool ImprimirTelaInteira();

// Size on the page of an image printed at its physical size: pixels scaled
// by the printer's resolution over the screen's, less 500 printer dots.
QSize TamanhoImpresso(const QSize &pixels, double dpiTelaX, double dpiTelaY, int dpiImpressoraX,
                      int dpiImpressoraY);

}
