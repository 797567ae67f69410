/*
 * Covers the checks, the export and the texts of TdmExportacao, together with the rules by which
 * EscolhaFases ticks its boxes. Most tests store records through the fixture, pick the phases with
 * ate and pass them to Criticar, then compare the lines it returns. Where whole lists are
 * compared, wording and order both count, so a reordered check breaks a test just as a changed
 * text does. The remaining tests look at the file's name and header, at the tick boxes alone, and
 * at a full export without plans.
 */
#include "EscolhaFases.h"
#include "GeracaoFixture.h"
#include "LeitorArquivoDux.h"
#include "UVersaoAplicacao.h"

#include <QFile>

// The checks before a file is generated, on small databases: each case
// stores a few records and names the error lines the run must give.

namespace {

// Starts from a state where no phase has been generated, because a phase already generated cannot
// be unticked. For phase 2 it ticks the second box and leaves the third clear.
EscolhaFases ate(int fase)
{
    EscolhaFases fases(false, false);
    fases.MarcarFase2(fase >= 2);
    fases.MarcarFase3(fase >= 3);
    return fases;
}

class Geracao : public GeracaoFixture
{
protected:
    // The lines of a run of the checks for phases 1 to fase on a fresh data module.
    ListaErros criticar(int fase, bool *aprovado = nullptr)
    {
        TdmExportacao dm(*conexao, regras());
        ListaErros erros;
        const bool ok = dm.Criticar(ate(fase), erros);
        if (aprovado)
            *aprovado = ok;
        // Each run through this helper also checks that the verdict and the list agree. If they do
        // not, the message shows the unexpected failure that the module recorded.
        EXPECT_EQ(ok, erros.isEmpty()) << dm.FalhaInesperada().toStdString();
        return erros;
    }

    QString registroGravado(int id)
    {
        // Reads the table itself, which shows what was really stored and not what a data module
        // holds in memory. The query object belongs to the connection and is shared, so the value
        // is taken at once.
        conexao->AbrirConsulta(QStringLiteral("SELECT nr_reg_oper FROM TB_PLANO_ANTIGO WHERE id_plano_antigo = %1").arg(id));
        return conexao->qryGeneric.asString(QStringLiteral("nr_reg_oper"));
    }
};

// One row of the table test: preparar stores the records on emptied tables, the checks then run up
// to fase, and linhas is the exact list they must return.
struct Caso
{
    const char *nome;
    int fase;
    std::function<void()> preparar;
    QStringList linhas;
};

} // namespace

TEST_F(Geracao, ChecksGiveTheLinesOfEachPhaseInOrder)
{
    const Caso casos[] = {
        {"no plans", 3, [] {}, {}},
        {"valid plan with its network", 3,
         [this] {
             gravarPlanoValido(1, QStringLiteral("P1"));
             gravarEstabelecimento(1, QStringLiteral("11222333000181"));
             vincular(1, 1);
         },
         {}},
        {"registration of another operator", 1,
         [this] {
             gravarPlanoValido(1, QStringLiteral("P1"));
             // Needs no WHERE clause, since the case has stored a single plan.
             exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = '654321'"));
         },
         {QStringLiteral("Plano P1: Registro da Operadora inválido no Plano")}},
        {"empty registration is fixed before the checks", 1,
         [this] {
             gravarPlanoValido(1, QStringLiteral("P1"));
             // Blanks count as an empty registration. The run fills in the operator's own number
             // before checking, so no line appears.
             exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = '  '"));
         },
         {}},
        {"no financing mode with contracting type 1", 1,
         [this] {
             gravarPlanoValido(1, QStringLiteral("P1"));
             // This case and the next share mode 99 and differ in the contracting type: type 1
             // accepts the missing mode and type 2 reports it.
             exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET id_tipo_contr = 1, id_tipo_moda_financ = 99"));
         },
         {}},
        {"no financing mode with contracting type 2", 1,
         [this] {
             gravarPlanoValido(1, QStringLiteral("P1"));
             exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET id_tipo_contr = 2, id_tipo_moda_financ = 99"));
         },
         {QStringLiteral("Plano P1: Código da Modalidade de Financiamento inválido")}},
        {"code of twenty zeros and unknown clause types", 1,
         [this] {
             gravarPlanoValido(1, QString(20, QLatin1Char('0')));
             // Has an effect only because gravarPlanoValido stores a financial clause with the
             // plan. The expected lines also fix the order, with the clause reported before the
             // plan's number.
             exec(QStringLiteral("UPDATE TB_CLAUSULA_IMPAC_FINANC SET id_tipo_clau_impa_financ = 77"));
         },
         {QStringLiteral("Plano 00000000000000000000: Tipo de Cláusula de Impacto Financeiro inválido"),
          QStringLiteral("Plano 00000000000000000000: Número do Registro do Plano inválido")}},
        {"a plan without exclusions passes phase 2", 2,
         [this] { gravarPlanoValido(1, QStringLiteral("P1")); }, {}},
        {"unknown care type of an exclusion", 2,
         [this] {
             gravarPlanoValido(1, QStringLiteral("P1"));
             exec(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA VALUES (1, 1, 2, 2, NULL, NULL, NULL)"));
             // Care type 1 is known and 999 is not, so one line is expected from the two rows.
             exec(QStringLiteral("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (1, 1, 2, 1), (1, 1, 2, 999)"));
         },
         {QStringLiteral("Plano P1: Tipo de Atendimento do Item de Exclusão inválido")}},
        {"two establishments with one CNPJ", 3,
         [this] {
             // The S marks a plan without a network, which keeps the missing links from adding a
             // line of their own. The repeated CNPJ gives three lines: one for the pair, with
             // nothing before its colon, and one for each establishment.
             gravarPlanoValido(1, QStringLiteral("P1"), QStringLiteral("S"));
             gravarEstabelecimento(1, QStringLiteral("11222333000181"));
             gravarEstabelecimento(2, QStringLiteral("11222333000181"));
         },
         {QStringLiteral(": CNPJ \"11222333000181\" em duplicidade"),
          QStringLiteral("CNPJ 11222333000181: CNPJ já cadastrado."),
          QStringLiteral("CNPJ 11222333000181: CNPJ já cadastrado.")}},
        {"network promised but missing", 3,
         [this] { gravarPlanoValido(1, QStringLiteral("P1"), QStringLiteral("N")); },
         {QStringLiteral("Plano P1: Plano com rede, mas sem estabelecimentos de saúde vinculados")}},
        {"each plan's network against its own links, in the plans' order", 3,
         [this] {
             // N promises a network and S denies one. P1 has a real link and passes, P2 has just
             // the link to establishment 99 and is reported as missing its network, P3 has a link
             // it should not have, and P4 passes because its link to 99 is ignored.
             gravarPlanoValido(1, QStringLiteral("P1"), QStringLiteral("N"));
             gravarPlanoValido(2, QStringLiteral("P2"), QStringLiteral("N"));
             gravarPlanoValido(3, QStringLiteral("P3"), QStringLiteral("S"));
             gravarPlanoValido(4, QStringLiteral("P4"), QStringLiteral("S"));
             gravarEstabelecimento(1, QStringLiteral("11222333000181"));
             vincular(1, 1);
             vincular(3, 1);
             // A link to an establishment no longer stored counts for nothing.
             vincular(2, 99);
             vincular(4, 99);
         },
         {QStringLiteral("Plano P2: Plano com rede, mas sem estabelecimentos de saúde vinculados"),
          QStringLiteral("Plano P3: Plano sem rede, mas com estabelecimentos de saúde vinculados")}},
        {"an age band names its own plan", 1,
         [this] {
             gravarPlanoValido(1, QStringLiteral("P1"));
             gravarPlanoValido(2, QStringLiteral("P2"));
             // Changes the band that starts at 18 in the second plan alone, so a line naming P1
             // would mean that the band was matched to the wrong plan.
             exec(QStringLiteral("UPDATE TB_FAIXA_ETARIA SET nr_idade_final = 100 WHERE id_plano_antigo = 2 "
                                 "AND nr_idade_inicial = 18"));
         },
         {QStringLiteral("Plano P2: Idade final da faixa etária maior que 99")}},
        {"phase 3 is not checked when only phase 2 goes", 2,
         [this] { gravarPlanoValido(1, QStringLiteral("P1"), QStringLiteral("N")); }, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so all eleven tables are emptied before each. Rows that
        // refer to others go first: links before establishments and exclusions, and the plans
        // last.
        exec(QStringLiteral("DELETE FROM RL_PLANO_ESTAB_SAUDE"));
        exec(QStringLiteral("DELETE FROM TB_ESTAB_SAUDE"));
        for (const char *tabela : {"RL_ATENDIMENTO_EXCL_COBERT", "RL_ESPECIALIDADE_EXCL_COBERT", "RL_DIAGNOSTICO_EXCL_COBERT",
                                   "TB_EXCLUSAO_COBERTURA", "TB_FAIXA_ETARIA", "TB_CLAUSULA_IMPAC_FINANC",
                                   "TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO", "TB_PLANO_ANTIGO"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        c.preparar();
        // A mismatch does not stop the loop, and the trace set above tells which case it belongs
        // to.
        EXPECT_EQ(criticar(c.fase), c.linhas);
    }
}

TEST_F(Geracao, EmptyCareTypeOrSpecialityIsReportedTwiceUnlessTheExclusionIsOfType1)
{
    gravarPlanoValido(1, QStringLiteral("P1"));
    // The third value is the type of the exclusion: 2 in the first row and 1 in the second. The
    // first exclusion's empty care type is reported as not given and as invalid, the second's just
    // as invalid, which makes one line of the former and two of the latter. The empty speciality
    // belongs to the first exclusion, hence one of each.
    exec(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA VALUES (1, 1, 2, 28, NULL, NULL, NULL), "
                        "(2, 1, 1, 5, NULL, NULL, NULL)"));
    exec(QStringLiteral("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (1, 1, 28, ''), (2, 1, 5, '')"));
    exec(QStringLiteral("INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT VALUES (1, 1, '')"));
    const ListaErros linhas = criticar(2);
    // Counts single texts and does not compare the list, so other lines and their order do not
    // matter here.
    EXPECT_EQ(linhas.count(QStringLiteral("Plano P1: Tipo de Atendimento do Item de Exclusão não informado")), 1);
    EXPECT_EQ(linhas.count(QStringLiteral("Plano P1: Tipo de Atendimento do Item de Exclusão inválido")), 2);
    EXPECT_EQ(linhas.count(QStringLiteral("Plano P1: Tipo de Especialidade do Item de Exclusão não informado")), 1);
    EXPECT_EQ(linhas.count(QStringLiteral("Plano P1: Tipo de Especialidade do Item de Exclusão inválido")), 1);
}

TEST_F(Geracao, RegistrationFixStaysWhenTheRunFailsAndEveryPlanIsStillChecked)
{
    gravarPlanoValido(1, QStringLiteral("P1"));
    gravarPlanoValido(2, QStringLiteral("P2"));
    gravarPlanoValido(3, QStringLiteral("P3"));
    // P1 has a wrong number, P2 a good one and P3 none. The wrong number is reported and left
    // alone, while the missing one is filled in.
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = '999999' WHERE id_plano_antigo = 1"));
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = NULL WHERE id_plano_antigo = 3"));
    // Starts as true so that the check below proves that the run itself set it to false.
    bool aprovado = true;
    const ListaErros linhas = criticar(1, &aprovado);
    EXPECT_FALSE(aprovado);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Plano P1: Registro da Operadora inválido no Plano")});
    // P3 comes after the failing P1, so its stored number shows that the run went on past the
    // error and that the correction was not undone with it.
    EXPECT_EQ(registroGravado(3), "123456");
    EXPECT_EQ(registroGravado(1), "999999");
}

TEST(EscolhaFases, BoxesFollowTheRulesFromEachFlagState)
{
    // Clicks: "2+" ticks phase 2, "2-" unticks it, likewise for 3.
    struct Caso
    {
        bool gerada2, gerada3;
        const char *cliques;
        bool fase2, fase3;
        int fase;
    };
    // Ticking phase 3 brings phase 2 with it, and unticking phase 2 drops phase 3, so 3+2- ends
    // with phase 1 alone. A phase already generated stays ticked whatever is clicked, as in 2-3-
    // with both generated. The last number is the highest phase ticked.
    const Caso casos[] = {
        {false, false, "", false, false, 1},
        {true, false, "", true, false, 2},
        {true, true, "", true, true, 3},
        {false, false, "3+", true, true, 3},
        {false, false, "3+2-", false, false, 1},
        {false, false, "2+3+3-", true, false, 2},
        {true, false, "2-", true, false, 2},
        {true, true, "2-3-", true, true, 3},
        {true, false, "3+3-", true, false, 2},
    };
    for (const Caso &c : casos) {
        EscolhaFases fases(c.gerada2, c.gerada3);
        // Each click takes two characters, so the string must have an even length or the step
        // would jump over its end. An empty string leaves the starting state to be checked.
        for (const char *k = c.cliques; *k; k += 2) {
            const bool marcar = k[1] == '+';
            if (k[0] == '2')
                fases.MarcarFase2(marcar);
            else
                fases.MarcarFase3(marcar);
        }
        SCOPED_TRACE(std::string(c.cliques) + (c.gerada2 ? " gerada2" : "") + (c.gerada3 ? " gerada3" : ""));
        EXPECT_TRUE(fases.Fase1());
        EXPECT_EQ(fases.Fase2(), c.fase2);
        EXPECT_EQ(fases.Fase3(), c.fase3);
        EXPECT_EQ(fases.Fase(), c.fase);
    }
}

TEST_F(Geracao, FileNameAndHeaderCarryTheOperatorPadded)
{
    // Replaces the fixture's operator with short values: 1234 must become 001234, the twelve
    // digits of the CNPJ are filled to fourteen, and the name loses its outer blanks before being
    // padded to 60 characters.
    DefinirOperadora(TOperadora{QStringLiteral("1234"), QStringLiteral("222333000181"), QStringLiteral("  Saúde S.A. ")});
    TdmExportacao dm(*conexao, regras());
    // The name is made of the phase, the padded registration, the date as day, month and year, and
    // the time: 14:07:09 on 5 March 2006 gives 05032006140709.
    dm.DefinirPasta(dir.path());
    EXPECT_EQ(dm.NomeArquivo(2, QDateTime(QDate(2006, 3, 5), QTime(14, 7, 9))),
              dir.path() + QStringLiteral("/PA2_00123405032006140709.DUX"));
    // The version tag is still in place at this point; it is resolved during the export.
    EXPECT_EQ(dm.HeaderArquivo(3, QDate(2006, 3, 5)),
              QStringLiteral("3<<VERSAO_EXPTDEFS>>00123400222333000181") + QStringLiteral("Saúde S.A.").leftJustified(60)
                  + QStringLiteral("05032006") + VersaoAplicacao());
    EXPECT_EQ(TdmExportacao::TextoProgressoPlanos(5, 20), "Exportando Planos Antigos  5  de  20");
    EXPECT_EQ(TdmExportacao::TextoProgressoCritica(QStringLiteral("Rede Hospitalar"), QStringLiteral("Verificando Vínculos "), 3, 9),
              "Rede Hospitalar   Verificando Vínculos 3 de 9     ");
}

TEST_F(Geracao, NoPlansStillGiveAFileWithTheEnvelope)
{
    TdmExportacao dm(*conexao, regras());
    const QString arquivo = dir.file(QStringLiteral("PA3.DUX"));
    ListaErros erros;
    // The checks run first on the same module and with the same phases as the export, and having
    // no plans counts as approval.
    ASSERT_TRUE(dm.Criticar(ate(3), erros));
    dm.Exportar(ate(3), arquivo, QDate(2006, 3, 5));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const ArquivoLido lido = lerArquivo(f.readAll());
    EXPECT_TRUE(lido.erros.isEmpty()) << lido.erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(lido.header.startsWith(QStringLiteral("3"))) << lido.header.toStdString();
    // Looks for a part of the header because the version of the definitions stands between the
    // phase and the registration.
    EXPECT_TRUE(lido.header.contains(QStringLiteral("12345611222333000181Operadora Teste"))) << lido.header.toStdString();
    // Even without plans the total must stay two above the records that the reader counts.
    EXPECT_EQ(lido.total, lido.registros + 2);
}
