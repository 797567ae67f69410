/*
 * Works as a calculator whose display text is itself the current operand. Buttons and keys both
 * end in Pressionar, which sends digits to Digitar, operators to Operar and "=" or "OK" to
 * Concluir. m_acumulado and m_operacao hold the left side of a pending operation, and
 * m_novaEntrada says that the next digit starts a number instead of extending the display. While
 * m_erro is set, operators, "=", "OK" and "←" do nothing; "C", a digit or a comma clears it.
 */
#include "CalculadoraPopup.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>

namespace {

const QChar Virgula = QLatin1Char(',');
// These signs are not the ASCII "*", "/" and "-", so keyPressEvent translates the typed ones. They
// must be defined before Teclado, which copies them as it is initialised.
const QString Multiplicar = QStringLiteral("×");
const QString Dividir = QStringLiteral("÷");
const QString Subtrair = QStringLiteral("−");

// Faces of the keypad, row by row; an empty face leaves its place empty.
const QStringList Teclado[] = {
    {QStringLiteral("C"), QStringLiteral("←"), Dividir, Multiplicar},
    {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), Subtrair},
    {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("+")},
    {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("=")},
    {QStringLiteral("0"), QStringLiteral(","), QString(), QStringLiteral("OK")},
};

QString TextoNumero(double valor)
{
    // Fifteen significant digits hide binary residue, so 0.1 + 0.2 reads "0,3". From 1e15 on the
    // text takes an exponent, which Entrada can read back.
    QString texto = QString::number(valor, 'g', 15);
    texto.replace(QLatin1Char('.'), Virgula);
    return texto;
}

} // namespace

CalculadoraPopup::CalculadoraPopup(double inicial, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_visor(new QLineEdit(this))
{
    setObjectName(QStringLiteral("popupCalculadora"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    auto *grade = new QGridLayout(this);
    grade->setContentsMargins(4, 4, 4, 4);
    grade->setSpacing(2);
    m_visor->setReadOnly(true);
    m_visor->setFocusPolicy(Qt::NoFocus);
    m_visor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grade->addWidget(m_visor, 0, 0, 1, 4);
    for (int linha = 0; linha < int(std::size(Teclado)); ++linha) {
        for (int coluna = 0; coluna < Teclado[linha].size(); ++coluna) {
            const QString face = Teclado[linha].at(coluna);
            if (face.isEmpty())
                continue;
            auto *botao = new QToolButton(this);
            botao->setText(face);
            // With no focus on the buttons or the display, typed keys keep reaching the popup's
            // own keyPressEvent.
            botao->setFocusPolicy(Qt::NoFocus);
            botao->setFixedSize(32, 26);
            connect(botao, &QToolButton::clicked, this, [this, face] { Pressionar(face); });
            grade->addWidget(botao, linha + 1, coluna);
            m_botoes.insert(face, botao);
        }
    }
    // Counts as a finished number: the first digit replaces it, while an operator takes it as the
    // left side.
    Exibir(inicial);
}

QString CalculadoraPopup::Visor() const
{
    return m_visor->text();
}

void CalculadoraPopup::keyPressEvent(QKeyEvent *event)
{
    const QString texto = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Pressionar(QStringLiteral("OK"));
    else if (event->key() == Qt::Key_Escape)
        close();
    else if (event->key() == Qt::Key_Backspace)
        Pressionar(QStringLiteral("←"));
    else if (texto == QLatin1String("*"))
        Pressionar(Multiplicar);
    else if (texto == QLatin1String("/"))
        Pressionar(Dividir);
    else if (texto == QLatin1String("-"))
        Pressionar(Subtrair);
    else if (texto == QLatin1String("."))
        Pressionar(QStringLiteral(","));
    else if (m_botoes.contains(texto.toUpper()))
        Pressionar(texto.toUpper());
    else
        QFrame::keyPressEvent(event);
}

void CalculadoraPopup::Pressionar(const QString &face)
{
    if (face == QLatin1String("C")) {
        m_acumulado = 0;
        m_operacao = QChar();
        m_erro = false;
        Exibir(0);
    } else if (face == QLatin1String("OK")) {
        // The result is read back from the display, so the box gets the 15 digits shown. After an
        // error the popup stays open.
        if (Concluir()) {
            emit Confirmado(Entrada());
            close();
        }
    } else if (face == QLatin1String("=")) {
        Concluir();
    } else if (face == QLatin1String("←")) {
        // Only a number being typed can be shortened, not a result or the initial value. Removing
        // its last digit leaves "0".
        if (!m_novaEntrada && !m_erro) {
            QString texto = m_visor->text();
            texto.chop(1);
            m_visor->setText(texto.isEmpty() || texto == QLatin1String("-") ? QStringLiteral("0") : texto);
        }
    } else if (face.size() == 1 && (face.at(0).isDigit() || face.at(0) == Virgula)) {
        Digitar(face.at(0));
    } else {
        Operar(face.at(0));
    }
}

void CalculadoraPopup::Digitar(QChar c)
{
    if (m_erro)
        Pressionar(QStringLiteral("C"));
    // Starting from "0" lets a comma pressed first give "0,", while a digit pressed first replaces
    // the zero.
    QString texto = m_novaEntrada ? QStringLiteral("0") : m_visor->text();
    m_novaEntrada = false;
    if (c == Virgula) {
        if (!texto.contains(Virgula))
            texto += Virgula;
    } else if (texto == QLatin1String("0")) {
        texto = c;
    } else if (texto.count(QRegularExpression(QStringLiteral("\\d"))) < 15) {
        texto += c;
    }
    m_visor->setText(texto);
}

void CalculadoraPopup::Operar(QChar operacao)
{
    // Finishes the pending operation first: in 2 + 3 × 4 the "×" shows 5, and the final result is
    // 20. An operator pressed right after another skips this and only replaces it.
    if (!m_novaEntrada && !Concluir())
        return;
    if (m_erro)
        return;
    m_acumulado = Entrada();
    m_operacao = operacao;
    m_novaEntrada = true;
}

bool CalculadoraPopup::Concluir()
{
    if (m_erro)
        return false;
    if (m_operacao.isNull()) {
        // Rewrites the entry in its shortest form, "0,50" as "0,5", and marks it as finished.
        Exibir(Entrada());
        return true;
    }
    const double entrada = Entrada();
    double resultado = 0;
    if (m_operacao == QLatin1Char('+'))
        resultado = m_acumulado + entrada;
    else if (m_operacao == Subtrair.at(0))
        resultado = m_acumulado - entrada;
    else if (m_operacao == Multiplicar.at(0))
        resultado = m_acumulado * entrada;
    else
        resultado = m_acumulado / entrada;
    // Cleared even on failure, so a second "=" does not apply the operation again.
    m_operacao = QChar();
    // Catches a division by zero and a result too large for a double.
    if (!std::isfinite(resultado)) {
        m_erro = true;
        m_visor->setText(QStringLiteral("Erro"));
        return false;
    }
    Exibir(resultado);
    return true;
}

void CalculadoraPopup::Exibir(double valor)
{
    m_visor->setText(TextoNumero(valor));
    m_novaEntrada = true;
}

double CalculadoraPopup::Entrada() const
{
    // Callers check m_erro first, since "Erro" is not a number.
    QString texto = m_visor->text();
    texto.replace(Virgula, QLatin1Char('.'));
    return QLocale::c().toDouble(texto);
}
