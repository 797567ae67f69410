// The generation's data module: its datasets, the operator's values the
// file is named and headed with, the run of the checks, the export and the
// phase flags. The checks themselves are in CriticaGeracao.cpp.
#include "UdmExportacao.h"

#include "EscolhaFases.h"
#include "GravacaoSegura.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UVersaoAplicacao.h"
#include "UdmControle.h"
#include "UdmPlanoAntigo.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"
#include "MessageError.h"
#include "interaction/Presenter.h"
#include "uExportaArquivo.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Gives the statement for one plan's rows. It ends in its where clause, so callers can append more
// text: sqlDaExclusao adds a further condition and the age bands add an order by.
QString sqlDoPlano(const char *tabela)
{
    return QStringLiteral("select * from %1\nwhere id_plano_antigo = :id_plano_antigo").arg(QLatin1String(tabela));
}

// Narrows the plan's rows to one exclusion, so the statement takes two parameters, the plan and
// the exclusion.
QString sqlDaExclusao(const char *tabela)
{
    return sqlDoPlano(tabela) + QStringLiteral("\nand id_excl_cobertura = :id_excl_cobertura");
}

// A detail table read whole. Each plan's or exclusion's rows must come in
// the order the statements above give them, which follow the index they
// search: a plan's records as they were written, an exclusion's parts by
// their key. The order across plans does not matter, so the engine reads
// straight through.
QString sqlDeTodos(const char *tabela, const QString &ordem)
{
    return QStringLiteral("select * from %1\norder by %2").arg(QLatin1String(tabela), ordem);
}

} // namespace

TdmExportacao::TdmExportacao(TDmConexao &conexao, const RegrasGeracao &regras)
    : m_conexao(conexao), m_regras(regras)
{
    // Stands in when Operadora() gives null, and must outlive the reference below. The padding
    // only lengthens: "1234" becomes "001234", while a value already over its width stays whole
    // and would shift what follows it in the header.
    const TOperadora vazia;
    const TOperadora &operadora = Operadora() ? *Operadora() : vazia;
    m_registro = operadora.Registro.rightJustified(6, QLatin1Char('0'));
    m_cnpj = operadora.CNPJ.rightJustified(14, QLatin1Char('0'));
    m_razaoSocial = operadora.RazaoSocial.trimmed().leftJustified(60, QLatin1Char(' '));
    DefinirPasta(conexao.PastaArquivos());
    // The providers must be attached before the two datasets are opened below.
    Configurar();
    cdsPlanoAntigo.open();
    cdsEstabSaude.open();
}

// Closes the datasets while their providers still exist: m_providers is declared after them in the
// class, so it is destroyed before they are.
TdmExportacao::~TdmExportacao()
{
    cdsEstabSaude.close();
    cdsPlanoAntigo.close();
}

// The module owns each provider until it is destroyed. The vector holds pointers, so a reference
// given out earlier stays valid when a later call makes the vector grow.
DataSetProvider &TdmExportacao::Provider(const QString &sql)
{
    auto provider = std::make_unique<DataSetProvider>(m_conexao.ADOConnection);
    provider->setSql(sql);
    m_providers.push_back(std::move(provider));
    return *m_providers.back();
}

void TdmExportacao::Configurar()
{
    cdsPlanoAntigo.setProvider(&Provider(QStringLiteral("select * from TB_PLANO_ANTIGO")));
    cdsImpactoFin.setProvider(&Provider(sqlDoPlano("TB_CLAUSULA_IMPAC_FINANC")));
    cdsFaixaEtaria.setProvider(&Provider(sqlDoPlano("TB_FAIXA_ETARIA")
                                         + QStringLiteral("\norder by id_plano_antigo, nr_idade_inicial")));
    cdsClauCobAssist.setProvider(&Provider(sqlDoPlano("TB_CLAUSULA_COBERTURA_ASSISTENCIAL")));
    cdsClauExcl.setProvider(&Provider(sqlDoPlano("TB_CLAUSULA_EXCLUSAO")));
    cdsExclCob.setProvider(&Provider(sqlDoPlano("TB_EXCLUSAO_COBERTURA")));
    cdsAtendExclCob.setProvider(&Provider(sqlDaExclusao("RL_ATENDIMENTO_EXCL_COBERT")));
    cdsDiagExclCob.setProvider(&Provider(sqlDaExclusao("RL_DIAGNOSTICO_EXCL_COBERT")));
    cdsEspecExclCob.setProvider(&Provider(sqlDaExclusao("RL_ESPECIALIDADE_EXCL_COBERT")));
    // Every plan's records are read with one statement a table rather
    // than one run a plan.
    const Engine motor = m_conexao.ADOConnection.engine();
    // Gives the order clause for "as written" on the connected engine, for a table with this key.
    const auto escritas = [motor](const char *chave) { return SqlDialect::writtenOrder(motor, QLatin1String(chave)); };
    cdsImpactoFin.setWholeReadSql(sqlDeTodos("TB_CLAUSULA_IMPAC_FINANC", escritas("id_clau_impa_financ")));
    // The starting age comes first, as in the per-plan statement; bands that start at the same age
    // keep the order they were written in.
    cdsFaixaEtaria.setWholeReadSql(
        sqlDeTodos("TB_FAIXA_ETARIA", QStringLiteral("nr_idade_inicial, ") + escritas("id_faix_etaria")));
    cdsClauCobAssist.setWholeReadSql(sqlDeTodos("TB_CLAUSULA_COBERTURA_ASSISTENCIAL", escritas("id_clau_cobe_assi")));
    cdsClauExcl.setWholeReadSql(sqlDeTodos("TB_CLAUSULA_EXCLUSAO", escritas("id_clau_exclusao")));
    cdsExclCob.setWholeReadSql(sqlDeTodos("TB_EXCLUSAO_COBERTURA", escritas("id_excl_cobertura")));
    cdsAtendExclCob.setWholeReadSql(sqlDeTodos(
        "RL_ATENDIMENTO_EXCL_COBERT", QStringLiteral("id_excl_cobertura, id_plano_antigo, id_item_excl_cobert, id_tipo_atend")));
    cdsDiagExclCob.setWholeReadSql(
        sqlDeTodos("RL_DIAGNOSTICO_EXCL_COBERT", QStringLiteral("id_excl_cobertura, id_plano_antigo, cd_diagnostico")));
    cdsEspecExclCob.setWholeReadSql(
        sqlDeTodos("RL_ESPECIALIDADE_EXCL_COBERT", QStringLiteral("id_excl_cobertura, id_plano_antigo, id_especialidade")));

    // Each plan's records are shown as the cursor reaches the plan; each
    // exclusion's parts likewise.
    cdsPlanoAntigo.addNestedDetail(cdsImpactoFin, QStringLiteral("qryImpactoFin"));
    cdsPlanoAntigo.addNestedDetail(cdsFaixaEtaria, QStringLiteral("qryFaixaEtaria"));
    cdsPlanoAntigo.addNestedDetail(cdsClauCobAssist, QStringLiteral("qryClauCobAssist"));
    cdsPlanoAntigo.addNestedDetail(cdsClauExcl, QStringLiteral("qryClauExcl"));
    cdsPlanoAntigo.addNestedDetail(cdsExclCob, QStringLiteral("qryExclCob"));
    // These three hang from the exclusions, which themselves hang from the plans, so moving the
    // plan cursor changes both levels.
    cdsExclCob.addNestedDetail(cdsAtendExclCob, QStringLiteral("qryAtendExclCob"));
    cdsExclCob.addNestedDetail(cdsDiagExclCob, QStringLiteral("qryDiagExclCob"));
    cdsExclCob.addNestedDetail(cdsEspecExclCob, QStringLiteral("qryEspecExclCob"));
    cdsFaixaEtaria.setIndexFieldNames(QStringLiteral("nr_idade_inicial"));

    cdsEstabSaude.setProvider(&Provider(QStringLiteral("select * from TB_ESTAB_SAUDE")));
    cdsEstabSaude.setIndexFieldNames(QStringLiteral("id_estab_saude"));
    cdsEstabSaude.setReadOnly(true);
}

// An empty folder means the current working directory. cleanPath drops a trailing separator except
// on a root, so the test adds one where it is missing and a root does not get two.
void TdmExportacao::DefinirPasta(const QString &pasta)
{
    m_pasta = QDir::cleanPath(pasta.isEmpty() ? QDir::currentPath() : pasta);
    if (!m_pasta.endsWith(QLatin1Char('/')))
        m_pasta += QLatin1Char('/');
}

// Nothing separates the registration from the time: phase 3 of operator 001234 gives PA3_001234
// followed directly by 14 digits. The time stops at seconds, so two calls within one second give
// the same name.
QString TdmExportacao::NomeArquivo(int fase, const QDateTime &momento) const
{
    return m_pasta + QStringLiteral("PA") + QString::number(fase) + QLatin1Char('_') + m_registro
           + momento.toString(QStringLiteral("ddMMyyyyHHmmss")) + QStringLiteral(".DUX");
}

QString TdmExportacao::HeaderArquivo(int fase, const QDate &hoje) const
{
    return QString::number(fase) + TExportaArquivo::TagVersao + m_registro + m_cnpj + m_razaoSocial
           + hoje.toString(QStringLiteral("ddMMyyyy")) + VersaoAplicacao();
}

QString TdmExportacao::TextoProgressoPlanos(int posicao, int total)
{
    return QStringLiteral("Exportando Planos Antigos  %1  de  %2").arg(posicao).arg(total);
}

// The activity brings its own trailing space: "Fase 1", "Verificando ", 3 and 40 give "Fase 1
// Verificando 3 de 40" and five spaces.
QString TdmExportacao::TextoProgressoCritica(const QString &etapa, const QString &atividade, int posicao, int total)
{
    return etapa + QStringLiteral("   ") + atividade + QString::number(posicao) + QStringLiteral(" de ")
           + QString::number(total) + QStringLiteral("     ");
}

// The callback is optional, and calling an empty std::function would throw.
void TdmExportacao::Critica(const QString &etapa, const QString &atividade, int posicao, int total)
{
    if (ProgressoCritica)
        ProgressoCritica(true, etapa, atividade, posicao, total);
}

void TdmExportacao::OcultarCritica()
{
    if (ProgressoCritica)
        ProgressoCritica(false, QString(), QString(), 0, 0);
}

bool TdmExportacao::Criticar(const EscolhaFases &fases, ListaErros &erros)
{
    // Cleared first, so that FalhaInesperada speaks of the latest run only.
    m_falhaInesperada.clear();
    try {
        CriticarTudo(fases, erros);
    } catch (const std::exception &erro) {
        // An unexpected error fails the run like a finding; the window does
        // not show it.
        m_falhaInesperada = errorMessage(erro);
        // The error may have come between the opening and the closing of the lists, so both are
        // tidied here. The transaction and the stored plan codes have already been released by
        // their guards in CriticarTudo.
        FecharListasReferencia();
        OcultarCritica();
        return false;
    }
    // The list is not emptied here, so findings the caller left in it also make the run fail.
    return erros.isEmpty();
}

void TdmExportacao::CriticarTudo(const EscolhaFases &fases, ListaErros &erros)
{
    m_exclusoesCriticadas = 0;
    // Ends the read transaction on every way out, exceptions included. The guard is a member
    // rather than a local because a registration fix has to end it and begin another midway.
    struct Leitura
    {
        std::optional<TransactionGuard> &transacao;
        ~Leitura() { transacao.reset(); }
    } leitura{m_leitura};
    // Inside a caller's transaction m_leitura stays empty: the reads join that transaction, and
    // the commit at the end is skipped.
    if (!m_conexao.ADOConnection.inTransaction())
        m_leitura.emplace(m_conexao.ADOConnection, Connection::TransactionKind::Read);
    // Set up before the codes are stored, so they are discarded even when storing them or a later
    // check throws.
    struct Codigos
    {
        TdmPlanoAntigo &regras;
        ~Codigos() { regras.DescartarCodigosDosPlanos(); }
    } codigos{m_regras.planoAntigo};
    m_regras.planoAntigo.GuardarCodigosDosPlanos();
    AbrirListasReferencia();
    {
        DisableControlsGuard semTela(cdsPlanoAntigo);
        const int total = cdsPlanoAntigo.recordCount();
        // Events are handled about twenty times a run: 400 plans give a step of 20. Under 20 plans
        // the division gives 0, which the max raises to 1 so that the remainder below never
        // divides by zero.
        const int passo = std::max(1, total / 20);
        int posicao = 0;
        for (cdsPlanoAntigo.first(); !cdsPlanoAntigo.eof(); cdsPlanoAntigo.next()) {
            ++posicao;
            // Runs before the checks of the same plan, so they see the corrected record.
            CorrigirRegistro();
            Critica(QStringLiteral("Fase 1"), QStringLiteral("Verificando "), posicao, total);
            // Phase 1 is checked whichever phases were chosen; phases 2 and 3 depend on the
            // choice.
            CriticarFase1(erros);
            if (fases.Fase2()) {
                Critica(QStringLiteral("Fase 2"), QStringLiteral("Verificando "), posicao, total);
                CriticarFase2(erros);
            }
            if (ProgressoPlanos)
                ProgressoPlanos(posicao, total);
            if (posicao % passo == 0)
                presenter().processEvents();
        }
        OcultarCritica();
    }
    FecharListasReferencia();
    // Runs once, after the loop over the plans, but still inside the read transaction.
    if (fases.Fase3())
        CriticarFase3(erros);
    if (m_leitura)
        m_leitura->commit();
}

void TdmExportacao::Exportar(const EscolhaFases &fases, const QString &nomeArquivo, const QDate &hoje)
{
    TExportaArquivo motor(m_conexao.DiretorioPrograma());
    motor.Connection = &m_conexao.ADOConnection;
    motor.setPrefixo(QStringLiteral("PA"));
    motor.HeaderArquivo = HeaderArquivo(fases.Fase(), hoje);
    motor.NomeArquivo = nomeArquivo;
    // Two runs in the same second would name their files alike: the second
    // is refused rather than write over the first.
    motor.SubstituirArquivo = false;
    // What a killed run left beside the submission files goes first.
    GravacaoSegura::RemoverSobras(QFileInfo(nomeArquivo).absolutePath(), QStringLiteral("PA?_*.DUX"));
    motor.setNomeArquivoExptDefs(QStringLiteral("exptdefs.dat"));
    // The phase is the only value in the list, so it goes to the first parameter of the entities'
    // statements.
    motor.Executar({fases.Fase()});
}

bool TdmExportacao::RegistrarFases(const EscolhaFases &fases, QString *falha)
{
    TdmControle &controle = m_regras.controle;
    try {
        // Leaving without the commit abandons the flags already set, which keeps them all or none.
        TransactionGuard gravacao(m_conexao.ADOConnection);
        // Unchosen phases are written too, as false: phases 1 and 2 alone give true, true, false.
        // The first refusal stops the rest.
        if (!controle.MarcarArquivoGerado(1, fases.Fase1()) || !controle.MarcarArquivoGerado(2, fases.Fase2())
            || !controle.MarcarArquivoGerado(3, fases.Fase3())) {
            if (falha)
                *falha = controle.UltimaFalha();
            return false;
        }
        gravacao.commit();
        // Only database errors become a false result below; other exceptions reach the caller.
        return true;
    } catch (const DbError &erro) {
        if (falha)
            *falha = erro.message();
        return false;
    }
}

// The text says the file was removed, but nothing here removes it: the caller must do so. The
// reason is appended after the substitution, so a percent sign in it is left as it is.
QString TdmExportacao::TextoFalhaRegistro(const QString &arquivo, const QString &falha)
{
    return QStringLiteral("Não foi possível registrar no banco de dados as fases que foram para o arquivo \"%1\"; "
                          "o arquivo foi removido.\r")
               .arg(arquivo)
           + falha;
}
