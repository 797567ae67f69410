#pragma once

#include <QFrame>
#include <QHash>

class QLineEdit;
class QToolButton;

// The small calculator a number box opens under itself: the four
// operations, worked left to right as they are keyed in. "OK" (or Enter)
// gives the result to the box; Escape or a click outside closes it without
// a result.
class CalculadoraPopup : public QFrame
{
    Q_OBJECT

public:
    explicit CalculadoraPopup(double inicial, QWidget *parent = nullptr);

    QString Visor() const;
    // The button with this face ("7", ",", "+", "=", "C", "OK", …).
    QToolButton *Botao(const QString &face) const { return m_botoes.value(face); }

signals:
    void Confirmado(double resultado);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Pressionar(const QString &face);
    void Digitar(QChar c);
    void Operar(QChar operacao);
    // Applies the pending operation to the accumulated value and the entry.
    bool Concluir();
    void Exibir(double valor);
    double Entrada() const;

    QLineEdit *m_visor;
    QHash<QString, QToolButton *> m_botoes;
    double m_acumulado = 0;
    QChar m_operacao;
    bool m_novaEntrada = true;
    bool m_erro = false;
};
