#include "AreaJanelas.h"

#include <QPainter>
#include <algorithm>
#include <QResizeEvent>

AreaJanelas::AreaJanelas(QWidget *parent) : QMdiArea(parent)
{
    setBackground(Qt::white);
}

void AreaJanelas::DefinirImagemFundo(const QString &arquivo)
{
    m_fundo.load(arquivo);
    viewport()->update();
}

void AreaJanelas::paintEvent(QPaintEvent *event)
{
    QMdiArea::paintEvent(event);
    if (!m_fundo.isValid())
        return;
    // Scaled to cover the area without distortion; the drawing keeps its
    // subject in the middle, so only its margins are cut.
    const QSizeF tamanho = m_fundo.defaultSize();
    const QRectF area = viewport()->rect();
    const qreal escala = std::max(area.width() / tamanho.width(), area.height() / tamanho.height());
    QRectF destino(QPointF(), tamanho * escala);
    destino.moveCenter(area.center());
    QPainter pintor(viewport());
    pintor.setRenderHint(QPainter::Antialiasing);
    m_fundo.render(&pintor, destino);
}

void AreaJanelas::resizeEvent(QResizeEvent *event)
{
    QMdiArea::resizeEvent(event);
    viewport()->update();
}
