#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// The splash window shown while the program starts. It closes itself once
// its progress bar reads 100.
class TFrmSplach : public QWidget
{
    Q_OBJECT

public:
    static constexpr int IntervaloVerificacaoMs = 3000;

    explicit TFrmSplach(QWidget *parent = nullptr);

    QLabel *RxLblSistemaVersao = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;

private:
    void VerificarProgresso();
};
