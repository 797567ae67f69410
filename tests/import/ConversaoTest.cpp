/*
 * Checks how the loading stops at a field that cannot be converted. Each case takes valid lines
 * from the builder, writes a bad value over some columns of the last one, and gives the line and
 * text expected in the error. The parameterized test loads the lines and compares both the error
 * carregar returns and UltimaMensagemErro. A last test checks what stays in the staging tables
 * after such a stop.
 */
#include "CargaFixture.h"

namespace {

QString Plano()
{
    return LinhaDe(1, [](ArquivoDux &a) { a.plano({.codigo = QStringLiteral("P1")}); });
}

QString Referencia()
{
    return LinhaDe(2, [](ArquivoDux &a) { a.planoReferencia(1, QStringLiteral("P1"), QStringLiteral("Plano 1")); });
}

QString Exclusao()
{
    return LinhaDe(2, [](ArquivoDux &a) { a.exclusao({.sequencial = 1}); });
}

// Em replaces as many characters as the text has, so the columns after it stay in place as long as
// the line reaches that far. The text must fill the whole field to replace its value.
QString Linha(int fase, const std::function<void(ArquivoDux &)> &montar, int coluna, const QString &texto)
{
    return Em(LinhaDe(fase, montar), coluna, texto);
}

struct CasoConversao
{
    const char *nome;
    int fase;
    QStringList dados;
    int linhaParada;
    // The loading's own message, left in UltimaMensagemErro; empty when the
    // conversion's text stands alone.
    QString mensagem;
    // What the returned error says before ", na linha N do arquivo".
    QString texto;
};

// GoogleTest finds this by the parameter's type and prints the case's name; without it a failure
// would show the raw bytes of the struct. It has to stay in the same namespace as CasoConversao.
void PrintTo(const CasoConversao &caso, std::ostream *saida)
{
    *saida << caso.nome;
}

// For fields with a message of their own, which is then both the returned text and the one left in
// UltimaMensagemErro.
CasoConversao Propria(const char *nome, int fase, const QStringList &dados, int linha, const QString &mensagem)
{
    return {nome, fase, dados, linha, mensagem, mensagem};
}

const auto Pa14 = [](ArquivoDux &a) { a.clausula(QStringLiteral("PA14"), 1, 1, QStringLiteral("texto")); };
const auto Pa17 = [](ArquivoDux &a) { a.faixaEtaria(0, 99, 0); };
const auto Pa27 = [](ArquivoDux &a) { a.atendimentoExcluido(1, 2); };
const auto Pa28 = [](ArquivoDux &a) { a.especialidadeExcluida(1, 2); };
const auto Pa29 = [](ArquivoDux &a) { a.diagnosticoExcluido(1, QStringLiteral("A00")); };
// Type 2000 replaces the builder's default of 1000 because the contract date case needs it: with
// type 1000 a bad contract date is staged as written and does not stop the loading.
const auto Pa32 = [](ArquivoDux &a) {
    a.estabelecimento({.cnpj = CnpjComDigitos(QStringLiteral("112223330001")), .tipo = 2000});
};

std::vector<CasoConversao> Casos()
{
    const QString X = QStringLiteral("X");
    // The bad line comes last, after the plan or exclusion it belongs to, so linhaParada is one
    // more than the number of lines given. In LaterClauseNumberInsideAText the second PA14 line is
    // numbered 002 and so continues the text of the line before; its clause number has no message
    // of its own, and the bare conversion text is expected, as for the sequence of PA26. Bad
    // values are not just letters: blanks fail for the coverage, an inner blank in "1 2" for the
    // quantity, a decimal point in "012.5" for the percentage, and 31 February for a date.
    return {
        Propria("Contracting", 1, {Em(Plano(), 94, QStringLiteral("XX"))}, 2,
                QStringLiteral("Código tipo de contratação com valor inválido")),
        Propria("Segmentation", 1, {Em(Plano(), 96, QStringLiteral("0X"))}, 2,
                QStringLiteral("Código tipo de segmentação com valor inválido")),
        Propria("Coverage", 1, {Em(Plano(), 98, QStringLiteral("  "))}, 2,
                QStringLiteral("Código tipo de abrangência com valor inválido")),
        Propria("Modality", 1, {Em(Plano(), 100, QStringLiteral("XX"))}, 2,
                QStringLiteral("Código modalidade de financiamneto com valor inválido")),
        Propria("AtTheSecondPlan", 1, {Plano(), Em(Plano(), 94, QStringLiteral("XX"))}, 3,
                QStringLiteral("Código tipo de contratação com valor inválido")),
        Propria("ReadjustmentType", 1,
                {Plano(), Linha(1, [](ArquivoDux &a) { a.clausulaReajuste(1, 1, 1, QStringLiteral("t")); }, 20, X)}, 3,
                QStringLiteral("Número identificador do tipo de cláusula reajuste com valor inválido")),
        Propria("PriceIndexOfType1", 1,
                {Plano(), Linha(1, [](ArquivoDux &a) { a.clausulaReajuste(1, 1, 1, QStringLiteral("t")); }, 21, X)}, 3,
                QStringLiteral("Número identificador do índice de correção do plano com valor inválido")),
        Propria("ClauseNumber", 1,
                {Plano(), Linha(1, [](ArquivoDux &a) { a.clausulaReajuste(1, 2, 0, QStringLiteral("t")); }, 14,
                                QStringLiteral("00000X"))},
                3, QStringLiteral("Número sequencial da cláusula / ou sequencial da linha com valor inválido.")),
        Propria("ImpactType", 1, {Plano(), Linha(1, Pa14, 20, X)}, 3,
                QStringLiteral("Número identificador do tipo de cláusula de impacto com valor inválido")),
        Propria("RescissionType", 1,
                {Plano(), Linha(1, [](ArquivoDux &a) { a.clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("t")); },
                                20, X)},
                3, QStringLiteral("Número identificador do tipo de cláusula de rescisão com valor inválido")),
        Propria("AgeBandClauseType", 1,
                {Plano(), Linha(1, [](ArquivoDux &a) { a.clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("t")); },
                                20, X)},
                3, QStringLiteral("Número identificador do tipo de cláusula de faixa etária com valor inválido")),
        Propria("FirstAge", 1, {Plano(), Linha(1, Pa17, 20, QStringLiteral("1X"))}, 3,
                QStringLiteral("Idade inicial de faixa etária com valor inválido")),
        Propria("LastAge", 1, {Plano(), Linha(1, Pa17, 22, QStringLiteral("X9"))}, 3,
                QStringLiteral("Idade final de faixa etária com valor inválido")),
        Propria("Percentage", 1, {Plano(), Linha(1, Pa17, 24, QStringLiteral("012.5"))}, 3,
                QStringLiteral("Percentual de faixa etária com valor inválido")),
        {"LaterClauseNumberInsideAText", 1,
         {Plano(), LinhaDe(1, Pa14),
          Em(Em(LinhaDe(1, Pa14), 14, QStringLiteral("00000X")), 21, QStringLiteral("002"))},
         4, QString(), QStringLiteral("'00000X' não é um valor inteiro válido")},
        Propria("ExclusionSequence", 2, {Referencia(), Em(Exclusao(), 14, QStringLiteral("X00001"))}, 3,
                QStringLiteral("Número sequencial da exclusão de cobertura com valor inválido")),
        Propria("ExclusionItem", 2, {Referencia(), Em(Exclusao(), 20, QStringLiteral("XX"))}, 3,
                QStringLiteral("Código do item de exclusão de cobertura com valor inválido")),
        Propria("ExclusionType", 2, {Referencia(), Em(Exclusao(), 22, X)}, 3,
                QStringLiteral("Código do tipo de exclusão de cobertura com valor inválido")),
        Propria("ExclusionQuantity", 2, {Referencia(), Em(Exclusao(), 23, QStringLiteral("1 2"))}, 3,
                QStringLiteral("Quantidade limite de acesso ao item de exclusão de cobertura com valor inválido")),
        {"OtherExclusionsSequence", 2,
         {Referencia(), Exclusao(),
          Linha(2, [](ArquivoDux &a) { a.outrasExclusoes(1, QStringLiteral("t")); }, 14, QStringLiteral("00000X"))},
         4, QString(), QStringLiteral("'00000X' não é um valor inteiro válido")},
        Propria("CareTypeSequence", 2, {Referencia(), Exclusao(), Linha(2, Pa27, 14, QStringLiteral("00000X"))}, 4,
                QStringLiteral("Número sequencial da exclusão de cobertura a qual se refere atendimento excluído "
                               "com valor inválido")),
        Propria("CareType", 2, {Referencia(), Exclusao(), Linha(2, Pa27, 20, QStringLiteral("X2"))}, 4,
                QStringLiteral("Número identificador do tipo do atendimento excluido da cobertura com valor inválido")),
        Propria("SpecialitySequence", 2, {Referencia(), Exclusao(), Linha(2, Pa28, 14, QStringLiteral("00000X"))}, 4,
                QStringLiteral("Número sequencial da exclusão de cobertura a qual se refere a especialidade excluída "
                               "com valor inválido")),
        Propria("Speciality", 2, {Referencia(), Exclusao(), Linha(2, Pa28, 20, QStringLiteral("0X002"))}, 4,
                QStringLiteral("Número identificador do tipo da especialidade excluída da cobertura com valor "
                               "inválido")),
        Propria("DiagnosisSequence", 2, {Referencia(), Exclusao(), Linha(2, Pa29, 14, QStringLiteral("00000X"))}, 4,
                QStringLiteral("Número sequencial da exclusão de diagnóstico a qual se refere o texto com valor "
                               "inválido")),
        Propria("EstablishmentId", 3, {Linha(3, Pa32, 5, QStringLiteral("X"))}, 2,
                QStringLiteral("Número identificador entidade hospitalar com valor inválido")),
        Propria("Municipality", 3, {Linha(3, Pa32, 88, QStringLiteral("355030X"))}, 2,
                QStringLiteral("Código do município com valor inválido")),
        Propria("LinkType", 3, {Linha(3, Pa32, 103, QStringLiteral("20X0"))}, 2,
                QStringLiteral("Código identificador do tipo de entidade hospitalar com valor inválido")),
        Propria("StartOfServiceOn31February", 3, {Linha(3, Pa32, 107, QStringLiteral("31022001"))}, 2,
                QStringLiteral("Data de vinculo com valor inválido")),
        Propria("ContractDateOfAContractedLink", 3, {Linha(3, Pa32, 116, QStringLiteral("3102200X"))}, 2,
                QStringLiteral("Data de contrato com valor inválido para tipo de vinculo contratualizado")),
    };
}

// CargaFixture brings the files, the staging tables and the loader; the second base gives
// GetParam. GoogleTest builds a new object for each case, so carga is new each time.
class Conversao : public CargaFixture, public ::testing::WithParamInterface<CasoConversao>
{
};

TEST_P(Conversao, StopsTheLoadingNamingTheFieldAndTheLine)
{
    const CasoConversao &caso = GetParam();
    ArquivoDux arquivo(caso.fase);
    for (const QString &dado : caso.dados)
        arquivo.linha(dado);

    // The second arg fills the lowest marker left in the string, so a texto containing something
    // like %1 would receive the line number in its place.
    EXPECT_EQ(carregar(caso.fase, arquivo), QStringLiteral("%1, na linha %2 do arquivo").arg(caso.texto).arg(caso.linhaParada));
    // In the two cases with an empty mensagem this also requires that no message from an earlier
    // loading is left behind.
    EXPECT_EQ(UltimaMensagemErro(), caso.mensagem);
}

// The name becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Carga, Conversao, ::testing::ValuesIn(Casos()),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(CargaFixture, AStopKeepsWhatWasStagedBeforeIt)
{
    ArquivoDux arquivo(1);
    // The lines are 2 for the plan, 3 for the age band and 4 for a second plan, whose segmentation
    // in columns 96-97 is not a number.
    arquivo.plano({.codigo = QStringLiteral("P1")}).faixaEtaria(0, 99, 0).linha(Em(Plano(), 96, QStringLiteral("XX")));

    EXPECT_FALSE(carregar(1, arquivo).isEmpty());
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("cd_plano_oper;Linha")), QStringList({QStringLiteral("P1|2")}));
    // The row begun for the second plan must be dropped: a table left inserting would still hold a
    // half-filled record.
    EXPECT_EQ(dm.cdsCriticaPlanoAntigo.state(), DataSetState::Browse);
    EXPECT_EQ(dm.cdsCriticaFaixaEtaria.recordCount(), 1);
}

} // namespace
