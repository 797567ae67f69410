#pragma once

#include "LinhasPlanoAntigo.h"
#include "data/ClientDataSet.h"
#include "report/Report.h"

#include <QDateTime>

class TdmPlanoAntigo;

// The order of the plans when all of them are reported.
enum class OrdemPlanos { Codigo, Nome };

// Opens every plan for the report, sorted as asked; with only the network
// ticked, only the plans that have one. When none results, tells the user
// "Não existe planos a serem impressos!" and gives false.
bool AbrirPlanosRelatorio(TdmPlanoAntigo &dm, const OpcoesRelatorioPlano &opcoes, OrdemPlanos ordem);
// Loads the one plan with this identifier into the plan record.
void AbrirPlanoRelatorio(TdmPlanoAntigo &dm, int idPlano);

// The plan report over the plans open in the plan data module: everything
// registered about each plan, by phase, each plan on pages of its own under
// a header naming it; or, with no phase ticked, a list of codes and names.
// Built anew for each printing, from the options of that moment.
class TqrpPlanoAntigo : public Report
{
public:
    static const QString Titulo; // "Relatório de Planos Antigos"

    TqrpPlanoAntigo(TdmPlanoAntigo &dm, const OpcoesRelatorioPlano &opcoes,
                    const QDateTime &emissao = QDateTime::currentDateTime());

    // One row per printed line (LinhaPlano's fields).
    ClientDataSet cdsLinhas{QStringLiteral("cdsLinhas")};

private:
    void MontarCabecalho(const QDateTime &emissao);
    bool AntesDeImprimirLinha(ReportBand &band);

    bool m_modoLista;
};
