#pragma once

#include "UfrmDLinhaPlano.h"

#include <QVariant>
#include <memory>

class MemoBinder;
namespace Ui {
class frmDClaImpFinanc;
}

// "Cláusulas de impacto financeiro": one clause with financial impact of
// the plan, its transcription and its type, edited in memory. The type
// "Sem Cláusula" empties the transcription and locks it.
class TfrmDClaImpFinanc : public TfrmDLinhaPlano
{
    Q_OBJECT

public:
    explicit TfrmDClaImpFinanc(QWidget *parent = nullptr);
    ~TfrmDClaImpFinanc() override;

    std::unique_ptr<Ui::frmDClaImpFinanc> ui;

protected:
    void LinhaPreparada() override;

private:
    void EscolherTipo();

    MemoBinder *m_clausula = nullptr;
    QVariant m_tipoSalvo;
};
