/*
 * Tests the rules for health establishments and for linking them to plans, against a real database
 * connection supplied by the base fixture. Rows reach the tables in two ways: raw SQL, which
 * bypasses the datasets' checks, and the datasets themselves, whose edits are written only by
 * applyUpdates. Rule failures come out as lines in a list when the checks are called directly, and
 * as a presented message plus SilentAbort when a post or delete triggers them. The last two tests
 * cover batch linking, first its counts and summary, then its recovery after the database refuses
 * a write.
 */
#include "RegistroFixture.h"
#include "SilentAbort.h"
#include "UDmMunicipio.h"
#include "UdmEstabSaude.h"
#include "UdmPlanoEstabSaude.h"

#include <QDate>

namespace {

class Estabelecimento : public RegistroFixture
{
protected:
    // The order matters: the base fixture provides the connection, and estab is built on both it
    // and municipio. The municipality lookup is opened here because the establishments' Municipio
    // field takes its name from it.
    void SetUp() override
    {
        RegistroFixture::SetUp();
        municipio = std::make_unique<TdmMunicipio>(*conexao);
        municipio->cdsLkpMunicipios.open();
        estab = std::make_unique<TdmEstabSaude>(*conexao, *municipio);
    }

    // Takes things down in the reverse of SetUp: estab goes before the municipio it was built on,
    // and both before the base fixture.
    void TearDown() override
    {
        estab.reset();
        municipio.reset();
        RegistroFixture::TearDown();
    }

    // Closes before changing the parameter, so that open runs the query again for the new id.
    // Passing 0 gives an empty dataset to append to, since the tests write no row with that id.
    void abrir(int id)
    {
        ClientDataSet &e = estab->cdsEstabSaude;
        e.close();
        e.params().setValue(QStringLiteral("ID_ESTAB_SAUDE"), id);
        e.open();
    }

    void gravar(int id, const QString &cnpj)
    {
        // The first arg fills both places marked %1, so id 2 also gives the name 'Hospital 2'; the
        // second arg then fills %2.
        exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, nm_razao_social_estab_saude, "
                            "codigomunicipio, lg_novo, cd_tipo_estab_saude) VALUES (%1, '%2', 'Hospital %1', 3550308, 'S', 1000)")
                 .arg(id)
                 .arg(cnpj));
    }

    // Declared ahead of estab so that, even without TearDown, members are destroyed in the right
    // order, estab first.
    std::unique_ptr<TdmMunicipio> municipio;
    std::unique_ptr<TdmEstabSaude> estab;
};

} // namespace

TEST_F(Estabelecimento, ANewOneGetsTheNextIdentifierAndIsCheckedOnSave)
{
    abrir(0);
    ClientDataSet &e = estab->cdsEstabSaude;
    e.append();
    // The table is empty, so the identifier given on append is 1. It is already set before the
    // record is posted.
    EXPECT_EQ(e.fieldByName(QStringLiteral("id_estab_saude")).asInteger(), 1);
    EXPECT_EQ(e.fieldByName(QStringLiteral("lg_novo")).asString(), QStringLiteral("S"));
    set(e, "cd_cnpj_estab_saude", QStringLiteral("11111111111111"));
    // The reason goes to the presenter together with the field to focus, and SilentAbort only
    // stops the post. The record stays open, so the values below complete the same one.
    EXPECT_THROW(e.post(), SilentAbort);
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QStringLiteral("CNPJ inválido")});
    EXPECT_EQ(TestPresenter::global().focusedFields(), QStringList{QStringLiteral("cd_cnpj_estab_saude")});

    set(e, "cd_cnpj_estab_saude", QStringLiteral("11222333000181"));
    set(e, "nm_razao_social_estab_saude", QStringLiteral("Hospital Central"));
    set(e, "codigomunicipio", 3550308);
    set(e, "cd_tipo_estab_saude", TdmEstabSaude::VinculoProprio);
    e.post();
    // Only the code 3550308 was set; the name is looked up from it.
    EXPECT_EQ(e.fieldByName(QStringLiteral("Municipio")).asString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(e.applyUpdates(0), 0);
    // The next identifier moves on to 2 once applyUpdates has written the first row.
    EXPECT_EQ(estab->NovoIdEstabelecimento(), 2);
}

TEST_F(Estabelecimento, Rules)
{
    // This row makes its CNPJ a taken one for the "CNPJ of another" case, and is opened itself at
    // the end of the test.
    gravar(1, QStringLiteral("11222333000181"));
    const QString c = QStringLiteral("CNPJ 12ABC34501DE35: ");
    // Worked out from today, because the rule compares with the current date: tomorrow is refused
    // and today is still accepted.
    const QDate amanha = QDate::currentDate().addDays(1);
    // One establishment and the lines it should give. The QVariant members let a case leave a
    // field null by writing {}, and an empty linhas means that no rule objects.
    struct Caso
    {
        const char *nome;
        QString cnpj;
        QVariant vinculo;
        QVariant contratacao;
        QVariant contrato;
        QStringList linhas;
    };
    // The cases pair up around the kind of bond: 1000 passes with no contracting type, while 2000
    // asks for one. Each case breaks a single rule or none, except the one whose name announces
    // two lines.
    const Caso casos[] = {
        {"own, nothing else", "12ABC34501DE35", 1000, {}, {}, {}},
        {"empty CNPJ gives two lines", "", 1000, {}, {},
         {": CNPJ da entidade hospitalar não informado", "CNPJ : CNPJ inválido"}},
        {"CNPJ of another", "11222333000181", 1000, {}, {}, {"CNPJ 11222333000181: CNPJ já cadastrado."}},
        {"no bond", "12ABC34501DE35", {}, QStringLiteral("D"), {},
         {c + "Tipo de vínculo não informado"}},
        {"contracted without contracting type", "12ABC34501DE35", 2000, {}, {},
         {c + "Tipo de contratualização não informado"}},
        {"contract tomorrow", "12ABC34501DE35", 2000, QStringLiteral("D"), amanha.toString(Qt::ISODate),
         {c + "Data do contrato superior à data atual"}},
        {"contract today", "12ABC34501DE35", 2000, QStringLiteral("I"), QDate::currentDate().toString(Qt::ISODate), {}},
    };
    for (const Caso &k : casos) {
        abrir(0);
        ClientDataSet &e = estab->cdsEstabSaude;
        e.append();
        set(e, "cd_cnpj_estab_saude", k.cnpj);
        set(e, "nm_razao_social_estab_saude", QStringLiteral("Hospital"));
        set(e, "codigomunicipio", 3550308);
        set(e, "cd_tipo_estab_saude", k.vinculo);
        set(e, "cd_tipo_contrato_estab_saude", k.contratacao);
        set(e, "dt_contrato_oper", k.contrato);
        ListaErros lista;
        // Called directly with a list, the check collects its lines there, so several can be
        // compared at once and no post is needed.
        estab->CriticarEstabelecimento(e, &lista);
        EXPECT_EQ(lista, k.linhas) << k.nome;
        // Drops the record unposted, so no case leaves a row that could count as a duplicate for
        // the next.
        e.cancel();
    }
    // The stored row holds the very CNPJ that was reported as taken above. Opened as itself it
    // must give no line, or no saved establishment could be edited again.
    abrir(1);
    estab->cdsEstabSaude.edit();
    ListaErros propria;
    estab->CriticarEstabelecimento(estab->cdsEstabSaude, &propria);
    EXPECT_TRUE(propria.isEmpty()) << "its own CNPJ counted as another's";
    EXPECT_TRUE(estab->ExisteCNPJ(QStringLiteral("11222333000181")));
    // The quotes must count as part of the value looked for. No stored CNPJ equals this text, so
    // the answer is false although the table has a row.
    EXPECT_FALSE(estab->ExisteCNPJ(QStringLiteral("x' OR '1'='1")));
}

TEST_F(Estabelecimento, OneInANetworkCannotBeDeleted)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    gravar(1, QStringLiteral("11222333000181"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1)"));
    abrir(1);
    // The delete is stopped before the row leaves the dataset, so the count below is still 1.
    EXPECT_THROW(estab->cdsEstabSaude.remove(), SilentAbort);
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("Este estabelecimento de saúde não pode ser excluído, pois faz parte da rede "
                                         "hospitalar de algum plano.")});
    EXPECT_EQ(estab->cdsEstabSaude.recordCount(), 1);
    // The link is removed behind the dataset's back and the dataset is not reopened: the second
    // remove passes because the links are looked up at the time of each delete.
    exec(QStringLiteral("DELETE FROM RL_PLANO_ESTAB_SAUDE"));
    estab->cdsEstabSaude.remove();
    // Until this call the row is gone from the dataset alone; the count of the table is taken
    // after it.
    EXPECT_EQ(estab->cdsEstabSaude.applyUpdates(0), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_ESTAB_SAUDE")), 0);
}

TEST_F(Estabelecimento, BatchLinkingSummarisesLinksAndErrors)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    gravarPlanoValido(2, QStringLiteral("B"));
    // Kept out of the first batch: plan 3 serves the second one, as the plan without a hospital
    // network.
    gravarPlanoValido(3, QStringLiteral("S"), QStringLiteral("S"));
    gravar(1, QStringLiteral("11222333000181"));
    gravar(2, QStringLiteral("12ABC34501DE35"));
    gravar(3, QStringLiteral("00000000000000"));
    // The plan comes first, then the establishment: plan 2 already has establishment 3, which is
    // the one pair the batch must report.
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (2, 3)"));

    TdmPlanoEstabSaude vinculos(*conexao);
    // Plain in-memory lists standing for the user's selection. The batch takes the ids from them
    // and also the codes and names quoted in its error lines.
    ClientDataSet planos, estabelecimentos;
    planos.addField({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer});
    planos.addField({.name = QStringLiteral("nm_comercial_plano"), .type = FieldType::String, .size = 60});
    planos.addField({.name = QStringLiteral("cd_plano_oper"), .type = FieldType::String, .size = 20});
    planos.createDataSet();
    for (int id : {1, 2}) {
        planos.append();
        set(planos, "id_plano_antigo", id);
        set(planos, "cd_plano_oper", id == 1 ? QStringLiteral("A") : QStringLiteral("B"));
        set(planos, "nm_comercial_plano", QStringLiteral("Plano %1").arg(id == 1 ? "A" : "B"));
        planos.post();
    }
    estabelecimentos.addField({.name = QStringLiteral("id_estab_saude"), .type = FieldType::Integer});
    estabelecimentos.addField({.name = QStringLiteral("nm_razao_social_estab_saude"), .type = FieldType::String, .size = 60});
    estabelecimentos.addField({.name = QStringLiteral("cd_cnpj_estab_saude"), .type = FieldType::String, .size = 14});
    estabelecimentos.createDataSet();
    for (int id : {1, 2, 3}) {
        estabelecimentos.append();
        set(estabelecimentos, "id_estab_saude", id);
        set(estabelecimentos, "nm_razao_social_estab_saude", QStringLiteral("Hospital %1").arg(id));
        set(estabelecimentos, "cd_cnpj_estab_saude", id == 3 ? QStringLiteral("00000000000000") : QStringLiteral("x"));
        estabelecimentos.post();
    }
    const auto resultado = vinculos.VincularEmLote(planos, estabelecimentos, *plano);
    // Two plans by three establishments make 6 pairs; one exists already, so 5 are added and 1 is
    // reported. The table then holds 6 links, and the existing pair did not stop the others.
    EXPECT_EQ(resultado.incluidos, 5);
    EXPECT_EQ(resultado.erros, QStringList{QStringLiteral("O Estabelecimento de Saúde 00000000000000 - Hospital 3 já está "
                                                          "vinculado à rede do plano B - Plano B")});
    EXPECT_EQ(resultado.Resumo(),
              QStringLiteral("5 vínculos de rede hospitalar incluídos com sucesso.\r1 erros ocorridos."));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM RL_PLANO_ESTAB_SAUDE")), 6);

    // Turns the row of plan A into plan 3, then drops plan B, so that the second batch has a
    // single plan.
    planos.first();
    planos.edit();
    set(planos, "id_plano_antigo", 3);
    set(planos, "cd_plano_oper", QStringLiteral("S"));
    set(planos, "nm_comercial_plano", QStringLiteral("Sem rede"));
    planos.post();
    planos.last();
    planos.remove();
    const auto semRede = vinculos.VincularEmLote(planos, estabelecimentos, *plano);
    // A plan without a network is refused once as a whole: three establishments give one error
    // line, not three.
    EXPECT_EQ(semRede.incluidos, 0);
    EXPECT_EQ(semRede.erros, QStringList{QStringLiteral("O plano S - Sem rede não pode ser vinculado a estabelecimentos "
                                                        "de saúde, pois não possui rede hospitalar")});
    EXPECT_EQ(semRede.Resumo(), QStringLiteral("Nenhum vínculo de rede hospitalar foi incluído.\r1 erros ocorridos."));
    // Built by hand to reach the remaining wordings: the plural text is used for 1 as well, and an
    // empty error list gets a sentence of its own. A carriage return parts the two sentences.
    const TdmPlanoEstabSaude::ResultadoVinculacao umVinculo{1, {}};
    EXPECT_EQ(umVinculo.Resumo(),
              QStringLiteral("1 vínculos de rede hospitalar incluídos com sucesso.\rNenhum erro ocorrido."));
}

TEST_F(Estabelecimento, ALinkTheDatabaseRefusesIsDroppedSoTheNextBatchStillLinks)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    gravar(1, QStringLiteral("11222333000181"));
    gravar(2, QStringLiteral("12ABC34501DE35"));
    // Stands for anything the engine refuses at write time (another copy of
    // the program linking the same pair a moment earlier, a full disk).
    recusar({"recusa", "BEFORE INSERT ON RL_PLANO_ESTAB_SAUDE", "NEW.id_estab_saude = 1", "vínculo recusado"});

    // Builds a list of one row with just its id set. The text fields are those of both kinds of
    // list together, so the same helper serves plans and establishments; they stay null here.
    const auto lista = [&](ClientDataSet &ds, const char *id, int valor) {
        ds.addField({.name = QString::fromLatin1(id), .type = FieldType::Integer});
        for (const char *campo : {"cd_plano_oper", "nm_comercial_plano", "cd_cnpj_estab_saude", "nm_razao_social_estab_saude"})
            ds.addField({.name = QString::fromLatin1(campo), .type = FieldType::String, .size = 60});
        ds.createDataSet();
        ds.append();
        set(ds, id, valor);
        ds.post();
    };
    // The same object runs both batches on purpose: a refused link left pending inside it would be
    // sent again with the second batch and make that fail too.
    TdmPlanoEstabSaude vinculos(*conexao);
    ClientDataSet planos, recusado, aceito;
    lista(planos, "id_plano_antigo", 1);
    lista(recusado, "id_estab_saude", 1);
    lista(aceito, "id_estab_saude", 2);
    // A write refused by the database comes out as DataSetError, unlike a pair already linked,
    // which is only listed in erros. The message must still carry the engine's own text.
    try {
        vinculos.VincularEmLote(planos, recusado, *plano);
        FAIL() << "a refused link was reported as written";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("vínculo recusado"))) << e.message().toStdString();
    }

    const auto resultado = vinculos.VincularEmLote(planos, aceito, *plano);
    EXPECT_EQ(resultado.incluidos, 1);
    EXPECT_TRUE(resultado.erros.isEmpty());
    // The one link in the table must be that of establishment 2, which shows that the refused one
    // was neither written nor tried again with success.
    conexao->AbrirConsulta(QStringLiteral("SELECT id_estab_saude FROM RL_PLANO_ESTAB_SAUDE"));
    EXPECT_EQ(conexao->qryGeneric.asInteger(QStringLiteral("id_estab_saude")), 2);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM RL_PLANO_ESTAB_SAUDE")), 1);
}
