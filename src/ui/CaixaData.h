#pragma once

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A date box that may be left empty: a dd/mm/yyyy masked edit with a button
// that opens a calendar to pick the date from. The date is typed as digits,
// with or without its separators.
class CaixaData : public QWidget
{
    Q_OBJECT

public:
    explicit CaixaData(QWidget *parent = nullptr);

    // The title shown at the top of the calendar.
    void DefinirTituloCalendario(const QString &titulo);
    QString TituloCalendario() const { return m_titulo; }

    // Nothing typed: every position of the mask is blank.
    bool Vazia() const;
    // The typed date; invalid when empty, incomplete or not a calendar date.
    QDate Data() const;
    void DefinirData(const QDate &data);
    void Limpar();

    QLineEdit *Editor() const { return m_editor; }
    QToolButton *BotaoCalendario() const { return m_botao; }
    // Opens the calendar under the box, on the typed date or on today.
    void AbrirCalendario();

    QSize sizeHint() const override;

signals:
    // The user left the box for another control of the window.
    void Saiu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DigitarSeparador();

    QLineEdit *m_editor;
    QToolButton *m_botao;
    QString m_titulo;
};
