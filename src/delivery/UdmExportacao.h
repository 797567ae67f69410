#pragma once

#include "CodigosExistentes.h"
#include "RotinasDUNO.h"
#include "data/ClientDataSet.h"
#include "data/DataSetProvider.h"
#include "db/Connection.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EscolhaFases;
class TDmConexao;
class TdmControle;
class TdmEstabSaude;
class TdmLookup;
class TdmPlanoAntigo;

// The registry's modules whose rules the generation runs in batch mode.
struct RegrasGeracao
{
    TdmLookup &lookup;
    TdmPlanoAntigo &planoAntigo;
    TdmEstabSaude &estabSaude;
    TdmControle &controle;
};

// The generation of the submission file without its window: a read-only
// view of every plan with its dependent records and every establishment;
// the checks of phases 1 to 3 with the registry's rules, each plan's
// network checked against its count of links; the export through the
// engine and the phase flags. The generation window and duno-cli run the
// same code.
class TdmExportacao
{
public:
    // Opens the plans and the establishments; the submission file goes to
    // the program's folder unless DefinirPasta says otherwise.
    TdmExportacao(TDmConexao &conexao, const RegrasGeracao &regras);
    ~TdmExportacao();
    TdmExportacao(const TdmExportacao &) = delete;
    TdmExportacao &operator=(const TdmExportacao &) = delete;

    ClientDataSet cdsPlanoAntigo{QStringLiteral("cdsPlanoAntigo")};
    ClientDataSet cdsImpactoFin{QStringLiteral("cdsImpactoFin")};
    ClientDataSet cdsFaixaEtaria{QStringLiteral("cdsFaixaEtaria")};
    ClientDataSet cdsClauCobAssist{QStringLiteral("cdsClauCobAssist")};
    ClientDataSet cdsClauExcl{QStringLiteral("cdsClauExcl")};
    ClientDataSet cdsExclCob{QStringLiteral("cdsExclCob")};
    ClientDataSet cdsAtendExclCob{QStringLiteral("cdsAtendExclCob")};
    ClientDataSet cdsDiagExclCob{QStringLiteral("cdsDiagExclCob")};
    ClientDataSet cdsEspecExclCob{QStringLiteral("cdsEspecExclCob")};
    ClientDataSet cdsEstabSaude{QStringLiteral("cdsEstabSaude")};

    // The operator as the file names it: registration number padded to 6,
    // CNPJ padded to 14, company name trimmed and padded to 60.
    QString CodigoRegistro() const { return m_registro; }
    QString CNPJ() const { return m_cnpj; }
    QString RazaoSocial() const { return m_razaoSocial; }

    // The folder the submission file is written to, with its separator.
    QString Pasta() const { return m_pasta; }
    void DefinirPasta(const QString &pasta);
    // "PA" + phase + "_" + registration + ddmmyyyy + hhnnss + ".DUX" in the folder.
    QString NomeArquivo(int fase, const QDateTime &momento) const;
    // Phase, version tag, registration, CNPJ, company name, date, program version.
    QString HeaderArquivo(int fase, const QDate &hoje) const;

    // The plan progress: told the position of the plan just checked.
    std::function<void(int posicao, int total)> ProgressoPlanos;
    // The check progress line: shown with its position while a stage runs,
    // hidden (visivel false) after it. Its text, TextoProgressoCritica of the
    // stage and activity, is made by whoever shows it: the checks tell every
    // plan, and a terminal shows a few.
    std::function<void(bool visivel, const QString &etapa, const QString &atividade, int posicao, int total)>
        ProgressoCritica;

    // Checks every plan for the chosen phases, and the network when phase 3
    // is chosen, fixing empty registration numbers on the way. Every finding
    // goes into erros; false when the run failed (a finding or an error).
    bool Criticar(const EscolhaFases &fases, ListaErros &erros);
    // The message of the unexpected error that failed the last run, if any.
    QString FalhaInesperada() const { return m_falhaInesperada; }
    // Writes the submission file for the highest phase chosen; the engine's
    // errors propagate, and then no file has that name by this run's doing.
    void Exportar(const EscolhaFases &fases, const QString &nomeArquivo, const QDate &hoje);
    // Records which phases went into the file, all three flags or none;
    // false when they could not be written, with the reason in falha.
    bool RegistrarFases(const EscolhaFases &fases, QString *falha = nullptr);
    // What the user is told when the flags of the file could not be written.
    static QString TextoFalhaRegistro(const QString &arquivo, const QString &falha);

    static QString TextoProgressoPlanos(int posicao, int total);
    static QString TextoProgressoCritica(const QString &etapa, const QString &atividade, int posicao, int total);

private:
    DataSetProvider &Provider(const QString &sql);
    void Configurar();
    void CriticarTudo(const EscolhaFases &fases, ListaErros &erros);
    void CorrigirRegistro();
    void CriticarFase1(ListaErros &erros);
    void CriticarFase2(ListaErros &erros);
    void CriticarPartesExclusao(const QString &codigo, ListaErros &lista);
    void CriticarFase3(ListaErros &erros);
    void CriticarEstabelecimentos(ListaErros &erros);
    void CriticarVinculos(ListaErros &erros);
    void AbrirListasReferencia();
    void FecharListasReferencia();
    void Critica(const QString &etapa, const QString &atividade, int posicao, int total);
    void OcultarCritica();

    TDmConexao &m_conexao;
    RegrasGeracao m_regras;
    std::vector<std::unique_ptr<DataSetProvider>> m_providers;
    QString m_registro;
    QString m_cnpj;
    QString m_razaoSocial;
    QString m_pasta;
    QString m_falhaInesperada;
    // The checks read inside one transaction, so that the engine takes its
    // lock on the file once rather than once per statement; a registration
    // fix ends it, is written on its own and a new one begins.
    std::optional<TransactionGuard> m_leitura;
    int m_exclusoesCriticadas = 0;
    // The codes of the code tables, read once per run of the checks.
    CodigosExistentes m_codigos;
};
