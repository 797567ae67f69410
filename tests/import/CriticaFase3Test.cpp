#include "CriticaFixture.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

// Twelve digits go in and CnpjComDigitos supplies the two check digits, so the number passes
// validation without their being written by hand.
const QString Cnpj = CnpjComDigitos(QStringLiteral("123456780001"));

struct CasoEstabelecimento
{
    const char *nome;
    std::function<void(EstabelecimentoDux &)> alterar;
    QStringList linhas;
};

class CriticaEstabelecimento : public CriticaFixture, public ::testing::WithParamInterface<CasoEstabelecimento>
{
};

TEST_P(CriticaEstabelecimento, EachFindingIsReportedAndRejectsTheEstablishment)
{
    EstabelecimentoDux estabelecimento{.cnpj = Cnpj};
    GetParam().alterar(estabelecimento);
    ArquivoDux arquivo(3);
    arquivo.estabelecimento(estabelecimento).vinculo(QStringLiteral("P1"), Cnpj);
    ASSERT_EQ(criticar(3, arquivo), QString());

    EXPECT_EQ(erros, GetParam().linhas);
    EXPECT_EQ(linhas(dm.cdsCriticaEstabSaude, QStringLiteral("DadosOK")),
              QStringList({GetParam().linhas.isEmpty() ? QStringLiteral("S") : QStringLiteral("N")}));
    EXPECT_EQ(linhas(dm.cdsCriticaRedeHospitalar), QStringList({QStringLiteral("P1|%1|3|S").arg(Cnpj)}));
    EXPECT_TRUE(adiadas.isEmpty());
}

QString L(const QString &texto)
{
    return QStringLiteral("linha: 2  ") + texto;
}

// Today in the time zone the suite runs the program under: these are made
// before main sets it, when the process still runs on the system's zone.
const QDate DataHoje = QDateTime::currentDateTime().toTimeZone(QTimeZone("America/Sao_Paulo")).date();
// Globals of one source file are initialised in the order they are defined, so DataHoje has to
// stand above the two texts derived from it.
const QString Hoje = DataHoje.toString(QStringLiteral("dd/MM/yyyy"));
const QString Amanha = DataHoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));

// What stands before the colon varies with the rule: the CNPJ for a municipality, the refused
// value for a contracting form, the date for a contract start. With the form absent, that place is
// empty, and a separate line without a line number comes before it.
INSTANTIATE_TEST_SUITE_P(
    Casos, CriticaEstabelecimento,
    ::testing::Values(
        CasoEstabelecimento{"Valido", [](EstabelecimentoDux &) {}, {}},
        CasoEstabelecimento{"Municipio", [](EstabelecimentoDux &e) { e.municipio = 1; },
                            {L(Cnpj + QStringLiteral(": Municípo inválido"))}},
        CasoEstabelecimento{"IndicadorNovo", [](EstabelecimentoDux &e) { e.novo = QStringLiteral("X"); },
                            {L(Cnpj + QStringLiteral(": Indicador de hospital inserido pelo usuário não informado"))}},
        CasoEstabelecimento{"TipoVinculo",
                            [](EstabelecimentoDux &e) {
                                e.tipo = 3000;
                                e.formaContratacao = QStringLiteral("D");
                            },
                            {L(Cnpj + QStringLiteral(": Tipo do vínculo inválido"))}},
        CasoEstabelecimento{"FormaContratacao",
                            [](EstabelecimentoDux &e) {
                                e.tipo = 2000;
                                e.formaContratacao = QStringLiteral("X");
                            },
                            {L(QStringLiteral("X: Tipo de contratualização inválido"))}},
        CasoEstabelecimento{"FormaContratacaoAusente", [](EstabelecimentoDux &e) { e.tipo = 2000; },
                            {QStringLiteral("CNPJ ") + Cnpj + QStringLiteral(": Tipo de contratualização não informado"),
                             L(QStringLiteral(": Tipo de contratualização inválido"))}},
        CasoEstabelecimento{"ContratoAmanha",
                            [](EstabelecimentoDux &e) {
                                e.tipo = 2000;
                                e.formaContratacao = QStringLiteral("I");
                                // The file takes the date without slashes while the message shows
                                // it with them. The copy is needed because remove changes the
                                // string it is called on, and Amanha is const.
                                e.inicioContrato = QString(Amanha).remove(QLatin1Char('/'));
                            },
                            {L(Amanha + QStringLiteral(": Data de início da Contratação não pode ser superior à data atual"))}},
        CasoEstabelecimento{"ContratoHoje",
                            [](EstabelecimentoDux &e) {
                                e.tipo = 2000;
                                e.formaContratacao = QStringLiteral("I");
                                e.inicioContrato = QString(Hoje).remove(QLatin1Char('/'));
                            },
                            {}}),
    [](const ::testing::TestParamInfo<CasoEstabelecimento> &info) { return std::string(info.param.nome); });

TEST_F(CriticaFixture, LinkFindingsGoToTheListOrToTheDeferredMessages)
{
    const QString semDigitos = QStringLiteral("12345678000100");
    const QString outro = CnpjComDigitos(QStringLiteral("987654320001"));
    ArquivoDux arquivo(3);
    arquivo.estabelecimento({.cnpj = Cnpj})
        .estabelecimento({.idExterno = 2, .cnpj = outro})
        .vinculo(QStringLiteral("P1"), semDigitos)
        .vinculo(QStringLiteral("P9"), Cnpj)
        .vinculo(QStringLiteral("P2"), Cnpj)
        .vinculo(QStringLiteral("P2"), outro);
    QStringList progresso;
    critica.MostrarProgresso = [&](int total, const QString &prefixo) { progresso.append(prefixo + QString::number(total)); };
    ASSERT_EQ(criticar(3, arquivo), QString());

    EXPECT_EQ(erros, QStringList({QStringLiteral("linha: 4: CNPJ inválido"), QStringLiteral("linha: 4: CNPJ inexistente"),
                                  QStringLiteral("Plano P2: Plano sem rede, mas com estabelecimentos de saúde vinculados")}));
    EXPECT_EQ(adiadas, QStringList({QStringLiteral("linha: 5  P9: Número de Registro do Plano não importado na Fase 1.")}));
    // Only the P2 rows turn to N. The link with the bad CNPJ and the deferred P9 link keep S
    // although both were reported.
    EXPECT_EQ(linhas(dm.cdsCriticaRedeHospitalar),
              QStringList({QStringLiteral("P1|%1|4|S").arg(semDigitos), QStringLiteral("P9|%1|5|S").arg(Cnpj),
                           QStringLiteral("P2|%1|6|N").arg(Cnpj), QStringLiteral("P2|%1|7|N").arg(outro)}));
    // The number passed is the total and not the position, so two establishments give 2 twice and
    // four links give 4 four times.
    EXPECT_EQ(progresso, QStringList({QStringLiteral("Verificando Estabelecimentos de Saúde 2"),
                                      QStringLiteral("Verificando Estabelecimentos de Saúde 2"),
                                      QStringLiteral("Verificando Vinculações 4"), QStringLiteral("Verificando Vinculações 4"),
                                      QStringLiteral("Verificando Vinculações 4"),
                                      QStringLiteral("Verificando Vinculações 4")}));
    EXPECT_FALSE(dm.cdsPlanoImportacao.isActive());
}

TEST_F(CriticaFixture, TheLastShownLineOutlivesTheAttempt)
{
    ArquivoDux arquivo(3);
    arquivo.estabelecimento({.cnpj = Cnpj}).vinculo(QStringLiteral("P2"), Cnpj);
    const QString linha = QStringLiteral("Plano P2: Plano sem rede, mas com estabelecimentos de saúde vinculados");
    ASSERT_EQ(criticar(3, arquivo), QString());
    EXPECT_EQ(erros, QStringList({linha}));

    // Only the list is emptied here, while the memory of the last shown line remains. The second
    // run reaches the same finding, sees that it equals that line and shows nothing. The fixture
    // resets this memory before each test, otherwise one test could silence another.
    erros.clear();
    ASSERT_EQ(criticar(3, arquivo), QString());
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(UltimaLinhaExibida(), linha);
}

} // namespace
