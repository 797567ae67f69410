#pragma once

#include "UfrmDLinhaPlano.h"

#include <memory>

class QLineEdit;
namespace Ui {
class frmDFaixaEtaria;
}

// "Faixa Etária": one age band of the plan, edited in memory. A new band
// starts right after the last one; the band starting at age 0 carries no
// percentage and keeps its first age. Zeros show as empty boxes.
class TfrmDFaixaEtaria : public TfrmDLinhaPlano
{
    Q_OBJECT

public:
    explicit TfrmDFaixaEtaria(QWidget *parent = nullptr);
    ~TfrmDFaixaEtaria() override;

    std::unique_ptr<Ui::frmDFaixaEtaria> ui;

protected:
    void LinhaPreparada() override;
    // A new band: its first age is proposed, its last one is to be typed.
    QWidget *ControleInicial() const override;

private:
    void AplicarIdadeInicial();
    void EsconderZero(QLineEdit *edit, const char *campo);
    bool m_aplicando = false;
};
