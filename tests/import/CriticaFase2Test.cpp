/*
 * Checks the phase-2 critique, which judges plan references against the plans already stored,
 * together with their assistance clauses, exclusions and the parts of those exclusions. Arquivo
 * turns a PlanoFase2 into a file, criticar reads and judges it, and the tests compare two separate
 * lists: erros for findings, and adiadas for plans that phase 1 did not bring in. They also read
 * DadosOK on the staged rows, because a finding and the flag of the row it concerns do not always
 * go together. Several tests depend on exact file line numbers, so adding or moving records
 * changes the expected texts.
 */
#include "CriticaFixture.h"

namespace {

struct PlanoFase2
{
    QString codigo = QStringLiteral("P1");
    bool coberturas = true;
    bool exclusoes = true;
    // The sequence number has to stay 1, since Arquivo attaches the three parts to exclusion 1.
    // Cases may change the type, the item or the quantity freely.
    ExclusaoDux exclusao = {.sequencial = 1, .item = 1, .tipo = 2, .quantidade = 3};
    int atendimento = 2;
    int especialidade = 6101;
    QString diagnostico = QStringLiteral("A00");
};

// A phase-2 plan reference of a stored plan with its clauses and one
// exclusion with a part of each kind, all valid unless the case changes
// them.
ArquivoDux Arquivo(const PlanoFase2 &p)
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, p.codigo, QStringLiteral("Plano"));
    if (p.coberturas)
        arquivo.clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre consultas"));
    if (p.exclusoes)
        arquivo.clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui estética"));
    arquivo.exclusao(p.exclusao)
        .atendimentoExcluido(1, p.atendimento)
        .especialidadeExcluida(1, p.especialidade)
        .diagnosticoExcluido(1, p.diagnostico);
    return arquivo;
}

struct CasoPlano
{
    const char *nome;
    std::function<void(PlanoFase2 &)> alterar;
    QStringList linhas;
};

class CriticaPlanoFase2 : public CriticaFixture, public ::testing::WithParamInterface<CasoPlano>
{
};

// The code appears twice, first as part of the line reference and then as the start of the finding
// itself, so the text passed in begins with the colon.
QString L(const char *texto)
{
    return QStringLiteral("Plano da linha 2: P1  P1") + QString::fromUtf8(texto);
}

TEST_P(CriticaPlanoFase2, EachFindingIsReportedWithThePlanLineAndCode)
{
    PlanoFase2 plano;
    GetParam().alterar(plano);
    ASSERT_EQ(criticar(2, Arquivo(plano)), QString());

    EXPECT_EQ(erros, GetParam().linhas);
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("DadosOK")),
              QStringList({GetParam().linhas.isEmpty() ? QStringLiteral("S") : QStringLiteral("N")}));
    EXPECT_TRUE(adiadas.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CriticaPlanoFase2,
    ::testing::Values(
        CasoPlano{"Valido", [](PlanoFase2 &) {}, {}},
        CasoPlano{"SemCobertura", [](PlanoFase2 &p) { p.coberturas = false; },
                  {L(": Cláusula de cobertura assistencial não informada")}},
        CasoPlano{"SemClausulaExclusao", [](PlanoFase2 &p) { p.exclusoes = false; },
                  {L(": Cláusula de exclusão não informada")}},
        CasoPlano{"TipoExclusao", [](PlanoFase2 &p) { p.exclusao.tipo = 3; },
                  {L(": Código do Tipo de Exclusão de Cobertura inválido")}},
        CasoPlano{"ItemExclusao", [](PlanoFase2 &p) { p.exclusao.item = 29; },
                  {L(": Código do Item de Exclusão de Cobertura inválido")}},
        CasoPlano{"Atendimento", [](PlanoFase2 &p) { p.atendimento = 11; },
                  {L(": Tipo de Atendimento do Item de Exclusão inválido")}},
        CasoPlano{"Especialidade", [](PlanoFase2 &p) { p.especialidade = 9999; },
                  {L(": Tipo de Especialidade do Item de Exclusão inválido")}},
        CasoPlano{"Diagnostico", [](PlanoFase2 &p) { p.diagnostico = QStringLiteral("ZZZ"); },
                  {L(": Tipo de Diagnóstico do Item de Exclusão inválido")}}),
    [](const ::testing::TestParamInfo<CasoPlano> &info) { return std::string(info.param.nome); });

// Two ways to be deferred share one file: P9 has a code that is not among the stored plans, and
// the second reference has no code at all. Their messages differ, but both go to adiadas and leave
// erros empty.
TEST_F(CriticaFixture, APlanNotBroughtInByPhase1IsDeferredAndRejectedWithItsRecords)
{
    PlanoFase2 naoImportado;
    naoImportado.codigo = QStringLiteral("P9");
    ArquivoDux arquivo = Arquivo(naoImportado);
    arquivo.planoReferencia(8, QString(), QStringLiteral("Sem código"));
    QStringList progresso;
    critica.MostrarProgresso = [&](int, const QString &prefixo) { progresso.append(prefixo); };
    ASSERT_EQ(criticar(2, arquivo), QString());

    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(adiadas, QStringList({QStringLiteral("linha: 2  P9: Número de Registro do Plano não importado na Fase 1."),
                                    QStringLiteral("linha: 9  : Número de Registro do Plano não informado.")}));
    EXPECT_EQ(linhas(dm.cdsCriticaPlanoAntigo, QStringLiteral("DadosOK")),
              QStringList({QStringLiteral("N"), QStringLiteral("N")}));
    // The second reference brings no records of its own, so each of these tables holds a single
    // row, the one from P9, and it falls with its plan.
    for (ClientDataSet *tabela : {&dm.cdsCriticaClaCobAssist, &dm.cdsCriticaClaExclusao, &dm.cdsCriticaExcCobert})
        EXPECT_EQ(linhas(*tabela, QStringLiteral("DadosOK")), QStringList({QStringLiteral("N")})) << tabela->name().toStdString();
    // Neither plan gets as far as reporting progress, because both are set aside first.
    EXPECT_EQ(progresso, QStringList());
}

TEST_F(CriticaFixture, Phase2ShowsARepeatedLineOnceAndMarksEachRecord)
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Plano"))
        .clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre"))
        .clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui"))
        .exclusao({.sequencial = 1, .item = 29, .tipo = 2, .quantidade = 3})
        .exclusao({.sequencial = 2, .item = 29, .tipo = 2, .quantidade = 1})
        .atendimentoExcluido(1, 11)
        .especialidadeExcluida(2, 6101);
    ASSERT_EQ(criticar(2, arquivo), QString());

    EXPECT_EQ(erros, QStringList({L(": Código do Item de Exclusão de Cobertura inválido"),
                                  L(": Tipo de Atendimento do Item de Exclusão inválido")}));
    // A refused item code does not mark the exclusion rows, which stay S. The refused attendance
    // type does mark its own row as N.
    EXPECT_EQ(linhas(dm.cdsCriticaExcCobert, QStringLiteral("seqexclusao;DadosOK")),
              QStringList({QStringLiteral("1|S"), QStringLiteral("2|S")}));
    EXPECT_EQ(linhas(dm.cdsCriticaAtendExcCobert, QStringLiteral("DadosOK")), QStringList({QStringLiteral("N")}));
    EXPECT_EQ(linhas(dm.cdsCriticaEspecExcCobert, QStringLiteral("DadosOK")), QStringList({QStringLiteral("S")}));
    EXPECT_EQ(linhas(dm.cdsCriticaClaCobAssist, QStringLiteral("DadosOK")), QStringList({QStringLiteral("S")}));
}

TEST_F(CriticaFixture, AnExclusionWithoutQuantityIsJudgedByItsOwnParts)
{
    PlanoFase2 plano;
    // A quantity of 0 is accepted as long as the exclusion has parts. The second half repeats it
    // without parts, and there the quantity is required.
    plano.exclusao.quantidade = 0;
    ArquivoDux comPartes = Arquivo(plano);
    ASSERT_EQ(criticar(2, comPartes), QString());
    EXPECT_EQ(erros, QStringList());

    // Both runs add to the same list, and a failed EXPECT does not stop the test, so clearing it
    // keeps findings of the first run out of the second comparison.
    erros.clear();
    ArquivoDux semPartes(2);
    semPartes.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Plano"))
        .clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre"))
        .clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui"))
        .exclusao({.sequencial = 1, .item = 1, .tipo = 2, .quantidade = 0});
    ASSERT_EQ(criticar(2, semPartes), QString());
    // This finding names the plan as Plano P1 and not by the bare code, so the replacement turns
    // the text from L into Plano da linha 2: P1  Plano P1: and leaves the rest as it is.
    EXPECT_EQ(erros, QStringList({L(": Quantidade limite por ano do item de exclusão de cobertura não informada")
                                      .replace(QStringLiteral("P1  P1:"), QStringLiteral("P1  Plano P1:"))}));
    EXPECT_EQ(linhas(dm.cdsCriticaExcCobert, QStringLiteral("DadosOK")), QStringList({QStringLiteral("N")}));
}

} // namespace

// Known and unknown plans in turn, the known one's code in other letters:
// each plan's records are judged with their own plan, whatever came before.
TEST_F(CriticaFixture, EachPlanOfAFileIsJudgedWithItsOwnRecordsWhateverCameBefore)
{
    ArquivoDux arquivo(2);
    // The number serves as both the plan's and the exclusion's sequence, so the three plans have
    // distinct exclusions and a part judged with the wrong plan would show up in the flags.
    const auto plano = [&](int sequencial, const QString &codigo) {
        arquivo.planoReferencia(sequencial, codigo, QStringLiteral("Plano"))
            .clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre consultas"))
            .clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui estética"))
            .exclusao({.sequencial = sequencial, .item = 1, .tipo = 2, .quantidade = 3})
            .atendimentoExcluido(sequencial, 2)
            .especialidadeExcluida(sequencial, 6101)
            .diagnosticoExcluido(sequencial, QStringLiteral("A00"));
    };
    plano(1, QStringLiteral("P9"));
    // The stored code is P1, so this plan is found only if letter case is ignored. It sits between
    // two unknown plans to show that neither of them affects its verdict.
    plano(2, QStringLiteral("p1"));
    plano(3, QStringLiteral("P8"));
    ASSERT_EQ(criticar(2, arquivo), QString());

    EXPECT_EQ(erros, QStringList()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(adiadas, QStringList({QStringLiteral("linha: 2  P9: Número de Registro do Plano não importado na Fase 1."),
                                    QStringLiteral("linha: 16  P8: Número de Registro do Plano não importado na Fase 1.")}));
    const QStringList esperado{QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N")};
    for (ClientDataSet *tabela : {&dm.cdsCriticaPlanoAntigo, &dm.cdsCriticaClaCobAssist, &dm.cdsCriticaClaExclusao,
                                  &dm.cdsCriticaExcCobert})
        EXPECT_EQ(linhas(*tabela, QStringLiteral("DadosOK")), esperado) << tabela->name().toStdString();
    // Parts of a deferred plan's exclusions get no verdict: the diagnosis flags stay empty for P9
    // and P8, although the exclusions above them are N.
    EXPECT_EQ(linhas(dm.cdsCriticaDiagExcCobert, QStringLiteral("DadosOK")),
              QStringList({QString(), QStringLiteral("S"), QString()}));
}
