#pragma once

#include "UfrmDLinhaPlano.h"

#include <memory>

namespace Ui {
class frmDClaCobAssist;
}

// "Cláusulas de Cobertura Assistencial": one assistance-coverage clause of the plan, edited in memory.
class TfrmDClaCobAssist : public TfrmDLinhaPlano
{
    Q_OBJECT

public:
    explicit TfrmDClaCobAssist(QWidget *parent = nullptr);
    ~TfrmDClaCobAssist() override;

    std::unique_ptr<Ui::frmDClaCobAssist> ui;
};
