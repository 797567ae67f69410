#pragma once

#include "ArquivoDux.h"

// One sample plan as the import files of the three phases bring it: plan P1
// "Plano Um" with every phase-1 record, its phase-2 records, and one
// hospital of its network. Each adds its lines to a file of its phase that
// already names the operator.

// A readjustment text of two file lines, joined back without a blank lost.
extern const QString TextoReajusteExemplo;

QString CnpjHospitalExemplo();

ArquivoDux PlanoExemploFase1(ArquivoDux dux);
ArquivoDux PlanoExemploFase2(ArquivoDux dux);
ArquivoDux PlanoExemploFase3(ArquivoDux dux, const QString &razaoSocial = QStringLiteral("Hospital Central"));
