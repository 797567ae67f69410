// The critique of the staged establishments and network links of phase 3.
#include "CriticaImportacao.h"

#include "CargaImportacao.h"
#include "CriticaTabelas.h"
#include "UDmMunicipio.h"
#include "UdmEstabSaude.h"
#include "UdmImportacao.h"
#include "UdmPlanoAntigo.h"
#include "ValidaCPFeCGC.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/FieldFormat.h"
#include "interaction/Presenter.h"

#include <QDate>

namespace {

// Links between two turns of the user interface's pending events.
constexpr int VinculosPorEventos = 500;

// A staged date, DD/MM/AAAA; invalid when it is not a calendar day.
QDate DataImportada(const QString &texto)
{
    // A day such as 31/02/2024 gives an invalid date, and so does a blank text, so a caller for
    // which the date is optional has to test for blank first.
    return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
}

// Closes the list of stored plans however the critique of the links ends.
class PlanosAbertos
{
public:
    explicit PlanosAbertos(ClientDataSet &planos) : m_planos(planos) { m_planos.open(); }
    // Runs as soon as the try block of CriticarFase3 is left, so after an exception the list is
    // already closed when the catch clause starts.
    ~PlanosAbertos() { m_planos.close(); }
    PlanosAbertos(const PlanosAbertos &) = delete;
    PlanosAbertos &operator=(const PlanosAbertos &) = delete;

private:
    ClientDataSet &m_planos;
};

} // namespace

// The establishments are walked to the end before the links begin: CriticarVinculo looks each new
// CNPJ up with a locate on the staged establishments, which moves that table's cursor and would
// upset a walk still under way.
void CriticaImportacao::CriticarFase3()
{
    m_carga.CarregarDados(3);
    ClientDataSet &estabelecimentos = m_dm.cdsCriticaEstabSaude;
    const VinculosImportacao &vinculos = m_dm.cdsCriticaRedeHospitalar;
    try {
        const int totalEstabelecimentos = estabelecimentos.recordCount();
        if (PrepararProgresso)
            PrepararProgresso(true, 0, totalEstabelecimentos);
        for (estabelecimentos.first(); !estabelecimentos.eof(); estabelecimentos.next()) {
            presenter().processEvents();
            ListaErros listaPlano;
            m_regras.estabSaude.CriticarEstabelecimento(estabelecimentos, &listaPlano);
            CriticarEstabelecimentoImportado(estabelecimentos, listaPlano);
            // CriticarEstabelecimentoImportado has already marked the row by its own findings
            // alone. This second mark also counts those of the registration rules, so a row that
            // fails only there still ends as N.
            MarcarDadosOK(estabelecimentos, listaPlano);
            for (const QString &linha : listaPlano)
                ExibirSemRepetir(linha);
            Progresso(totalEstabelecimentos, PrefixoEstabelecimentos);
        }

        PlanosAbertos planos(m_dm.cdsPlanoImportacao);
        const int totalVinculos = vinculos.size();
        if (PrepararProgresso)
            PrepararProgresso(true, 0, totalVinculos);
        int desdeEventos = 0;
        for (int vinculo = 0; vinculo < totalVinculos; ++vinculo) {
            // With 1200 links the events run twice, just before the 500th and the 1000th link are
            // checked.
            if (++desdeEventos == VinculosPorEventos) {
                presenter().processEvents();
                desdeEventos = 0;
            }
            ListaErros listaPlano;
            CriticarVinculo(vinculo, listaPlano);
            for (const QString &linha : listaPlano)
                ExibirSemRepetir(linha);
            Progresso(totalVinculos, PrefixoVinculos);
        }
    } catch (...) {
        EsquecerVinculos();
        OcultarProgresso();
        throw;
    }
    EsquecerVinculos();
    OcultarProgresso();
}

void CriticaImportacao::EsquecerVinculos()
{
    // Both caches answer from the stored plans and staged establishments of one run. Kept longer,
    // they would answer for the next file with the rows of this one.
    m_planoDoVinculo.reset();
    m_cnpjsDosVinculos.clear();
}

void CriticaImportacao::CriticarEstabelecimentoImportado(ClientDataSet &estabelecimento, ListaErros &listaPlano)
{
    const auto texto = [&](const char *campo) { return estabelecimento.fieldByName(QLatin1String(campo)).asString(); };
    const QString prefixo = QStringLiteral("linha: ") + texto("Linha") + QStringLiteral("  ");
    const QString cnpj = texto("cd_cnpj_estab_saude");
    const int tipo = estabelecimento.fieldByName(QStringLiteral("cd_tipo_estab_saude")).asInteger();
    ListaErros listaRegistro;
    const auto relatar = [&](const QString &valor, const char *mensagem) {
        listaRegistro.append(prefixo + valor + QString::fromUtf8(mensagem));
    };

    if (!m_regras.municipio.ExisteMunicipio(estabelecimento.fieldByName(QStringLiteral("codigomunicipio")).asInteger()))
        relatar(cnpj, ": Municípo inválido");
    const QString novo = texto("lg_novo");
    if (novo != QLatin1String("S") && novo != QLatin1String("N"))
        relatar(cnpj, ": Indicador de hospital inserido pelo usuário não informado");
    if (tipo != TdmEstabSaude::VinculoProprio && tipo != TdmEstabSaude::VinculoContratualizado)
        relatar(cnpj, ": Tipo do vínculo inválido");
    const QString vinculo = texto("dt_vinculo_oper");
    // The date is optional: a blank one passes. The message shows the rejected text, where the
    // checks above show the CNPJ.
    if (!vinculo.trimmed().isEmpty() && !DataImportada(vinculo).isValid())
        relatar(vinculo, ": Data de início do serviço inválida");
    // The contract form and date are looked at for this link type only; whatever an establishment
    // of the other type carries in them is ignored.
    if (tipo == TdmEstabSaude::VinculoContratualizado) {
        const QString forma = texto("cd_tipo_contrato_estab_saude");
        if (forma != QLatin1String("I") && forma != QLatin1String("D"))
            relatar(forma, ": Tipo de contratualização inválido");
        const QString contrato = texto("dt_contrato_oper");
        if (!contrato.trimmed().isEmpty()) {
            const QDate data = DataImportada(contrato);
            if (!data.isValid())
                relatar(contrato, ": Data de início da Contratação inválida");
            else if (dateTimeValue(data) > currentDateTimeValue())
                relatar(contrato, ": Data de início da Contratação não pode ser superior à data atual");
        }
    }
    MarcarDadosOK(estabelecimento, listaRegistro);
    listaPlano += listaRegistro;
}

// Findings take three ways: those of the network rule go to listaPlano, a plan that is not stored
// goes to the deferred messages, and CNPJ problems go straight to the error list.
void CriticaImportacao::CriticarVinculo(int vinculo, ListaErros &listaPlano)
{
    ListaErros listaRegistro;
    VinculosImportacao &vinculos = m_dm.cdsCriticaRedeHospitalar;
    const VinculosImportacao::Vinculo &registro = vinculos.at(vinculo);
    const QString &codigo = registro.codigoPlano;
    const QString &cnpj = registro.cnpj;
    const QString linha = QString::number(registro.linha);
    // Consecutive links of one plan share a single lookup. The comparison is case-sensitive while
    // the locate is not, so a code that differs only in case costs another lookup but finds the
    // same plan.
    if (!m_planoDoVinculo || m_planoDoVinculo->codigo != codigo) {
        ClientDataSet &planos = m_dm.cdsPlanoImportacao;
        const bool gravado = planos.locate(QStringLiteral("cd_plano_oper"), codigo, LocateOption::CaseInsensitive);
        // The network flag can be read only after a successful locate, which leaves the cursor on
        // the plan; otherwise it stays empty and is not used.
        m_planoDoVinculo = PlanoDoVinculo{
            codigo, gravado, gravado ? planos.fieldByName(QStringLiteral("lg_plano_reembolso")).asString() : QString()};
    }
    // The plan's network rule, told that the plan has links: this one.
    if (m_planoDoVinculo->gravado)
        m_regras.planoAntigo.RelatarRedeHospitalar(true, codigo, listaRegistro, m_planoDoVinculo->redeFlag);
    else
        m_adiadas.append(LinhaPlanoNaoImportado(linha, codigo));
    // A CNPJ may appear in many links, and neither its validity nor its presence among the staged
    // establishments depends on the link, so both are worked out once per CNPJ.
    auto achado = m_cnpjsDosVinculos.constFind(cnpj);
    if (achado == m_cnpjsDosVinculos.cend())
        achado = m_cnpjsDosVinculos.insert(
            cnpj, {ValidarCNPJ(cnpj), m_dm.cdsCriticaEstabSaude.locate(QStringLiteral("cd_cnpj_estab_saude"), cnpj)});
    if (!achado->valido)
        m_erros.append(QStringLiteral("linha: ") + linha + QStringLiteral(": CNPJ inválido"));
    if (!achado->estabelecimento)
        m_erros.append(QStringLiteral("linha: ") + linha + QStringLiteral(": CNPJ inexistente"));
    vinculos.marcar(vinculo, listaRegistro.isEmpty());
    listaPlano += listaRegistro;
}
