/*
 * Paints one page of a prepared report into an image and copies that image to the screen on each
 * paint event. Mostrar and Redesenhar only drop the image and ask for a repaint; the next
 * paintEvent finds it null and has DesenharPagina build it again. TamanhoPapel is the common
 * measure: the widget's size, the image and the paper's rectangle all come from it, so they agree
 * at a given zoom.
 */
#include "PaginaPreview.h"

#include "report/PageRenderer.h"
#include "report/PreparedReport.h"
#include "report/ReportUnits.h"

#include <QPainter>
#include <QPaintEvent>
#include <cmath>

PaginaPreview::PaginaPreview(QWidget *parent) : QWidget(parent) {}

void PaginaPreview::Mostrar(const PreparedReport *relatorio, int pagina, int zoom)
{
    // Only the pointer, the page and the zoom are compared. A report that changes behind the same
    // pointer, such as a blank page that has since been prepared, needs Redesenhar.
    if (relatorio != m_relatorio || pagina != m_pagina || zoom != m_zoom)
        m_desenho = {};
    m_relatorio = relatorio;
    m_pagina = pagina;
    m_zoom = zoom;
    resize(TamanhoTotal(zoom));
    updateGeometry();
    update();
}

void PaginaPreview::Redesenhar()
{
    m_desenho = {};
    update();
}

QSize PaginaPreview::TamanhoPapel(int zoom) const
{
    // Without a report the paper is A4, so the widget still has a size.
    const QSizeF mm = m_relatorio ? m_relatorio->pageSize() : ReportUnits::a4();
    return {int(std::lround(ReportUnits::toPixels(mm.width()) * zoom / 100.0)),
            int(std::lround(ReportUnits::toPixels(mm.height()) * zoom / 100.0))};
}

QSize PaginaPreview::TamanhoTotal(int zoom) const
{
    return TamanhoPapel(zoom) + QSize(2 * Margem + Sombra, 2 * Margem + Sombra);
}

QSize PaginaPreview::sizeHint() const
{
    return TamanhoTotal(m_zoom);
}

QImage PaginaPreview::DesenharPagina() const
{
    const double escala = devicePixelRatioF();
    const QSize papel = TamanhoPapel(m_zoom);
    // Rounded up so that the image covers the paper at a fractional screen scale: 794 pixels at
    // 1.25 are 992.5, hence 993.
    QImage desenho(QSize(int(std::ceil(papel.width() * escala)), int(std::ceil(papel.height() * escala))),
                   QImage::Format_RGB32);
    desenho.fill(Qt::white);
    if (m_relatorio && m_pagina >= 0 && m_pagina < m_relatorio->pageCount()) {
        // The page is drawn as on the device its texts were measured for and
        // scaled down to the screen: drawn at the screen's own resolution,
        // hinted glyphs would be wider or taller than measured, and wrapped
        // lines would overlap or be cut.
        const double pontosPorMm = ReportUnits::TextDotsPerInch / ReportUnits::MillimetresPerInch;
        desenho.setDotsPerMeterX(int(std::lround(pontosPorMm * 1000.0)));
        desenho.setDotsPerMeterY(int(std::lround(pontosPorMm * 1000.0)));
        QPainter pintor(&desenho);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setRenderHint(QPainter::TextAntialiasing);
        pintor.setRenderHint(QPainter::SmoothPixmapTransform);
        const double reducao = ReportUnits::toPixels(1.0) * m_zoom / 100.0 * escala / pontosPorMm;
        pintor.scale(reducao, reducao);
        PageRenderer::drawPage(*m_relatorio, m_pagina, pintor, pontosPorMm);
    }
    // Set only after painting: a painter opened on an image with this ratio would apply the scale
    // a second time, on top of reducao.
    desenho.setDevicePixelRatio(escala);
    return desenho;
}

void PaginaPreview::paintEvent(QPaintEvent *)
{
    if (m_desenho.isNull())
        m_desenho = DesenharPagina();
    QPainter pintor(this);
    const QRect papel(QPoint(Margem, Margem), TamanhoPapel(m_zoom));
    pintor.fillRect(papel.translated(Sombra, Sombra), QColor(40, 40, 40));
    pintor.drawImage(papel.topLeft(), m_desenho);
    pintor.setPen(QColor(90, 90, 90));
    // A one-pixel outline falls one pixel outside the rectangle's right and bottom, hence the -1.
    pintor.drawRect(papel.adjusted(0, 0, -1, -1));
}
