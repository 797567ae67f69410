/*
 * A date box: a masked line edit with a button that opens a calendar popup. The editor's text is
 * the only store of the date; Data parses it on each call, and DefinirData and the calendar write
 * it back. An event filter on the editor handles typed separators and emits Saiu when the focus
 * really leaves the box. Focus moves made for the popup carry PopupFocusReason, which the filter
 * relies on to tell them apart.
 */
#include "CaixaData.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// A small leaf of a calendar: a bar on top and rows of days.
QIcon IconeCalendario(const QPalette &cores)
{
    QPixmap imagem(14, 14);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    const QColor tinta = cores.color(QPalette::ButtonText);
    pintor.setPen(tinta);
    pintor.drawRect(1, 2, 12, 11);
    pintor.fillRect(1, 2, 13, 3, tinta);
    // Dots of 2 by 2 pixels, 3 apart: the last one starts at (12, 12) and ends exactly at the edge
    // of the 14 pixel image.
    for (int linha = 0; linha < 3; ++linha)
        for (int coluna = 0; coluna < 4; ++coluna)
            pintor.fillRect(3 + coluna * 3, 6 + linha * 3, 2, 2, tinta);
    return QIcon(imagem);
}

} // namespace

CaixaData::CaixaData(QWidget *parent) : QWidget(parent), m_editor(new QLineEdit(this)), m_botao(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_editor->setObjectName(QStringLiteral("editor"));
    // Each 9 takes a digit and "_" marks an empty place. text() leaves the empty places out but
    // keeps the slashes, so an untouched box reads "//".
    m_editor->setInputMask(QStringLiteral("99/99/9999;_"));
    m_editor->installEventFilter(this);
    m_botao->setObjectName(QStringLiteral("botaoCalendario"));
    // Without focus of its own, the button does not pull it from the editor when clicked, which
    // would look like leaving the box.
    m_botao->setFocusPolicy(Qt::NoFocus);
    m_botao->setCursor(Qt::PointingHandCursor);
    m_botao->setIcon(IconeCalendario(palette()));
    m_botao->setFixedWidth(20);
    m_botao->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_botao);
    // Focus given to the whole box lands in the editor.
    setFocusProxy(m_editor);
    connect(m_botao, &QToolButton::clicked, this, &CaixaData::AbrirCalendario);
}

void CaixaData::DefinirTituloCalendario(const QString &titulo)
{
    m_titulo = titulo;
    m_botao->setToolTip(titulo);
}

bool CaixaData::Vazia() const
{
    // Only the slashes of the mask are discounted, so a half-typed date is not empty although
    // Data() is invalid for it; callers can tell "nothing" from "wrong" this way.
    return m_editor->text().remove(QLatin1Char('/')).trimmed().isEmpty();
}

QDate CaixaData::Data() const
{
    static const QRegularExpression completa(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString texto = m_editor->text();
    // Incomplete text is turned away before parsing. Complete but impossible dates, such as
    // 31/02/2024, pass the pattern and come back invalid from fromString.
    if (!completa.match(texto).hasMatch())
        return {};
    return QDate::fromString(texto, FormatoData);
}

// An invalid date empties the box, so the result of Data() can be passed from one box to another,
// blank included.
void CaixaData::DefinirData(const QDate &data)
{
    if (data.isValid())
        m_editor->setText(data.toString(FormatoData));
    else
        Limpar();
}

void CaixaData::Limpar()
{
    m_editor->clear();
}

void CaixaData::AbrirCalendario()
{
    if (!m_editor->isEnabled() || m_editor->isReadOnly())
        return;
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("popupCalendario"));
    // The popup deletes itself when closed, whether by a choice or by a click outside, so no
    // pointer to it is kept.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *titulo = new QLabel(m_titulo, popup);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    auto *calendario = new QCalendarWidget(popup);
    calendario->setObjectName(QStringLiteral("calendario"));
    calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QDate data = Data();
    // An empty or unfinished date opens the calendar on today.
    calendario->setSelectedDate(data.isValid() ? data : QDate::currentDate());
    layout->addWidget(titulo);
    layout->addWidget(calendario);
    auto escolher = [this, popup](QDate escolhida) {
        DefinirData(escolhida);
        popup->close();
        m_editor->setFocus(Qt::PopupFocusReason);
    };
    // clicked covers the mouse and activated the Enter key. A double click may run the slot twice,
    // which is harmless because the popup is deleted later through the event loop, not inside
    // close().
    connect(calendario, &QCalendarWidget::clicked, popup, escolher);
    connect(calendario, &QCalendarWidget::activated, popup, escolher);
    popup->adjustSize();
    // Places the popup just under the box, aligned with its left edge.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    // The reason matters: the editor's loss of focus is then not reported as Saiu.
    calendario->setFocus(Qt::PopupFocusReason);
}

QSize CaixaData::sizeHint() const
{
    // Room for a whole date, the line edit's margins and its cursor.
    const QFontMetrics metricas(m_editor->font());
    const QSize texto(metricas.horizontalAdvance(QStringLiteral("00/00/0000")) + 6, metricas.height());
    QStyleOptionFrame opcao;
    opcao.initFrom(m_editor);
    opcao.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, m_editor);
    const QSize editor = style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, texto, m_editor);
    // The taller of the two heights is used, so the box is never lower than the editor's own hint;
    // the button adds its fixed width.
    return {editor.width() + m_botao->width(), std::max(editor.height(), m_editor->sizeHint().height())};
}

void CaixaData::DigitarSeparador()
{
    // "dd/mm/yyyy": a separator typed where the mask has one moves past it;
    // typed after a single digit of the day or the month, it completes that
    // part with a leading zero, as "1/3/1995" is 01/03/1995.
    const int posicao = m_editor->cursorPosition();
    QString texto = m_editor->text();
    if (posicao == 2 || posicao == 5) {
        m_editor->setCursorPosition(posicao + 1);
        return;
    }
    // With "1" typed, text() is "1//" and the cursor stands at 1. The digit moves over the first
    // slash and a zero takes its place, giving "01/", which the mask expands again. The cursor
    // goes to 3, the first digit of the month. For the month, "01/3/" becomes "01/03" and the
    // cursor goes to 6.
    if ((posicao == 1 || posicao == 4) && texto.at(posicao - 1).isDigit() && !texto.at(posicao).isDigit()) {
        texto[posicao] = texto.at(posicao - 1);
        texto[posicao - 1] = QLatin1Char('0');
        m_editor->setText(texto);
        m_editor->setCursorPosition(posicao + 2);
    }
}

bool CaixaData::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress && !m_editor->isReadOnly()) {
        const QString tecla = static_cast<QKeyEvent *>(event)->text();
        if (tecla == QLatin1String("/") || tecla == QLatin1String("-") || tecla == QLatin1String(".")) {
            DigitarSeparador();
            // The key is consumed even where DigitarSeparador changes nothing, so the mask never
            // gets to handle it itself.
            return true;
        }
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        // Opening the calendar or switching to another program is not leaving the box.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason)
            emit Saiu();
    }
    // A focus loss is only observed here and still reaches the editor, which needs it for its own
    // handling.
    return QWidget::eventFilter(watched, event);
}
