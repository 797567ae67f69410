#include "CargaFixture.h"

#include "UdmLookup.h"

namespace {

// The staged commercial name keeps its trailing spaces, so the expected one is padded to 60
// characters: "Plano 1" gets 53 spaces. A name already longer would come back uncut.
QString Nome(const QString &nome)
{
    return nome.leftJustified(60);
}

// Phase 1 numbers the plans from 1 in file order and ignores the stored identifiers: P1 is staged
// with key 1 although the database holds it as 41. Clause and band rows carry that key to say
// which plan they belong to.
TEST_F(CargaFixture, Phase1RecordsAreStagedWithTheirValuesAndEachLineKnowsItsPlan)
{
    ASSERT_EQ(carregar(1, Fase1Completo()), QString());
    EXPECT_EQ(erros, QStringList());

    // P2 has no clause lines, and its clause fields stay empty rather than 0. The loading leaves
    // nr_reg_oper and DadosOK empty for both plans.
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo,
                     QStringLiteral("id_plano_antigo;cd_plano_oper;nm_comercial_plano;id_tipo_contr;id_tipo_segm;"
                                    "id_tipo_abran;id_tipo_moda_financ;dt_inic_comerc;dt_fim_comerc;"
                                    "id_tipo_clau_reaj;ID_indice_reajuste;de_clau_reaj;id_tipo_clau_reci;de_clau_reci;"
                                    "id_tipo_clau_faix_etaria;de_clau_faix_etaria;lg_plano_reembolso;"
                                    "lg_fm_coparticipacao;lg_fm_franquia;nr_reg_oper;DadosOK;Linha")),
              QStringList({QStringLiteral("1|P1|%1|1|2|1||199001|199812|1|2|R|1|R|1|F|N|N|N|||2")
                               .arg(Nome(QStringLiteral("Plano de teste"))),
                           QStringLiteral("2|P2|%1|1|2|1||199001|199812||||||||N|N|N|||11")
                               .arg(Nome(QStringLiteral("Plano de teste")))}));
    EXPECT_EQ(linhas(dm.cdsCriticaClaImpFinanc,
                     QStringLiteral("id_clau_impa_financ;id_plano_antigo;id_tipo_clau_impa_financ;de_clau_financ;Linha")),
              QStringList({QStringLiteral("1|1|1|a|4"),
                           QStringLiteral("2|1|1|C|6")}));
    // A band has no key of its own at this stage, so id_faix_etaria is empty, while the impact
    // clauses above are numbered 1 and 2.
    EXPECT_EQ(linhas(dm.cdsCriticaFaixaEtaria,
                     QStringLiteral("id_faix_etaria;id_plano_antigo;nr_idade_inicial;nr_idade_final;Linha")),
              QStringList({QStringLiteral("|1|0|17|9"), QStringLiteral("|1|18|99|10"), QStringLiteral("|2|0|99|12")}));
    EXPECT_EQ(planosDasLinhas(), QList<int>({0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2}));
}

TEST_F(CargaFixture, Phase1PlanFieldsFollowTheirOwnRules)
{
    ArquivoDux arquivo(1);
    // The code is trimmed to P1. Under segmentation 4 the N given for reembolso is staged as S,
    // while under segmentation 2 a blank stays empty, as it does for coparticipacao. A modality
    // left out of the record gives an empty field, not 0.
    arquivo.plano({.codigo = QStringLiteral("  P1  "), .segmentacao = 4, .modalidade = 3, .reembolso = QStringLiteral("N")})
        .plano({.codigo = QStringLiteral("P2"), .segmentacao = 2, .reembolso = QStringLiteral(" "),
                .coparticipacao = QStringLiteral(" "), .franquia = QStringLiteral("S")})
        .faixaEtaria(0, 17, 0)
        .faixaEtaria(18, 58, 10050)
        .faixaEtaria(59, 99, 1250);
    ASSERT_EQ(carregar(1, arquivo), QString());

    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo,
                     QStringLiteral("cd_plano_oper;id_tipo_moda_financ;lg_plano_reembolso;lg_fm_coparticipacao;"
                                    "lg_fm_franquia")),
              QStringList({QStringLiteral("P1|3|S|N|N"), QStringLiteral("P2||||S")}));
    ClientDataSet &faixas = dm.cdsCriticaFaixaEtaria;
    // The builder takes the percentage in hundredths, so 10050 is staged as 100.5 and 1250 as
    // 12.5. Comparing doubles exactly works here because these values have an exact binary form.
    QList<double> percentuais;
    for (faixas.first(); !faixas.eof(); faixas.next())
        percentuais.append(faixas.fieldByName(QStringLiteral("pc_reajuste")).asFloat());
    EXPECT_EQ(percentuais, QList<double>({0.0, 100.5, 12.5}));
}

// Two ways of finding the plan meet here. A text kept in the plan's own row is placed by the code,
// which leads to the first P1, key 1. A row of a child table takes the key of the plan line last
// read, key 2. Changing either one moves these values to the other plan.
TEST_F(CargaFixture, TextsOfASecondPlanWithTheSameCodeGoToTheFirstWhileClausesAndBandsGoByKey)
{
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1")})
        .plano({.codigo = QStringLiteral("P1")})
        .clausulaReajuste(1, 2, 0, QStringLiteral("Reajuste do segundo"))
        .clausula(QStringLiteral("PA14"), 1, 1, QStringLiteral("Impacto do segundo"))
        .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão do segundo"))
        .faixaEtaria(0, 99, 0);
    ASSERT_EQ(carregar(1, arquivo), QString());

    // Read through asString, a clause text is expected as its first letter: "Reajuste do segundo"
    // gives R, and so does "Rescisão do segundo". The second plan's row stays without clause
    // values although the lines follow it in the file.
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo,
                     QStringLiteral("id_plano_antigo;id_tipo_clau_reaj;ID_indice_reajuste;de_clau_reaj;de_clau_reci")),
              QStringList({QStringLiteral("1|2|0|R|R"), QStringLiteral("2||||")}));
    EXPECT_EQ(linhas(dm.cdsCriticaClaImpFinanc, QStringLiteral("id_plano_antigo;de_clau_financ")),
              QStringList({QStringLiteral("2|I")}));
    EXPECT_EQ(linhas(dm.cdsCriticaFaixaEtaria, QStringLiteral("id_plano_antigo")), QStringList({QStringLiteral("2")}));
}

// Phase 2 describes plans that are already in the database, so the staged key is the stored
// identifier. Exclusions get a running key of their own, and the lines that detail them refer to
// the file's sequencial, which the loading has to translate into that key.
TEST_F(CargaFixture, Phase2RecordsAreStagedWithTheStoredPlanAndTheExclusionKeys)
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("p1"), QStringLiteral("Plano 1"))
        .clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre consultas"))
        .clausulaAssistencial(QStringLiteral("PA23"), 2, QStringLiteral("Cobre exames"))
        .clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui estética"))
        .exclusao({.sequencial = 5, .item = 28, .tipo = 2, .quantidade = 3, .outrosItens = QStringLiteral("  Outros  ")})
        .exclusao({.sequencial = 9, .item = 1, .tipo = 1, .quantidade = 12})
        .outrasExclusoes(5, QStringLiteral("Outras exclusões"))
        .atendimentoExcluido(5, 2)
        .atendimentoExcluido(4, 3)
        .especialidadeExcluida(9, 123)
        .diagnosticoExcluido(5, QStringLiteral("A00"))
        .planoReferencia(8, QStringLiteral("NAOGRAVADO"), QStringLiteral("Plano 2"))
        .exclusao({.sequencial = 11})
        .atendimentoExcluido(9, 4);
    ASSERT_EQ(carregar(2, arquivo), QString());
    EXPECT_EQ(erros, QStringList());

    // "p1" finds the stored P1 whatever the case, but is staged as the file writes it. A plan that
    // is not stored is staged all the same, with key 0 and no entry in erros.
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("id_plano_antigo;cd_plano_oper;nm_comercial_plano;Linha")),
              QStringList({QStringLiteral("41|p1|%1|2").arg(Nome(QStringLiteral("Plano 1"))),
                           QStringLiteral("0|NAOGRAVADO|%1|13").arg(Nome(QStringLiteral("Plano 2")))}));
    EXPECT_EQ(linhas(dm.cdsCriticaClaCobAssist, QStringLiteral("id_clau_cobe_assi;id_plano_antigo;de_clau_cobe_assi;Linha")),
              QStringList({QStringLiteral("1|41|C|3"), QStringLiteral("2|41|C|4")}));
    EXPECT_EQ(linhas(dm.cdsCriticaClaExclusao, QStringLiteral("id_clau_exclusao;id_plano_antigo;de_clau_exclusao;Linha")),
              QStringList({QStringLiteral("1|41|E|5")}));
    EXPECT_EQ(linhas(dm.cdsCriticaExcCobert,
                     QStringLiteral("seqexclusao;id_excl_cobertura;id_plano_antigo;nr_quant_por_ano;id_tipo_excl_cobert;"
                                    "id_item_excl_cobert;de_outras_excl_cobert;de_outros_itens_excl_cobert;Linha")),
              QStringList({QStringLiteral("5|1|41|3|2|28|O|Outros|6"),
                           QStringLiteral("9|2|41|12|1|1|||7"), QStringLiteral("11|3|0|0|1|1|||14")}));
    EXPECT_EQ(linhas(dm.cdsCriticaAtendExcCobert, QStringLiteral("id_excl_cobertura;id_plano_antigo;id_tipo_atend;Linha")),
              QStringList({QStringLiteral("1|41|2|9"), QStringLiteral("2|0|4|15")}));
    EXPECT_EQ(linhas(dm.cdsCriticaEspecExcCobert,
                     QStringLiteral("id_excl_cobertura;id_plano_antigo;id_especialidade;Linha")),
              QStringList({QStringLiteral("2|41|123|11")}));
    EXPECT_EQ(linhas(dm.cdsCriticaDiagExcCobert, QStringLiteral("id_excl_cobertura;id_plano_antigo;cd_diagnostico;Linha")),
              QStringList({QStringLiteral("1|41|A00|12")}));
    EXPECT_EQ(planosDasLinhas(), QList<int>({0, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 0, 0, 0, 0}));

    ClientDataSet &exclusoes = dm.cdsCriticaExcCobert;
    // The first row is sequencial 5, with item 28 and type 2, the values looked up below.
    exclusoes.first();
    // Without this check the next comparison would also pass with two empty texts, as when neither
    // side finds item 28.
    EXPECT_FALSE(exclusoes.fieldByName(QStringLiteral("ItemExcCobert")).asString().isEmpty());
    // The staged description holds at most 50 characters, so the lookup's text is cut to the same
    // length before comparing.
    EXPECT_EQ(exclusoes.fieldByName(QStringLiteral("ItemExcCobert")).asString(),
              lookup->cdsItemExclCobert.lookup(QStringLiteral("id_item_excl_cobert"), {28},
                                               QStringLiteral("de_item_excl_cobert")).toString().left(50));
    EXPECT_EQ(exclusoes.fieldByName(QStringLiteral("TipoExcCobert")).asString(),
              lookup->cdsExclusaoCobert.lookup(QStringLiteral("id_tipo_excl_cobert"), {2},
                                               QStringLiteral("de_tipo_excl_cobert")).toString());
    EXPECT_EQ(exclusoes.fieldByName(QStringLiteral("ItemExcCobert")).displayLabel(), QStringLiteral("Item de Exclusão"));
    EXPECT_EQ(exclusoes.fieldByName(QStringLiteral("TipoExcCobert")).displayLabel(), QStringLiteral("Tipo de Exclusão"));
}

// A missing diagnosis code is a fault of the record, not of the loading: carregar returns no error
// text, the message goes to erros and the row is staged with the code empty.
TEST_F(CargaFixture, AnExcludedDiagnosisWithoutItsCodeIsReportedAndStagedAllTheSame)
{
    ArquivoDux arquivo(2);
    // The last line is built by hand so that it names sequencial 1 and leaves the code's columns
    // blank.
    arquivo.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Plano 1"))
        .exclusao({.sequencial = 1})
        .linha(LinhaDux(QStringLiteral("PA29")).numero(14, 6, 1));
    ASSERT_EQ(carregar(2, arquivo), QString());

    // The message points to the plan's line, 2, whereas the staged row keeps the diagnosis's own
    // line, 4.
    EXPECT_EQ(erros, QStringList({QStringLiteral(
                         "Plano da linha 2: P1: Código identificador de diagnóstico excluido não informado.")}));
    EXPECT_EQ(linhas(dm.cdsCriticaDiagExcCobert, QStringLiteral("id_excl_cobertura;cd_diagnostico;Linha")),
              QStringList({QStringLiteral("1||4")}));
}

// An unknown code answers -1 here, although a phase-2 plan that is not found is staged with 0;
// code that uses both has to keep the two values apart.
TEST_F(CargaFixture, IdPlanoGravadoFindsTheStoredPlanByItsCode)
{
    EXPECT_EQ(carga.IdPlanoGravado(QStringLiteral("P1")), IdPlanoGravado);
    EXPECT_EQ(carga.IdPlanoGravado(QStringLiteral("P9")), -1);
    // The quotes count as part of the code. If the text were spliced into the statement, the
    // condition would hold for the stored plan and the answer would be 41.
    EXPECT_EQ(carga.IdPlanoGravado(QStringLiteral("P1' or '1'='1")), -1);
}

TEST_F(CargaFixture, Phase3EstablishmentsAndLinksAreStagedAndARepeatedLinkOnce)
{
    const QString cnpj1 = CnpjComDigitos(QStringLiteral("112223330001"));
    const QString cnpj2 = CnpjComDigitos(QStringLiteral("445556660001"));
    ArquivoDux arquivo(3);
    arquivo
        .estabelecimento({.idExterno = 17, .cnpj = cnpj1, .razaoSocial = QStringLiteral("  Hospital Um  "),
                          .municipio = 3550308, .novo = QStringLiteral("S"), .cnes = QStringLiteral(" 12345 "),
                          .tipo = 2000, .inicioServico = QStringLiteral("01022001"),
                          .formaContratacao = QStringLiteral("D"), .inicioContrato = QStringLiteral("15032002")})
        .estabelecimento({.idExterno = 18, .cnpj = cnpj2, .novo = QStringLiteral("X"), .tipo = 1000,
                          .inicioContrato = QStringLiteral("31022001")})
        .vinculo(QStringLiteral("P1"), cnpj1)
        .vinculo(QStringLiteral("  P1"), cnpj1)
        .vinculo(QStringLiteral("P1"), cnpj2)
        .vinculo(QStringLiteral("P2"), cnpj1);
    ASSERT_EQ(carregar(3, arquivo), QString());
    EXPECT_EQ(erros, QStringList());

    // Valid dates are staged as dd/mm/yyyy, so 01022001 becomes 01/02/2001. The impossible
    // 31022001 is staged as it came, which keeps the file's text visible in the row. A novo of X
    // is staged empty.
    EXPECT_EQ(linhas(dm.cdsCriticaEstabSaude,
                     QStringLiteral("id_estab_saude;cd_cnpj_estab_saude;nm_razao_social_estab_saude;codigomunicipio;"
                                    "lg_novo;cd_cnes;cd_tipo_estab_saude;dt_vinculo_oper;cd_tipo_contrato_estab_saude;"
                                    "dt_contrato_oper;Linha")),
              QStringList({QStringLiteral("17|%1|Hospital Um|3550308|S|12345|2000|01/02/2001|D|15/03/2002|2").arg(cnpj1),
                           QStringLiteral("18|%1|Hospital de teste|3550308|||1000|||31022001|3").arg(cnpj2)}));
    // The last column is empty because the loading neither accepts nor rejects a link.
    EXPECT_EQ(linhas(dm.cdsCriticaRedeHospitalar),
              QStringList({QStringLiteral("P1|%1|4|").arg(cnpj1), QStringLiteral("P1|%1|6|").arg(cnpj2),
                           QStringLiteral("P2|%1|7|").arg(cnpj1)}));
    // Links name their plan by code only, so phase 3 gives no line a plan key.
    EXPECT_EQ(planosDasLinhas(), QList<int>({0, 0, 0, 0, 0, 0, 0, 0}));
}

// The second loading must clear the tables and also restart the keys: P9 gets 1, not a number
// following the first file's plans.
TEST_F(CargaFixture, ANewLoadingStartsFromEmptyStagingTables)
{
    ASSERT_EQ(carregar(1, Fase1Completo()), QString());
    ASSERT_EQ(carregar(1, ArquivoDux(1).plano({.codigo = QStringLiteral("P9")})), QString());

    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("id_plano_antigo;cd_plano_oper")),
              QStringList({QStringLiteral("1|P9")}));
    // The second file has neither clauses nor bands, so a row found here could only be left over
    // from the first.
    EXPECT_TRUE(dm.cdsCriticaClaImpFinanc.isEmpty());
    EXPECT_TRUE(dm.cdsCriticaFaixaEtaria.isEmpty());
}

// The four callbacks write into one list, so the order in which they are called is checked along
// with their arguments.
TEST_F(CargaFixture, TheLoadingShowsItsMessageThePercentageOfEachLineAndTheTextLines)
{
    QStringList mostrado;
    carga.IniciarProgresso = [&](const QString &mensagem, int total) {
        mostrado.append(QStringLiteral("%1 %2").arg(mensagem).arg(total));
    };
    carga.ProgressoCarga = [&](int posicao, const QString &porcentagem) {
        mostrado.append(QStringLiteral("%1 %2").arg(posicao).arg(porcentagem));
    };
    carga.MostrarProgresso = [&](int total, const QString &prefixo) {
        mostrado.append(QStringLiteral("%1%2").arg(prefixo).arg(total));
    };
    carga.EncerrarProgresso = [&] { mostrado.append(QStringLiteral("fim")); };

    ArquivoDux arquivo(1);
    // The 150 characters take two PA14 lines, which with the header, the plan and the closing line
    // make the total of 5.
    arquivo.plano({.codigo = QStringLiteral("P1")}).clausula(QStringLiteral("PA14"), 1, 1, QString(150, QLatin1Char('a')));
    ASSERT_EQ(carregar(1, arquivo), QString());

    EXPECT_EQ(mostrado, QStringList({QStringLiteral("Carregando os dados e criticando... 5"), QStringLiteral("1 20%"),
                                     QStringLiteral("2 40%"), QStringLiteral("3 60%"), QStringLiteral("Importando 5"),
                                     QStringLiteral("Importando 5"), QStringLiteral("5 100%"), QStringLiteral("fim")}));
}

// The ending must be reached on the error path too, otherwise the display would stay up after a
// stopped loading.
TEST_F(CargaFixture, TheDisplayIsEndedWhenTheLoadingStops)
{
    // A counter rather than a flag, so that ending the display twice fails as well.
    int encerrado = 0;
    carga.EncerrarProgresso = [&] { ++encerrado; };
    // Overwrites columns 94 and 95 of a good plan line. The reading still accepts the file, which
    // carregar checks, so the error comes from the loading.
    const QString plano = Em(LinhaDe(1, [](ArquivoDux &a) { a.plano({.codigo = QStringLiteral("P1")}); }), 94,
                             QStringLiteral("XX"));

    EXPECT_FALSE(carregar(1, ArquivoDux(1).linha(plano)).isEmpty());
    EXPECT_EQ(encerrado, 1);
}

} // namespace
