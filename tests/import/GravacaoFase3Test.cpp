#include "GravacaoFixture.h"

namespace {

const QString A = CnpjComDigitos(QStringLiteral("111111110001"));
const QString B = CnpjComDigitos(QStringLiteral("222222220001"));
const QString C = CnpjComDigitos(QStringLiteral("333333330001"));
const QString D = CnpjComDigitos(QStringLiteral("444444440001"));
const QString E = CnpjComDigitos(QStringLiteral("555555550001"));

// Stored plans P1, P2, P3 with networks of their own; establishment 10 (A)
// from the regulator's list, 11 (B) entered by the operator, 12 (E) with no
// flag; P1 and P3 linked to 10, P2 to 11.
class GravacaoFase3 : public GravacaoFixture
{
protected:
    void SetUp() override
    {
        executar(QStringLiteral("insert into TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper, lg_plano_reembolso) "
                                "values (41, 'P1', 'N'), (42, 'P2', 'N'), (43, 'P3', 'N')"));
        executar(QStringLiteral("insert into TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, "
                                "nm_razao_social_estab_saude, lg_novo, cd_tipo_estab_saude) values "
                                "(10, '%1', 'Antigo', 'N', 1000), (11, '%2', 'Do operador', 'S', 1000), "
                                "(12, '%3', 'Sem indicador', null, 1000)")
                     .arg(A, B, E));
        executar(QStringLiteral("insert into RL_PLANO_ESTAB_SAUDE values (41, 10), (43, 10), (42, 11)"));
    }

    static ArquivoDux Estabelecimentos()
    {
        ArquivoDux arquivo(3);
        arquivo
            .estabelecimento({.idExterno = 10, .cnpj = A, .razaoSocial = QStringLiteral("Atualizado"), .novo = QStringLiteral("N"),
                              .cnes = QStringLiteral("1234567"), .tipo = 2000,
                              .inicioServico = QStringLiteral("05031999"), .formaContratacao = QStringLiteral("D"),
                              .inicioContrato = QStringLiteral("01022000")})
            .estabelecimento({.cnpj = C, .razaoSocial = QStringLiteral("Novo")});
        return arquivo;
    }

    QStringList estabelecimentos()
    {
        return consulta(QStringLiteral(
            "select id_estab_saude, cd_cnpj_estab_saude, nm_razao_social_estab_saude, codigomunicipio, "
            "COALESCE(CAST(lg_novo AS TEXT), 'null'), cd_cnes, cd_tipo_estab_saude, COALESCE(CAST(cd_tipo_contrato_estab_saude AS TEXT), 'null'), "
            "COALESCE(CAST(dt_vinculo_oper AS TEXT), 'null'), COALESCE(CAST(dt_contrato_oper AS TEXT), 'null') from TB_ESTAB_SAUDE "
            "order by id_estab_saude"));
    }

    QStringList vinculos()
    {
        return consulta(QStringLiteral("select id_plano_antigo, id_estab_saude from RL_PLANO_ESTAB_SAUDE "
                                       "order by 1, 2"));
    }
};

TEST_F(GravacaoFase3, ReplacesTheOperatorsEstablishmentsAndTheLinksOfEachPlanTheFileLinks)
{
    ArquivoDux arquivo = Estabelecimentos();
    arquivo.vinculo(QStringLiteral("P1"), A).vinculo(QStringLiteral("P1"), C).vinculo(QStringLiteral("P1"), A);
    arquivo.vinculo(QStringLiteral("P1"), D);
    ASSERT_TRUE(importar(3, arquivo)) << J(erros);

    EXPECT_EQ(J(estabelecimentos()),
              QStringLiteral("10|%1|Atualizado|3550308|N|1234567|2000|D|1999-03-05|2000-02-01\n"
                             "12|%2|Sem indicador||null||1000|null|null|null\n"
                             "13|%3|Novo|3550308|S||1000|null|null|null")
                  .arg(A, E, C)
                  .toStdString());
    // P1's links are the file's; P3, which the file does not link, keeps its own; the link to the
    // removed establishment went with it; the repeated line is stored once.
    EXPECT_EQ(J(vinculos()), "41|10\n41|13\n43|10");
    EXPECT_EQ(erros.count(QStringLiteral("linha: 7  CNPJ: %1: Vínculo não gravado, estabelecimento de saúde não "
                                         "cadastrado.")
                              .arg(D)),
              1)
        << J(erros);
    EXPECT_EQ(faseImportada(3), "S");
}

TEST_F(GravacaoFase3, AnEstablishmentLineLaterInTheFileLeavesNoLinkWithoutEstablishment)
{
    recusar({"sem_estabelecimento", "before insert on RL_PLANO_ESTAB_SAUDE",
             "new.id_estab_saude not in (select id_estab_saude from TB_ESTAB_SAUDE)", "vínculo sem estabelecimento"});
    ArquivoDux arquivo(3);
    arquivo.vinculo(QStringLiteral("P1"), B).vinculo(QStringLiteral("P1"), E);
    ASSERT_TRUE(importar(3, arquivo)) << J(erros);

    EXPECT_EQ(J(vinculos()), "41|12\n43|10");
    EXPECT_EQ(erros.count(QStringLiteral("linha: 2  CNPJ: %1: Vínculo não gravado, estabelecimento de saúde não "
                                         "cadastrado.")
                              .arg(B)),
              1)
        << J(erros);
}

struct CasoFalha
{
    const char *nome;
    Recusa recusa;
    const char *inicioErro;
    const char *estabelecimentos;
    const char *vinculos;
};

// The file's establishments, then links of P1 to A and C and of P3 to C;
// the database refuses one statement of the writing.
class FalhaFase3 : public GravacaoFase3, public ::testing::WithParamInterface<CasoFalha>
{
};

TEST_P(FalhaFase3, KeepsTheEstablishmentsAndLinksOfTheLinesBeforeIt)
{
    recusar(GetParam().recusa);
    ArquivoDux arquivo = Estabelecimentos();
    arquivo.vinculo(QStringLiteral("P1"), A).vinculo(QStringLiteral("P1"), C).vinculo(QStringLiteral("P3"), C);

    EXPECT_FALSE(importar(3, arquivo));

    ASSERT_EQ(erros.size(), 1) << J(erros);
    EXPECT_TRUE(erros.value(0).startsWith(QString::fromUtf8(GetParam().inicioErro))) << J(erros);
    EXPECT_TRUE(erros.value(0).contains(QStringLiteral("falha provocada"))) << J(erros);
    EXPECT_EQ(J(consulta(QStringLiteral("select id_estab_saude, nm_razao_social_estab_saude from TB_ESTAB_SAUDE "
                                        "order by 1"))),
              std::string(GetParam().estabelecimentos));
    EXPECT_EQ(J(vinculos()), std::string(GetParam().vinculos));
    EXPECT_EQ(faseImportada(3), "N");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaFase3,
    ::testing::Values(
        // Replacing P3's stored links fails at its first link line; P1's new links stay.
        CasoFalha{"AoTrocarOsVinculosDoPlano", {"falha", "before delete on RL_PLANO_ESTAB_SAUDE", "old.id_plano_antigo = 43"},
                  "Não foi possível gravar a linha 6 do arquivo: ", "10|Atualizado\n12|Sem indicador\n13|Novo",
                  "41|10\n41|13\n43|10"},
        // A refused link leaves out its whole batch; the removal of the stored
        // links the file replaces stays with the lines that did it.
        CasoFalha{"NoLoteDeVinculos", {"falha", "before insert on RL_PLANO_ESTAB_SAUDE", "new.id_estab_saude = 13"},
                  "", "10|Atualizado\n12|Sem indicador\n13|Novo", ""}),
    [](const ::testing::TestParamInfo<CasoFalha> &caso) { return std::string(caso.param.nome); });

} // namespace
