#pragma once

#include "ModLista.h"
#include "db/SqlQuery.h"

#include <QPointer>

// "Planos Antigos": the operator's plans with their segmentation, coverage
// area and contracting, opened in the plan window. Its report prints every
// datum of the selected plan.
class TfrmLPlanoAntigo : public TfrmModLista
{
    Q_OBJECT

public:
    explicit TfrmLPlanoAntigo(QWidget *parent = nullptr);

    SqlQuery ADOQuery;

protected:
    void AbrirDetalhe(int modo) override;

private:
    void DeclararCampos();
};

// The plan list the main window opened last; empty once it closed.
extern QPointer<TfrmLPlanoAntigo> frmLPlanoAntigo;
