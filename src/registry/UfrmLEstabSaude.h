#pragma once

#include "ModLista.h"
#include "db/SqlQuery.h"

#include <QPointer>

// "Estabelecimentos de Saúde": the operator's health establishments with
// their municipality, opened in the establishment window.
class TfrmLEstabSaude : public TfrmModLista
{
    Q_OBJECT

public:
    explicit TfrmLEstabSaude(QWidget *parent = nullptr);
    ~TfrmLEstabSaude() override;

    SqlQuery ADOQuery;

protected:
    void AbrirDetalhe(int modo) override;

private:
    void DeclararCampos();
};

// The establishment list the main window opened last; empty once it closed.
extern QPointer<TfrmLEstabSaude> frmLEstabSaude;
