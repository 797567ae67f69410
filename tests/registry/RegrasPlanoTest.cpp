/*
 * Checks the rules a plan must pass before it is stored, in the two ways they can run. With an
 * error list a rule adds its lines and goes on; through CriticarPlano, which gets no list, the
 * first failure shows a message and ends in SilentAbort. The tests store a plan with the fixture,
 * spoil some values in the record or by SQL, run one or more rule groups and compare the resulting
 * lines. Most of those comparisons cover the wording, blanks and order of the lines, so a changed
 * message text or a changed order of checks shows up here.
 */
#include "ErroConversao.h"
#include "RegistroFixture.h"
#include "SilentAbort.h"

namespace {

class RegrasPlano : public RegistroFixture
{
protected:
    // Rules ID, CA (with DI and DF) and CL in a batch run on the plan record.
    ListaErros criticarLote()
    {
        ListaErros lista;
        ClientDataSet &p = plano->cdsPlanoAntigo;
        // The groups append to the same list, so the order of these three calls decides the order
        // of the lines the tests expect.
        plano->CriticarIdentificacao(p, &lista);
        plano->CriticarCaracteristicas(p, &lista);
        plano->CriticarClausulas(p, &lista);
        return lista;
    }

    // Reopens the plan from the database, so each call starts from the stored values, and leaves
    // the record in edit with the changes not posted. The rules then read the edited values, while
    // the table keeps the old ones until somebody posts and applies them.
    void editarPlano(int id, const std::function<void(ClientDataSet &)> &alterar)
    {
        abrirPlano(id);
        plano->cdsPlanoAntigo.edit();
        alterar(plano->cdsPlanoAntigo);
    }
};

} // namespace

TEST_F(RegrasPlano, AnEmptyNewPlanGivesElevenLinesInBatchAndOnlyTheFirstTextInteractively)
{
    // No stored plan has the identifier 0, so the data set opens empty and the append gives a
    // record in which nothing is filled in.
    abrirPlano(0);
    plano->cdsPlanoAntigo.append();
    // The plan's code goes into the prefix of the lines. As it is empty here, ten lines start with
    // "Plano : ", and the one about the missing code starts with a bare colon.
    EXPECT_EQ(criticarLote(),
              (QStringList{": Código do plano não informado", "Plano : Nome do plano não informado",
                           "Plano : Segmentação do plano não informada", "Plano : Abrangência do plano não informada",
                           "Plano : Contratação do plano não informada", "Plano : Não foi informado se o plano possui rede",
                           "Plano : Data inválida no início da comercialização do plano",
                           "Plano : Data inválida no término da comercialização do plano",
                           "Plano : Tipo de cláusula de reajuste do plano não informado",
                           "Plano : Tipo da cláusula de rescisão do plano não informado",
                           "Plano : Tipo da cláusula de faixa etária do plano não informado"}));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    // Without a list the check stops at the missing code, the first of the eleven faults, so a
    // single message appears. The abort leaves the record in Insert, and the user can go on
    // typing.
    EXPECT_THROW(plano->CriticarPlano(plano->cdsPlanoAntigo), SilentAbort);
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QStringLiteral("Por favor, informe o código do plano.")});
    EXPECT_EQ(plano->cdsPlanoAntigo.state(), DataSetState::Insert) << "the user's record was not kept in edit";
}

TEST_F(RegrasPlano, AStoredValidPlanPassesEveryGroupInBothModes)
{
    gravarPlanoValido(1, QStringLiteral("P-01"));
    exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude) VALUES (1, '11222333000181')"));
    // The stored plan has 'N' in lg_plano_reembolso, which means a plan with a network, so it
    // needs at least one linked establishment to pass.
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1)"));
    abrirPlano(1);
    ListaErros lista = criticarLote();
    plano->CriticarClausulasImpacto(plano->cdsClaImpFinanc, QStringLiteral("P-01"), &lista);
    // The last argument is the type of the age band clause; type 1 requires bands, and the fixture
    // has stored two.
    plano->CriticarFaixasEtarias(plano->cdsFaixaEtaria, QStringLiteral("P-01"), &lista, 1);
    plano->CriticarClausulasCobertura(plano->cdsClaCobAssist, QStringLiteral("P-01"), &lista);
    plano->CriticarClausulasExclusao(plano->cdsClaExclusao, QStringLiteral("P-01"), &lista);
    plano->CriticarRedeHospitalar(plano->cdsRedeHospitalar, QStringLiteral("P-01"), &lista, QStringLiteral("N"));
    EXPECT_TRUE(lista.isEmpty()) << lista.join('\n').toStdString();

    // The interactive check runs on a record in edit, as it would just before a post.
    plano->cdsPlanoAntigo.edit();
    EXPECT_NO_THROW(plano->CriticarPlano(plano->cdsPlanoAntigo));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST_F(RegrasPlano, CodeUniquenessComparesTheStoredCodeWithoutCaseAndTheEditedOneWithCase)
{
    gravarPlanoValido(1, QStringLiteral("ABC"));
    gravarPlanoValido(2, QStringLiteral("XYZ"));
    gravarPlanoValido(3, QStringLiteral("AÇÃO"));
    // The line repeats the code as it was typed, blanks included: for "ABC  " it reads "Plano ABC
    // : Código do plano já cadastrado".
    const QString linha = QStringLiteral("Plano %1: Código do plano já cadastrado");
    struct Caso
    {
        const char *nome;
        int id; // 0: a new plan
        const char *codigo;
        bool falha;
    };
    // A new plan clashes with a stored code whatever the letter case or outer blanks: "abc" and "
    // abc " both meet "ABC". For a stored plan the code in the record is first compared with its
    // own old code, with case. "ABC " still counts as unchanged and passes, but "Abc" counts as
    // changed and then clashes with the "ABC" of the same plan. The accented row shows that "ação"
    // meets "AÇÃO" as well.
    const Caso casos[] = {
        {"new plan, existing code in other case", 0, "abc", true},
        {"new plan, free code", 0, "NOVO", false},
        {"stored plan, its own unchanged code", 1, "ABC", false},
        {"stored plan, another plan's code", 1, "XYZ", true},
        {"stored plan, only the letter case changed", 1, "Abc", true},
        {"new plan, existing code with trailing blanks", 0, "ABC  ", true},
        {"new plan, existing code in other case between blanks", 0, " abc ", true},
        {"stored plan, its own code with a trailing blank", 1, "ABC ", false},
        {"new plan, existing code with accented letters in other case", 0, "ação", true},
    };
    for (const Caso &c : casos) {
        abrirPlano(c.id);
        ClientDataSet &p = plano->cdsPlanoAntigo;
        // Identifier 0 opened an empty data set, so the code is typed into a new record; otherwise
        // the stored plan is edited.
        if (c.id == 0)
            p.append();
        else
            p.edit();
        set(p, "cd_plano_oper", QString::fromUtf8(c.codigo));
        ListaErros lista;
        plano->CriticarIdentificacao(p, &lista);
        // Only the presence of the duplicate line is checked, because a new plan with nothing but
        // a code also fails other identification rules.
        EXPECT_EQ(lista.contains(linha.arg(QString::fromUtf8(c.codigo))), c.falha) << c.nome;
        p.cancel();
    }
    // In batch the plan is checked as it was stored, without being edited, and must not be taken
    // for a duplicate of itself.
    abrirPlano(2);
    ListaErros lote;
    plano->CriticarIdentificacao(plano->cdsPlanoAntigo, &lote);
    EXPECT_TRUE(lote.isEmpty()) << "a stored plan checked in batch failed ID2";
}

TEST_F(RegrasPlano, CommercialisationDates)
{
    gravarPlanoValido(1, QStringLiteral("D"));
    const QString pI = QStringLiteral("Plano D: ");
    // The two flags are kept apart from the lines because they tell which of the dates is at
    // fault: an end before the start marks the end date, even when the end is valid by itself.
    struct Caso
    {
        const char *inicio;
        const char *fim;
        QStringList linhas;
        bool falhaInicio;
        bool falhaFim;
    };
    // Dates are texts of year and month. "199901" to "199812" breaks three rules: it starts after
    // 12/1998, 1999 is outside 1900 to 1998, and the end comes before the start. "199813" has no
    // valid month but still takes part in the comparison, so 199812 counts as earlier than it.
    // "199800" has a wrong month too, yet lies before 199812 and gives one line. The year 1899 as
    // a start gives the same line twice. A start that is empty or has five characters gives the
    // invalid date line alone.
    const Caso casos[] = {
        {"199812", "199812", {}, false, false},
        {"199901", "199812",
         {pI + "Data de início da comercialização do plano posterior a 12/1998",
          pI + "Ano do início da comercialização fora do período entre 1900 e 1998.",
          pI + "Data do término da comercialização menor que a do início"},
         true, true},
        {"189912", "199812",
         {pI + "Ano do início da comercialização fora do período entre 1900 e 1998.",
          pI + "Ano do início da comercialização fora do período entre 1900 e 1998."},
         true, false},
        {"199800", "199812", {pI + "Mês inválido no início da comercialização do plano"}, true, false},
        {"199813", "199812",
         {pI + "Mês inválido no início da comercialização do plano",
          pI + "Data do término da comercialização menor que a do início"},
         true, true},
        {"199801", "199711", {pI + "Data do término da comercialização menor que a do início"}, false, true},
        {"199801", "189901",
         {pI + "Ano do término da comercialização fora do período entre 1900 e 1998.",
          pI + "Data do término da comercialização menor que a do início",
          pI + "Ano do final da comercialização fora do período entre 1900 e 1998."},
         false, true},
        {"19980", "199812", {pI + "Data inválida no início da comercialização do plano"}, true, false},
        {"", "199812", {pI + "Data inválida no início da comercialização do plano"}, true, false},
    };
    for (const Caso &c : casos) {
        editarPlano(1, [&](ClientDataSet &p) {
            set(p, "dt_inic_comerc", QString::fromLatin1(c.inicio));
            set(p, "dt_fim_comerc", QString::fromLatin1(c.fim));
        });
        ListaErros lista;
        plano->CriticarCaracteristicas(plano->cdsPlanoAntigo, &lista);
        EXPECT_EQ(lista, c.linhas) << c.inicio << " " << c.fim;
        // The flags are read after the run, since CriticarCaracteristicas sets them along with the
        // lines. They must also fall back to false: the row that starts with "199800" follows
        // others with a start fault and expects no fault in the end date.
        EXPECT_EQ(plano->FalhaDataInicio(), c.falhaInicio) << c.inicio;
        EXPECT_EQ(plano->FalhaDataFim(), c.falhaFim) << c.fim;
        // Drops the edited dates, so that the next row starts from the stored plan.
        plano->cdsPlanoAntigo.cancel();
    }
}

TEST_F(RegrasPlano, ADatePartThatIsNotDigitsStopsTheBatchWithAConversionErrorNamingIt)
{
    gravarPlanoValido(1, QStringLiteral("D"));
    // The value has the right length of six characters, but its year part "19A8" is not a number.
    // It is written by SQL, straight into the table.
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET dt_inic_comerc = '19A812'"));
    abrirPlano(1);
    ListaErros lista;
    try {
        // A list is passed, yet this fault does not become a line in it: the exception leaves the
        // method, and its message quotes the whole stored value so that the record can be found.
        plano->CriticarCaracteristicas(plano->cdsPlanoAntigo, &lista);
        FAIL() << "no conversion error";
    } catch (const ErroConversao &e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("'19A812'"))) << e.mensagem().toStdString();
    }
}

TEST_F(RegrasPlano, PriceIndexIsRequiredOnlyForReadjustmentType1)
{
    gravarPlanoValido(1, QStringLiteral("I"));
    // The price index is emptied for both types. Type 1 must report it as missing, type 2 must
    // accept it.
    for (int tipo : {1, 2}) {
        editarPlano(1, [&](ClientDataSet &p) {
            set(p, "id_tipo_clau_reaj", tipo);
            set(p, "id_indice_reajuste", QVariant());
        });
        ListaErros lista;
        plano->CriticarClausulas(plano->cdsPlanoAntigo, &lista);
        EXPECT_EQ(lista.contains(QStringLiteral("Plano I:Tipo de Índice de Correção não informado")), tipo == 1) << tipo;
        plano->cdsPlanoAntigo.cancel();
    }
    // The record is read again, so the readjustment clause is back to type 1 with index 2 and
    // gives no line. Of the two texts made of blanks, only the rescission one is reported,
    // although the age band clause also has a type other than 0.
    editarPlano(1, [&](ClientDataSet &p) {
        set(p, "id_tipo_clau_reci", 1);
        set(p, "de_clau_reci", QStringLiteral("   "));
        set(p, "de_clau_faix_etaria", QStringLiteral("   "));
    });
    ListaErros lista;
    plano->CriticarClausulas(plano->cdsPlanoAntigo, &lista);
    EXPECT_EQ(lista, QStringList{QStringLiteral("Plano I:Texto da Cláusula de rescisão do plano não informada - Tipo de "
                                                "Cláusula diferente de \"Sem Cláusula\"")});
}

TEST_F(RegrasPlano, AgeBands)
{
    struct Faixa
    {
        int inicial;
        int final_;
        double pc;
    };
    const QString p = QStringLiteral("Plano F: ");
    const QString fs3 = p + "Não podem existir faixas etárias sobrepostas";
    const QString fs4 = p + "Não podem existir intervalos não cobertos pelas faixas etárias";
    struct Caso
    {
        const char *nome;
        int tipo;
        QList<Faixa> faixas;
        QStringList linhas;
    };
    // Bands must follow each other without a break: after 0 to 17 the next has to start at 18.
    // Starting at 19 leaves age 18 uncovered, and starting at 17 gives the overlap line and the
    // gap line together. With type 1 a band at 0% is accepted from age 0 but not from 18, while
    // type 2 accepts 0% in every band. Type 0 forbids bands, types 1 and 2 demand them, and type 3
    // does neither.
    const Caso casos[] = {
        {"0-17 at 0% and 18-99 at 30%", 1, {{0, 17, 0}, {18, 99, 30}}, {}},
        {"overlap", 1, {{0, 17, 0}, {17, 99, 30}}, {fs3, fs4}},
        {"gap", 1, {{0, 17, 0}, {19, 99, 30}}, {fs4}},
        {"band at 0% not from age 0", 1, {{18, 29, 0}}, {p + "Percentual de reajuste da faixa etária não informado"}},
        {"type 2 with every band at 0%", 2, {{0, 17, 0}, {18, 99, 0}}, {}},
        {"type 0 with one band", 0, {{0, 99, 0}}, {p + "Não podem existir faixas etárias para o tipo de cláusula definido"}},
        {"type 1 without bands", 1, {}, {p + "Devem existir faixas etárias para o tipo de cláusula definido"}},
        {"type 2 without bands", 2, {}, {p + "Devem existir faixas etárias para o tipo de cláusula definido"}},
        {"last age 100", 2, {{0, 100, 0}}, {p + "Idade final da faixa etária maior que 99"}},
        {"type 3 neither asks nor forbids", 3, {}, {}},
    };
    for (const Caso &c : casos) {
        // The bands go before the plan they refer to, and the plan is then stored afresh for each
        // row of the table.
        exec(QStringLiteral("DELETE FROM TB_FAIXA_ETARIA"));
        exec(QStringLiteral("DELETE FROM TB_PLANO_ANTIGO"));
        gravarPlanoValido(1, QStringLiteral("F"));
        // Storing the valid plan also stored its two standard bands; they are removed so that the
        // case's own bands are the only ones.
        exec(QStringLiteral("DELETE FROM TB_FAIXA_ETARIA"));
        for (const Faixa &f : c.faixas)
            exec(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste) "
                                "VALUES (1, %1, %2, %3)").arg(f.inicial).arg(f.final_).arg(f.pc));
        abrirPlano(1);
        ListaErros lista;
        // The clause type comes from the argument, not from the stored plan, which has type 1 in
        // every case.
        plano->CriticarFaixasEtarias(plano->cdsFaixaEtaria, QStringLiteral("F"), &lista, c.tipo);
        // Blanks at the ends of a line do not count in this comparison.
        QStringList semBrancos;
        for (const QString &l : lista)
            semBrancos << l.trimmed();
        EXPECT_EQ(semBrancos, c.linhas) << c.nome;
    }
}

TEST_F(RegrasPlano, ANoNetworkPlanWithLinksAsksBeforeDroppingThemAndReportsInBatch)
{
    // 'S' stores a plan without a network, which contradicts the two links added below.
    gravarPlanoValido(1, QStringLiteral("R"), QStringLiteral("S"));
    exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude) VALUES (1, '11222333000181'), "
                        "(2, '12ABC34501DE35')"));
    exec(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1), (1, 2)"));
    abrirPlano(1);
    ListaErros lista;
    plano->CriticarRedeHospitalar(plano->cdsRedeHospitalar, QStringLiteral("R"), &lista, QStringLiteral("S"));
    EXPECT_EQ(lista, QStringList{QStringLiteral("Plano R: Plano sem rede, mas com estabelecimentos de saúde vinculados")});

    plano->cdsPlanoAntigo.edit();
    // The answer is set before the call, because the question is asked and answered inside
    // CriticarPlano.
    TestPresenter::global().answer(ModalResult::No);
    EXPECT_THROW(plano->CriticarPlano(plano->cdsPlanoAntigo), SilentAbort);
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_EQ(TestPresenter::global().messages().first().text,
              QStringLiteral("Foi informado que o plano não possui rede.\rPortanto, toda a rede já vinculada será apagada."
                             "\r\rDeseja confirmar a gravação dos dados do plano?"));
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Confirmation);
    // After "no" nothing may have changed: both links are still there and the record is still in
    // edit, so the user can correct the network field.
    EXPECT_EQ(plano->cdsRedeHospitalar.recordCount(), 2);
    EXPECT_EQ(plano->cdsPlanoAntigo.state(), DataSetState::Edit);

    TestPresenter::global().answer(ModalResult::Yes);
    plano->CriticarPlano(plano->cdsPlanoAntigo);
    // "Yes" removes the links from the data set only. They leave the table once the plan is posted
    // and applyUpdates has written the changes, which is why the table is counted after those two
    // calls.
    EXPECT_EQ(plano->cdsRedeHospitalar.recordCount(), 0);
    plano->cdsPlanoAntigo.post();
    EXPECT_EQ(plano->cdsPlanoAntigo.applyUpdates(0), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM RL_PLANO_ESTAB_SAUDE")), 0);

    ListaErros rh2;
    abrirPlano(1);
    // The opposite contradiction: 'N' says that the plan has a network, but the links are gone by
    // now.
    plano->CriticarRedeHospitalar(plano->cdsRedeHospitalar, QStringLiteral("R"), &rh2, QStringLiteral("N"));
    EXPECT_EQ(rh2, QStringList{QStringLiteral("Plano R: Plano com rede, mas sem estabelecimentos de saúde vinculados")});
}

TEST_F(RegrasPlano, ClauseSetsMustNotBeEmptyAndNeedTheirTexts)
{
    gravarPlanoValido(1, QStringLiteral("C"));
    // Each set is spoiled in its own way: a coverage text of two blanks, no exclusion clause at
    // all, and a financial impact text that is NULL. Blanks count as a missing text just as NULL
    // does, while an empty set gets a line saying that the clause itself is missing.
    exec(QStringLiteral("UPDATE TB_CLAUSULA_COBERTURA_ASSISTENCIAL SET de_clau_cobe_assi = '  '"));
    exec(QStringLiteral("DELETE FROM TB_CLAUSULA_EXCLUSAO"));
    exec(QStringLiteral("UPDATE TB_CLAUSULA_IMPAC_FINANC SET de_clau_financ = NULL"));
    abrirPlano(1);
    ListaErros lista;
    plano->CriticarClausulasCobertura(plano->cdsClaCobAssist, QStringLiteral("C"), &lista);
    plano->CriticarClausulasExclusao(plano->cdsClaExclusao, QStringLiteral("C"), &lista);
    plano->CriticarClausulasImpacto(plano->cdsClaImpFinanc, QStringLiteral("C"), &lista);
    EXPECT_EQ(lista, (QStringList{"Plano C:Texto da Cláusula de cobertura assistencial não informada",
                                  "Plano C: Cláusula de exclusão não informada",
                                  "Plano C: Texto da Cláusula de impacto financeiro não informada - Tipo de Cláusula "
                                  "diferente de \"Sem Cláusula\""}));
}
