#pragma once

#include <QWidget>

class QLineEdit;
class QRegularExpressionValidator;
class QToolButton;

// A number box as the program shows numbers, whatever the desktop's locale:
// "," before the decimals, the display format while the box does not have
// the focus, an optional button that opens a small calculator. The box may
// be left empty.
class CaixaNumerica : public QWidget
{
    Q_OBJECT

public:
    explicit CaixaNumerica(QWidget *parent = nullptr);

    // Digits after the comma; with none, a typed comma is ignored.
    void DefinirCasasDecimais(int casas);
    int CasasDecimais() const { return m_casas; }
    // FormatFloat-style: "0", "###,###,##0.00".
    void DefinirFormatoExibicao(const QString &formato);
    void DefinirBotaoCalculadora(bool visivel);

    bool Vazia() const { return m_texto.isEmpty(); }
    // The number typed, rounded to the decimals; 0 when empty.
    double Valor() const;
    void DefinirValor(double valor);
    void Limpar();

    QLineEdit *Editor() const { return m_editor; }
    QToolButton *BotaoCalculadora() const { return m_botao; }
    // Opens the calculator under the box, starting from the box's value.
    void AbrirCalculadora();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text typed, in the form the box is edited in.
    QString TextoEdicao(double valor) const;
    void Mostrar();

    QLineEdit *m_editor;
    QToolButton *m_botao;
    QRegularExpressionValidator *m_validador;
    int m_casas = 0;
    QString m_formato;
    QString m_texto;
};
