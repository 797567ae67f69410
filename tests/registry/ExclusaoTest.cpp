/*
 * Checks the coverage exclusions of a plan: which items, specialities and diagnoses a segmentation
 * offers, how exclusions are numbered, validated and deleted, and how a repeated care type is
 * refused. The tests open plan 1 and put it in edit before changing its exclusions, whose datasets
 * are reached through the plan module. Changes to exclusions are posted in their own dataset but
 * reach the tables through applyUpdates on the plan. Validation either fills a list of lines or,
 * without a list, shows a message and throws SilentAbort.
 */
#include "RegistroFixture.h"
#include "SilentAbort.h"

namespace {

// Starts with plan 1, code E, already stored; that code is the prefix "Plano E: " of the expected
// lines.
class Exclusao : public RegistroFixture
{
protected:
    void SetUp() override
    {
        RegistroFixture::SetUp();
        // Switched on before a plan is opened, because the tests read the lists of available
        // specialities and diagnoses.
        plano->DefinirCarregarListas(true);
        gravarPlanoValido(1, QStringLiteral("E"));
    }

    // Changes the segmentation and leaves the plan in edit, unposted. The caller decides whether
    // to cancel, as the table of cases does, or to post.
    void segmentacao(int codigo)
    {
        plano->cdsPlanoAntigo.edit();
        set(plano->cdsPlanoAntigo, "id_tipo_segm", codigo);
    }

    // Appends an exclusion and leaves it unposted, so a test can read the identifier it was given
    // or validate it first. The plan must be in edit before the call.
    void novaExclusao(int tipo, const QVariant &item)
    {
        ClientDataSet &e = plano->cdsExcCobert;
        e.append();
        set(e, "id_tipo_excl_cobert", tipo);
        set(e, "id_item_excl_cobert", item);
    }
};

} // namespace

TEST_F(Exclusao, TheSegmentationDecidesItemsSpecialitiesAndDiagnosesOnOffer)
{
    abrirPlano(1);
    struct Caso
    {
        int segmentacao;
        const char *odontologico;
        int itens;
        bool especialidadesOdontologicas;
    };
    // Code 1 offers no dental content, code 4 is limited to 6 items, and code 8 keeps all 28 items
    // while its specialities and diagnoses are the dental ones. The item count therefore does not
    // follow from the dental flag.
    const Caso casos[] = {{1, "N", 28, false}, {4, "S", 6, true}, {8, "S", 28, true}};
    for (const Caso &c : casos) {
        segmentacao(c.segmentacao);
        EXPECT_EQ(plano->Odontologico(), QLatin1String(c.odontologico)) << c.segmentacao;
        EXPECT_EQ(plano->ItensPermitidos().size(), c.itens) << c.segmentacao;
        ClientDataSet &esp = plano->cdsEspecDisponiveis;
        // The next line reads the current row, so an empty list has to stop the test here.
        ASSERT_FALSE(esp.isEmpty());
        // Identifiers above 22300 stand for the dental specialities in this check; the current row
        // is enough to tell which list was loaded.
        EXPECT_EQ(esp.fieldByName(QStringLiteral("ID_ESPECIALIDADE")).asInteger() > 22300, c.especialidadesOdontologicas);
        EXPECT_EQ(plano->cdsDiagDisponiveis.recordCount(), c.especialidadesOdontologicas ? 15 : 2030) << c.segmentacao;
        // Restores the stored segmentation before the next case edits the plan again.
        plano->cdsPlanoAntigo.cancel();
    }
    // With no valid segmentation the flag and both lists are empty, yet the allowed items still
    // start with the first entry.
    segmentacao(0);
    EXPECT_EQ(plano->Odontologico(), QString());
    EXPECT_TRUE(plano->cdsEspecDisponiveis.isEmpty());
    EXPECT_TRUE(plano->cdsDiagDisponiveis.isEmpty());
    EXPECT_EQ(plano->ItensPermitidos().first(), QStringLiteral("Consultas médicas"));
}

TEST_F(Exclusao, ChangingToDentalFindsAndDeletesTheExclusionsOfItemsNoLongerAllowed)
{
    // Two exclusions of plan 1: number 10 on item 2 and number 11 on item 24. Segmentation 4
    // allows the second but not the first.
    exec(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
                        "id_item_excl_cobert) VALUES (10, 1, 1, 2), (11, 1, 1, 24)"));
    exec(QStringLiteral("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (10, 1, 2, 4)"));
    abrirPlano(1);
    EXPECT_FALSE(plano->ExisteItemNaoPermitido());
    segmentacao(4);
    EXPECT_TRUE(plano->ExisteItemNaoPermitido());
    // The search leaves the cursor on the row it found, here the first one, with item 2.
    EXPECT_EQ(plano->cdsExcCobert.recNo(), 1);
    plano->ApagarItensNaoPermitidos();
    EXPECT_EQ(plano->cdsExcCobert.recordCount(), 1);
    EXPECT_EQ(plano->cdsExcCobert.fieldByName(QStringLiteral("ItemExcCobert")).asString(), QStringLiteral("Dentística e restaurações"));
    plano->cdsPlanoAntigo.post();
    // Applying the plan also sends the deletion of its exclusion, and the care type row that
    // belonged to exclusion 10 goes with it.
    EXPECT_EQ(plano->cdsPlanoAntigo.applyUpdates(0), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM RL_ATENDIMENTO_EXCL_COBERT")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_EXCLUSAO_COBERTURA")), 1);
}

TEST_F(Exclusao, NewExclusionsGetConsecutiveIdentifiersAboveTheHighestStored)
{
    // Number 40 belongs to plan 99, not to the open plan: identifiers are unique over the whole
    // table, so the next one is 41.
    exec(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
                        "id_item_excl_cobert) VALUES (40, 99, 1, 1)"));
    abrirPlano(1);
    plano->cdsPlanoAntigo.edit();
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        novaExclusao(1, 1 + i);
        // The three records are not yet in the table when they are numbered. The numbering must
        // count posted but unsaved records too, or all three would get 41.
        ids << plano->cdsExcCobert.fieldByName(QStringLiteral("id_excl_cobertura")).asInteger();
        plano->cdsExcCobert.post();
    }
    EXPECT_EQ(ids, (QList<int>{41, 42, 43}));
    plano->cdsPlanoAntigo.post();
    EXPECT_EQ(plano->cdsPlanoAntigo.applyUpdates(0), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_EXCLUSAO_COBERTURA WHERE id_plano_antigo = 1")), 3);
}

TEST_F(Exclusao, ARepeatedCareTypeIsRefusedWithItsMessage)
{
    abrirPlano(1);
    plano->cdsPlanoAntigo.edit();
    // The care types hang on an exclusion, so one has to be posted before a care type can be
    // added.
    novaExclusao(2, 2);
    plano->cdsExcCobert.post();
    ClientDataSet &atend = plano->cdsECatend;
    atend.append();
    set(atend, "id_tipo_atend", 4);
    atend.post();
    // The test sets just the care type; the item number is filled in from the exclusion the record
    // belongs to.
    EXPECT_EQ(atend.fieldByName(QStringLiteral("id_item_excl_cobert")).asInteger(), 2);
    atend.append();
    set(atend, "id_tipo_atend", 4);
    EXPECT_THROW(atend.post(), SilentAbort);
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QStringLiteral("Tipo de atendimento já cadastrado")});
    // The refused record is discarded, not left open for correction, so the first care type is the
    // one that remains.
    EXPECT_EQ(atend.state(), DataSetState::Browse);
    EXPECT_EQ(atend.recordCount(), 1);
}

// Runs one exclusion at a time through the validation. Type 1 is the exclusion without conditions
// and type 2 the partial one, which needs a yearly limit or some other condition.
TEST_F(Exclusao, ExclusionRules)
{
    abrirPlano(1);
    const QString p = QStringLiteral("Plano E: ");
    struct Caso
    {
        const char *nome;
        QVariant tipo;
        QVariant item;
        QVariant outrosItens;
        QVariant limite;
        QVariant outras;
        bool diagnosticos;
        QStringList linhas;
    };
    // Item 28 needs a description, and two blanks count as one. A missing type also brings the
    // line about the limit, since no condition is given. A limit of 0 counts as no limit, while 4,
    // one diagnosis or the text of other conditions satisfies the rule.
    const Caso casos[] = {
        {"no item", 1, {}, {}, {}, {}, false, {p + "Item de exclusão de cobertura não informado"}},
        {"item 28 without description", 1, 28, {}, {}, {}, false, {p + "Descrição do item de exclusão de cobertura não informada"}},
        {"item 28 with blanks as description", 1, 28, QStringLiteral("  "), {}, {}, false, {}},
        {"no type", {}, 3, {}, {}, {}, false,
         {p + "Tipo de exclusão de cobertura não informado",
          p + "Quantidade limite por ano do item de exclusão de cobertura não informada"}},
        {"partial without any condition", 2, 3, {}, 0, {}, false,
         {p + "Quantidade limite por ano do item de exclusão de cobertura não informada"}},
        {"partial with one diagnosis", 2, 3, {}, {}, {}, true, {}},
        {"partial with a limit", 2, 3, {}, 4, {}, false, {}},
        {"partial with other conditions", 2, 3, {}, {}, QStringLiteral("após 60 dias"), false, {}},
        {"without conditions", 1, 3, {}, {}, {}, false, {}},
    };
    for (const Caso &c : casos) {
        plano->cdsPlanoAntigo.edit();
        ClientDataSet &e = plano->cdsExcCobert;
        e.append();
        set(e, "id_plano_antigo", 1);
        set(e, "id_tipo_excl_cobert", c.tipo);
        set(e, "id_item_excl_cobert", c.item);
        set(e, "de_outros_itens_excl_cobert", c.outrosItens);
        set(e, "nr_quant_por_ano", c.limite);
        set(e, "de_outras_excl_cobert", c.outras);
        ListaErros lista;
        // The flags tell the check whether the exclusion has parts such as diagnoses; the case
        // table varies the first and keeps the other two false.
        plano->CriticarExclusaoCobertura(e, &lista, c.diagnosticos, false, false);
        EXPECT_EQ(lista, c.linhas) << c.nome;
        e.cancel();
        // Cancelled after the exclusion, so each case edits the plan from its stored state.
        plano->cdsPlanoAntigo.cancel();
    }

    plano->cdsPlanoAntigo.edit();
    novaExclusao(2, 3);
    // Without a list the same missing limit is shown to the user in a different wording, and the
    // call throws.
    EXPECT_THROW(plano->CriticarExclusaoCobertura(plano->cdsExcCobert, nullptr, false, false, false), SilentAbort);
    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("Por favor, informe a quantidade limite por ano do item e/ou um dos itens abaixo.")});
}

// Checks all the exclusions of a plan in one call, with and without the datasets that hold their
// diagnoses, specialities and care types.
TEST_F(Exclusao, TheGenerationsCheckCountsPartsOnlyWhenAllThreeSetsAreGiven)
{
    exec(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
                        "id_item_excl_cobert, nr_quant_por_ano) VALUES (10, 1, 2, 2, 0), (11, 1, 2, 3, 0)"));
    // Both exclusions are partial with a limit of 0, but number 11 has a diagnosis. So one line is
    // expected below, for number 10.
    exec(QStringLiteral("INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT VALUES (11, 1, 'A00')"));
    abrirPlano(1);
    ListaErros todas;
    plano->CriticarExclusoesCobertura(plano->cdsExcCobert, QStringLiteral("E"), true, &plano->cdsECdiagnost,
                                      &plano->cdsECespec, &plano->cdsECatend, &todas);
    EXPECT_EQ(todas, QStringList{QStringLiteral("Plano E: Quantidade limite por ano do item de exclusão de cobertura não informada")});
    ListaErros semPartes;
    // Without the three datasets the check cannot know whether an exclusion has parts, so neither
    // of the two is reported for its missing limit.
    plano->CriticarExclusoesCobertura(plano->cdsExcCobert, QStringLiteral("E"), true, nullptr, nullptr, nullptr, &semPartes);
    EXPECT_TRUE(semPartes.isEmpty());
}
