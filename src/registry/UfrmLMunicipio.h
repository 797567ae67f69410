#pragma once

#include "ModLista.h"
#include "db/SqlQuery.h"

#include <QPointer>

// "Consulta de Municípios": the IBGE municipalities, browsed only.
class TfrmLMunicipio : public TfrmModLista
{
    Q_OBJECT

public:
    explicit TfrmLMunicipio(QWidget *parent = nullptr);

    SqlQuery ADOQuery;
};

// The municipality list the main window opened last; empty once it closed.
extern QPointer<TfrmLMunicipio> frmLMunicipio;
