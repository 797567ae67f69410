#pragma once

#include <QString>
#include <QVariant>

class ClientDataSet;
class TdmPlanoAntigo;

// What the plan report prints: the boxes of its dialog, all ticked at first.
struct OpcoesRelatorioPlano
{
    bool ckFase1 = true;
    bool ckFase1A = true; // general data
    bool ckFase1B = true; // financial clauses
    bool ckFase1C = true; // age-band table
    bool ckFase2 = true;
    bool ckFase2A = true; // assistance clauses
    bool ckFase2B = true; // exclusion clauses
    bool ckFase2C = true; // coverage exclusions
    bool ckFase3 = true;  // network

    // No phase ticked: a plain list of codes and names.
    bool ModoLista() const { return !ckFase1 && !ckFase2 && !ckFase3; }
    // Only the network: plans without one have nothing to print.
    bool SomenteFase3() const { return ckFase3 && !ckFase1 && !ckFase2; }
};

// The kinds of line the plan report prints; TqrpPlanoAntigo lays each out.
enum class TipoLinha {
    Plano,            // list mode: code and name
    Fase,             // a phase's title
    Titulo,           // a section's heading
    Subtitulo,        // a heading inside a section
    Campo,            // a label and its value
    Comercializacao,  // the commercialisation period: start and end
    Texto,            // a clause's or a description's text, wrapped
    ColunasFaixa,     // the titles of the age-band table's columns
    Faixa,            // an age band: first age, last age, percentage
    ColunasRede,      // the titles of the network's columns
    Estabelecimento,  // a network establishment: CNPJ, company name
    Total,            // the network's count
};

// The fields of the lines' dataset. Every line carries its plan's code and
// name (the page header shows the plan being printed); Inicio marks a
// plan's first line.
namespace LinhaPlano {
inline const QString Codigo = QStringLiteral("Codigo");
inline const QString Nome = QStringLiteral("Nome");
inline const QString Inicio = QStringLiteral("Inicio");
inline const QString Tipo = QStringLiteral("Tipo");
inline const QString Texto1 = QStringLiteral("Texto1");
inline const QString Texto2 = QStringLiteral("Texto2");
inline const QString Texto3 = QStringLiteral("Texto3");
}

// Makes `linhas` the lines of every plan open in the data module, in its
// order, with the sections the options ask for and the print-time rules
// applied. The plans' current row is kept.
void MontarLinhasPlanoAntigo(TdmPlanoAntigo &dm, const OpcoesRelatorioPlano &opcoes, ClientDataSet &linhas);

// Print-time conversions.
// The network answer from lg_plano_reembolso ("S" marks a plan without a network).
QString RespostaRede(const QString &lgPlanoReembolso);
// A commercialisation date stored as yyyymm, as mm/yyyy.
QString MesAnoComercializacao(const QString &anoMes);
// The moderating factors whose flag is "S".
QString FatorModerador(const QVariant &coparticipacao, const QVariant &franquia);
