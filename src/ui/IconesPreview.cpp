/*
 * Paints each glyph with QPainter calls instead of loading a drawing. For each size, icone calls
 * pixmap, which scales the painter so that the 32-unit grid fills the image, and desenhar then
 * draws the shapes in grid units. Helpers such as folha and seta are shared between glyphs; they
 * change the pen or brush without restoring it, so code that draws after one must set its own.
 * Later shapes cover earlier ones, which makes the drawing order part of each glyph.
 */
#include "IconesPreview.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace IconesPreview {

namespace {

// Every glyph is drawn on a 32 × 32 grid.
constexpr double Grade = 32.0;

const QColor Contorno(60, 60, 70);
const QColor Azul(30, 90, 180);
const QColor Verde(40, 140, 60);
const QColor Vermelho(190, 40, 40);

void folha(QPainter &p, const QRectF &r)
{
    // The folded corner grows with the sheet: a width of 28 gives a fold of 8 units.
    const double dobra = r.width() / 3.5;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - dobra, r.top());
    path.lineTo(r.right(), r.top() + dobra);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(Contorno, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
    // The outline only cuts the corner off; these two strokes draw the flap folded inwards.
    p.drawPolyline(QPolygonF{{r.right() - dobra, r.top()}, {r.right() - dobra, r.top() + dobra}, {r.right(), r.top() + dobra}});
}

void linhasDeTexto(QPainter &p, const QRectF &r, int linhas)
{
    p.setPen(QPen(QColor(150, 150, 160), 1.2));
    for (int i = 0; i < linhas; ++i) {
        // Spreads the lines from the top edge to the bottom one: two lines in a height of 4 are 4
        // units apart. The qMax avoids dividing by zero for a single line, which stays at the top.
        const double y = r.top() + i * r.height() / qMax(1, linhas - 1);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

void setaDupla(QPainter &p, QPointF de, QPointF ate)
{
    p.setPen(QPen(Azul, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(de, ate);
    // d is 3.5 units along the line and n the same length across it, which puts the arrowheads at
    // 45 degrees in any direction. From (16, 7) to (16, 25), d is (0, 3.5) and n is (-3.5, 0), so
    // the first head runs through (12.5, 10.5), (16, 7) and (19.5, 10.5). The two ends must
    // differ, or the length divided by is zero.
    const QPointF d = (ate - de) / std::hypot(ate.x() - de.x(), ate.y() - de.y()) * 3.5;
    const QPointF n(-d.y(), d.x());
    p.drawPolyline(QPolygonF{de + d + n, de, de + d - n});
    p.drawPolyline(QPolygonF{ate - d + n, ate, ate - d - n});
}

void etiqueta(QPainter &p, const QString &texto, const QColor &cor)
{
    folha(p, QRectF(7, 2, 18, 24));
    const QRectF faixa(2, 15, 28, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    p.drawRoundedRect(faixa, 2, 2);
    QFont fonte(QStringLiteral("Arial"));
    // A pixel size is in grid units here and scales with the glyph. Four letters, as in "HTML",
    // take the smaller font to fit the band.
    fonte.setPixelSize(texto.size() > 3 ? 7 : 9);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(faixa, Qt::AlignCenter, texto);
}

void impressora(QPainter &p)
{
    p.setPen(QPen(Contorno, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(190, 195, 205));
    // The body covers the lower edge of the paper behind it, and the printed sheet drawn next
    // covers the body from y = 19 down.
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10));
    linhasDeTexto(p, QRectF(11, 22.5, 10, 4), 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Verde);
    p.drawEllipse(QPointF(25, 15.5), 1.3, 1.3);
}

void seta(QPainter &p, bool paraDireita)
{
    QPolygonF ponta{{11, 6}, {22, 16}, {11, 26}};
    if (!paraDireita)
        for (QPointF &pt : ponta)
            pt.setX(Grade - pt.x());
    p.setPen(QPen(Azul.darker(130), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Azul);
    p.drawPolygon(ponta);
}

void desenhar(QPainter &p, Icone qual)
{
    // A value with no case here would give a fully transparent icon.
    switch (qual) {
    case Icone::Retrato:
        folha(p, QRectF(8, 2, 16, 28));
        setaDupla(p, QPointF(16, 7), QPointF(16, 25));
        break;
    case Icone::Paisagem:
        folha(p, QRectF(2, 8, 28, 16));
        setaDupla(p, QPointF(7, 16), QPointF(25, 16));
        break;
    case Icone::Zoom:
        // The handle comes first so that the lens covers its inner end.
        p.setPen(QPen(Contorno, 4.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 20), QPointF(28, 28));
        p.setPen(QPen(Contorno, 2.0));
        p.setBrush(QColor(215, 235, 255));
        p.drawEllipse(QPointF(13, 13), 9, 9);
        p.setPen(QPen(Azul, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
        break;
    case Icone::Salvar:
        p.setPen(QPen(Azul.darker(150), 1.2));
        p.setBrush(Azul);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 16, 10));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(10, 19, 12, 9));
        p.setBrush(Azul.darker(150));
        p.drawRect(QRectF(18, 20.5, 2.5, 6));
        break;
    case Icone::Carregar:
        p.setPen(QPen(QColor(150, 110, 20), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        p.setBrush(QColor(235, 190, 80));
        p.drawPolygon(QPolygonF{{3, 8}, {12, 8}, {14, 11}, {27, 11}, {27, 26}, {3, 26}});
        // The front of the folder goes over the back and shares its bottom corners, (27, 26) and
        // (3, 26).
        p.setBrush(QColor(250, 215, 120));
        p.drawPolygon(QPolygonF{{7, 15}, {30, 15}, {27, 26}, {3, 26}});
        break;
    case Icone::Html:
        etiqueta(p, QStringLiteral("HTML"), QColor(210, 100, 30));
        break;
    case Icone::Txt:
        etiqueta(p, QStringLiteral("TXT"), QColor(90, 90, 100));
        break;
    case Icone::Csv:
        etiqueta(p, QStringLiteral("CSV"), Verde);
        break;
    case Icone::Pdf:
        etiqueta(p, QStringLiteral("PDF"), Vermelho);
        break;
    case Icone::Anterior:
        seta(p, false);
        break;
    case Icone::Proxima:
        seta(p, true);
        break;
    case Icone::EscolherPagina: {
        folha(p, QRectF(6, 2, 20, 28));
        QFont fonte(QStringLiteral("Arial"));
        fonte.setPixelSize(15);
        fonte.setBold(true);
        p.setFont(fonte);
        p.setPen(Azul);
        p.drawText(QRectF(6, 6, 20, 24), Qt::AlignCenter, QStringLiteral("#"));
        break;
    }
    case Icone::ConfigurarImpressora:
        impressora(p);
        // The badge is drawn over the finished printer, at its upper right corner.
        p.setPen(QPen(Contorno, 1.0));
        p.setBrush(QColor(255, 210, 60));
        p.drawEllipse(QPointF(25, 7), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(25, 7), 1.8, 1.8);
        break;
    case Icone::Imprimir:
        impressora(p);
        break;
    case Icone::Sair:
        p.setPen(QPen(Contorno, 1.2));
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(QColor(60, 60, 70));
        p.drawEllipse(QPointF(16, 16), 1.2, 1.2);
        // Drawn after the door so that the arrow crosses its right edge, at x = 19.
        p.setPen(QPen(Vermelho, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(15, 16), QPointF(29, 16));
        p.drawPolyline(QPolygonF{{24, 11}, {29, 16}, {24, 21}});
        break;
    }
}

QPixmap pixmap(Icone qual, int lado)
{
    QPixmap imagem(lado, lado);
    // A new pixmap has undefined contents, so it is cleared before painting.
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Pen widths scale too: at 48 pixels the factor is 1.5 and a 1.2 outline becomes 1.8 pixels
    // wide.
    p.scale(lado / Grade, lado / Grade);
    desenhar(p, qual);
    return imagem;
}

} // namespace

QIcon icone(Icone qual)
{
    QIcon resultado;
    // QIcon shrinks a pixmap to the size asked for but does not enlarge it, so the glyph is shown
    // at 64 pixels at most.
    for (const int lado : {24, 32, 48, 64})
        resultado.addPixmap(pixmap(qual, lado));
    return resultado;
}

}
