#pragma once

#include "ModDetalhe.h"

#include <memory>

class FieldBinder;

namespace Ui {
class frmDEstabSaude;
}

// "Estabelecimento de Saúde": one establishment created, viewed, changed or
// deleted. The state chosen narrows the municipalities offered; an own
// establishment has neither contracting type nor contract date.
class TfrmDEstabSaude : public TfrmModDetalhe
{
    Q_OBJECT

public:
    explicit TfrmDEstabSaude(QWidget *parent = nullptr);
    ~TfrmDEstabSaude() override;

    void CarregarRegistro() override;

    std::unique_ptr<Ui::frmDEstabSaude> ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PreencherUFs();
    void SelecionarPrimeiraUF();
    void EscolherUF();
    void ConferirCNPJ();
    void AplicarTipoVinculo();
    void DesabilitarConsulta();

    FieldBinder *m_tipoContratacao = nullptr;
    FieldBinder *m_dataContrato = nullptr;
    bool m_preparada = false;
    QString m_cnpjCarregado;
};
