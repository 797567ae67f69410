/*
 * Keeps the number as editable text in m_texto and changes what the editor shows: that plain text
 * while it has the focus, the formatted number otherwise. Typing reaches m_texto through
 * textEdited, which setText does not emit, so showing the formatted number never overwrites the
 * stored text. Valor parses m_texto on demand, while DefinirValor and leaving a filled box write
 * it back through TextoEdicao.
 */
#include "CaixaNumerica.h"

#include "CalculadoraPopup.h"
#include "data/FieldFormat.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

// What fits exactly in a double and in the general number format.
constexpr int DigitosSignificativos = 15;

// A small calculator: the display on top and the keys under it.
QIcon IconeCalculadora(const QPalette &cores)
{
    QPixmap imagem(14, 14);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    const QColor tinta = cores.color(QPalette::ButtonText);
    pintor.setPen(tinta);
    pintor.drawRect(2, 0, 10, 13);
    pintor.drawRect(4, 2, 6, 2);
    for (int linha = 0; linha < 3; ++linha)
        for (int coluna = 0; coluna < 3; ++coluna)
            pintor.fillRect(4 + coluna * 3, 6 + linha * 2, 2, 1, tinta);
    return QIcon(imagem);
}

} // namespace

// The validator takes m_editor as its parent, so m_editor must stay declared before it in the
// class: members are initialised in declaration order.
CaixaNumerica::CaixaNumerica(QWidget *parent)
    : QWidget(parent), m_editor(new QLineEdit(this)), m_botao(new QToolButton(this)),
      m_validador(new QRegularExpressionValidator(m_editor))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editor->installEventFilter(this);
    m_editor->setValidator(m_validador);
    m_botao->setObjectName(QStringLiteral("botaoCalculadora"));
    m_botao->setFocusPolicy(Qt::NoFocus);
    m_botao->setCursor(Qt::PointingHandCursor);
    m_botao->setIcon(IconeCalculadora(palette()));
    m_botao->setToolTip(QStringLiteral("Calculadora"));
    m_botao->setFixedWidth(20);
    m_botao->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_botao->hide();
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_botao);
    setFocusProxy(m_editor);
    connect(m_botao, &QToolButton::clicked, this, &CaixaNumerica::AbrirCalculadora);
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &texto) { m_texto = texto; });
    // Gives the validator its first pattern; until this runs it accepts any text.
    DefinirCasasDecimais(0);
}

void CaixaNumerica::DefinirCasasDecimais(int casas)
{
    m_casas = casas;
    // Both sides of the comma share the 15 digits: 2 decimals leave 13 before it, and the pattern
    // becomes -?\d{0,13}(,\d{0,2})?.
    const QString inteiros = QString::number(DigitosSignificativos - casas);
    const QString padrao = casas > 0 ? QStringLiteral("-?\\d{0,%1}(,\\d{0,%2})?").arg(inteiros).arg(casas)
                                     : QStringLiteral("-?\\d{0,%1}").arg(inteiros);
    m_validador->setRegularExpression(QRegularExpression(padrao));
    // Rounds the stored text to the new decimals, so m_casas must be set already: going from 3 to
    // 2 turns "1,239" into "1,24". An empty box stays empty instead of becoming 0.
    if (!Vazia())
        m_texto = TextoEdicao(Valor());
    Mostrar();
}

void CaixaNumerica::DefinirFormatoExibicao(const QString &formato)
{
    m_formato = formato;
    Mostrar();
}

void CaixaNumerica::DefinirBotaoCalculadora(bool visivel)
{
    m_botao->setVisible(visivel);
}

double CaixaNumerica::Valor() const
{
    QString texto = m_texto;
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    // Half-typed text that is not a number, such as a lone "-", gives 0.
    const double valor = QLocale::c().toDouble(texto);
    const double escala = std::pow(10.0, m_casas);
    return std::round(valor * escala) / escala;
}

void CaixaNumerica::DefinirValor(double valor)
{
    m_texto = TextoEdicao(valor);
    Mostrar();
}

void CaixaNumerica::Limpar()
{
    m_texto.clear();
    Mostrar();
}

void CaixaNumerica::AbrirCalculadora()
{
    // The popup deletes itself when it closes. Its result goes through DefinirValor and is cut to
    // the box's decimals: 10 ÷ 3 with 2 decimals is stored as "3,33".
    auto *calculadora = new CalculadoraPopup(Valor(), this);
    connect(calculadora, &CalculadoraPopup::Confirmado, this, [this](double resultado) {
        DefinirValor(resultado);
        m_editor->setFocus(Qt::PopupFocusReason);
    });
    calculadora->move(mapToGlobal(QPoint(0, height())));
    calculadora->show();
    calculadora->setFocus(Qt::PopupFocusReason);
}

QString CaixaNumerica::TextoEdicao(double valor) const
{
    QString texto = QString::number(valor, 'f', m_casas);
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto;
}

void CaixaNumerica::Mostrar()
{
    if (m_editor->hasFocus())
        m_editor->setText(m_texto);
    else
        m_editor->setText(Vazia() ? QString() : formatFloat(Valor(), m_formato));
}

bool CaixaNumerica::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        m_editor->setText(m_texto);
        // Waits until the current event is done: a click that brings the focus also places the
        // cursor, which would drop a selection made now.
        QTimer::singleShot(0, m_editor, &QLineEdit::selectAll);
        break;
    case QEvent::FocusOut:
        // Completes what was typed: with 2 decimals "12,5" becomes "12,50", and a lone "-" becomes
        // "0,00".
        if (!Vazia())
            m_texto = TextoEdicao(Valor());
        m_editor->setText(Vazia() ? QString() : formatFloat(Valor(), m_formato));
        break;
    case QEvent::KeyPress: {
        // The decimal key of a keypad gives "." on some layouts.
        auto *tecla = static_cast<QKeyEvent *>(event);
        // The comma sent instead comes back through this filter, but its text is no longer ".", so
        // it goes on to the editor. Returning true discards the original key.
        if (m_casas > 0 && tecla->text() == QLatin1String(".")) {
            QKeyEvent virgula(QEvent::KeyPress, Qt::Key_Comma, tecla->modifiers(), QStringLiteral(","));
            QCoreApplication::sendEvent(m_editor, &virgula);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
