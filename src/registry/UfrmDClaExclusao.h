#pragma once

#include "UfrmDLinhaPlano.h"

#include <memory>

namespace Ui {
class frmDClaExclusao;
}

// "Cláusulas de Exclusão": one exclusion clause of the plan, edited in memory.
class TfrmDClaExclusao : public TfrmDLinhaPlano
{
    Q_OBJECT

public:
    explicit TfrmDClaExclusao(QWidget *parent = nullptr);
    ~TfrmDClaExclusao() override;

    std::unique_ptr<Ui::frmDClaExclusao> ui;
};
