#pragma once

#include "CodigosExistentes.h"
#include "RotinasDUNO.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class CargaImportacao;
class ClientDataSet;
class TdmEstabSaude;
class TdmImportacao;
class TdmLookup;
class TdmMunicipio;
class TdmPlanoAntigo;

// The registry's data modules whose rules the critique runs in batch mode:
// the same rules the plan and establishment windows run.
struct RegrasRegistro
{
    TdmLookup &lookup;
    TdmPlanoAntigo &planoAntigo;
    TdmEstabSaude &estabSaude;
    TdmMunicipio &municipio;
};

// The critique of a phase's staged records: loads them, runs the registry's
// rules and the import's own checks on each, marks each record accepted
// ("S") or rejected ("N") in DadosOK and reports every finding as a line of
// the attempt's error list. Lines about plans that phase 1 has not brought
// in go to the deferred messages, shown at the end of the attempt. A
// finding never stops the critique; a conversion error of the loading does.
class CriticaImportacao
{
public:
    CriticaImportacao(TdmImportacao &dm, CargaImportacao &carga, const RegrasRegistro &regras, ListaErros &erros,
                      ListaErros &mensagensAdiadas);

    // The critique's display, free of any user interface: shown or hidden
    // with the first and last position of its bar, and told after each
    // record the number of records and the text to put before the count.
    std::function<void(bool visivel, int primeiro, int ultimo)> PrepararProgresso;
    std::function<void(int total, const QString &prefixo)> MostrarProgresso;

    void CriticarFase1();
    void CriticarFase2();
    void CriticarFase3();

    // The code-table checks of the current staged phase-1 plan.
    void CriticarDadosPlano(ClientDataSet &plano, ListaErros &listaPlano);
    // The import's own checks of the current staged establishment, which is
    // marked from them; the lines also join listaPlano.
    void CriticarEstabelecimentoImportado(ClientDataSet &estabelecimento, ListaErros &listaPlano);
    // The checks of the staged link of that index, which is marked from
    // them; the lines of the plan's network rule join listaPlano, the CNPJ
    // findings go straight to the error list.
    void CriticarVinculo(int vinculo, ListaErros &listaPlano);

    // Marks the current record rejected when the list has lines, accepted
    // when it is empty.
    static void MarcarDadosOK(ClientDataSet &registro, const ListaErros &lista);
    // Marks rejected every row of the table that passes the filter.
    static void MarcarRejeitados(ClientDataSet &tabela, const QString &filtro);

    static inline const QString PrefixoPlanos = QStringLiteral("Verificando ");
    static inline const QString PrefixoEstabelecimentos = QStringLiteral("Verificando Estabelecimentos de Saúde ");
    static inline const QString PrefixoVinculos = QStringLiteral("Verificando Vinculações ");

private:
    void CriticarPlanoFase1(ClientDataSet &plano, int total);
    struct RestricoesFase2;
    bool CriticarPlanoFase2(ClientDataSet &plano, RestricoesFase2 &restricoes);
    void CriticarExclusoes(const QString &codigo, const QString &chave, ListaErros &listaPlano,
                           RestricoesFase2 &restricoes);
    void CriticarPartesExclusao(const QString &codigo, const QString &chave, ListaErros &listaPlano,
                                RestricoesFase2 &restricoes);
    // Adds the line to the error list unless it is the last line offered.
    void ExibirSemRepetir(const QString &linha);
    void Progresso(int total, const QString &prefixo);
    void OcultarProgresso();

    // The stored plan the last checked link named, found or not: a plan's
    // links come together in the file, and the stored plans do not change
    // while the links are checked. Forgotten when those checks end.
    struct PlanoDoVinculo
    {
        QString codigo;
        bool gravado = false;
        QString redeFlag;
    };
    std::optional<PlanoDoVinculo> m_planoDoVinculo;
    // What the checks found of each CNPJ the links named so far: a valid
    // number, and one of a staged establishment. Forgotten likewise.
    struct CnpjDoVinculo
    {
        bool valido = false;
        bool estabelecimento = false;
    };
    QHash<QString, CnpjDoVinculo> m_cnpjsDosVinculos;
    void EsquecerVinculos();

    TdmImportacao &m_dm;
    CargaImportacao &m_carga;
    RegrasRegistro m_regras;
    ListaErros &m_erros;
    ListaErros &m_adiadas;
    CodigosExistentes m_codigos;
};

// The last line the critique offered to the error list in phases 2 and 3:
// one text for the whole run of the program, empty at start.
QString UltimaLinhaExibida();
void DefinirUltimaLinhaExibida(const QString &linha);
