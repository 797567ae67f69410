#pragma once

#include "interaction/Presenter.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;

// The program's own message dialog: Portuguese captions, a title and icon
// per kind, a print-screen button and its own sizing rules.
class TfrmMyMessageDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int LarguraBotao = 75;
    static constexpr int AlturaBotao = 27;
    static constexpr int PassoBotao = 85;
    static constexpr int AlturaBarra = 35;
    static constexpr int AlturaBase = 200;
    static constexpr int AlturaMaxima = 500;
    static constexpr int AlturaLinha = 17;
    static constexpr int LinhasSemCrescer = 8;

    TfrmMyMessageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons, const QString &title,
                     const QImage &picture, QWidget *parent = nullptr);

    ModalResult resultado() const { return m_resultado; }

    static int LarguraGrupo(int quantidadeBotoes);
    static int LarguraJanela(int larguraGrupo);

    QTextEdit *memMensagem = nullptr;
    QLabel *imgIcone = nullptr;
    QWidget *pnlBottom = nullptr;
    QToolButton *spbImprimeTela = nullptr;
    QList<QPushButton *> botoes;

protected:
    // Escape answers Cancel when offered, or the only button there is.
    void reject() override;

private:
    void CriarBotoes(MsgDlgButtons buttons);
    void ImprimirTela();

    ModalResult m_resultado = ModalResult::None;
    ModalResult m_resultadoEscape = ModalResult::None;
};
