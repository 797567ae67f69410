#pragma once

#include <QString>

// Writes large, valid import files for the import benchmark, line by line
// (nothing is kept in memory): fixed columns, ASCII, CR LF.
namespace bench {

struct OperadoraDux
{
    QString registro;
    QString cnpj;
};

// Phase 1: per plan a PA12, a two-line PA13, two PA14 clauses (two lines and
// one), a PA15, a PA16 and two PA17 age bands: ten lines a plan. Plan n has
// the code CodigoPlano(n). Gives the number of lines written.
long GerarFase1(const QString &caminho, const OperadoraDux &operadora, int planos);
// Phase 2: for each plan of GerarFase1 its PA22 reference, a two-line PA23
// and a PA24 clause, and one coverage exclusion (sequence number n) with its
// PA26 text and one care type, speciality and diagnosis: nine lines a plan.
long GerarFase2(const QString &caminho, const OperadoraDux &operadora, int planos);
// Phase 3: the establishments (CNPJ CnpjEstabelecimento(n)), then
// vinculosPorPlano distinct links for each of the plans of GerarFase1.
long GerarFase3(const QString &caminho, const OperadoraDux &operadora, int estabelecimentos, int planos,
                int vinculosPorPlano);

QString CodigoPlano(int n);
QString CnpjEstabelecimento(int n);
// The establishment the k-th link of plan p goes to (1-based), all distinct for a plan.
int EstabelecimentoDoVinculo(int plano, int k, int estabelecimentos);

}
