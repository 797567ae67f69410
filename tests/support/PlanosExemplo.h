#pragma once

#include <QStringList>

// Three plans for the delivered database, as statements to run in order:
// P001 "Zeta Completo" with every section of every phase filled (two
// financial-impact clauses, three age bands stored out of order, a
// coverage and an exclusion clause, an exclusion of the item "Outras" with
// a care type, a speciality and a diagnosis, an exclusion of another item,
// two network establishments); P002 "Alfa Simples" with no child rows;
// P003 "Meio Assistencial" with only a coverage clause.
QStringList SqlPlanosExemplo();
