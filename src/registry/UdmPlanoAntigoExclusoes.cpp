// Coverage exclusions of the plan: their parts, the dental flag, what may
// be chosen for the plan's segmentation, and the exclusion rules.
#include "UdmPlanoAntigo.h"

#include "UDmConexao.h"
#include "UdmLookup.h"
#include "data/DataSetError.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"

namespace {

// The three part tables share the same pair of key columns, so one text serves them all. Both the
// exclusion id and the plan id filter the rows, which keeps a part tied to one exclusion of one
// plan.
QStringList sqlParte(const QString &tabela)
{
    return {QStringLiteral("SELECT * FROM ") + tabela, QStringLiteral("WHERE ID_EXCL_COBERTURA = :ID_EXCL_COBERTURA"),
            QStringLiteral("  AND ID_PLANO_ANTIGO   = :ID_PLANO_ANTIGO")};
}

// Builds a lookup field whose text is found in another data set by key. The same column name is
// used on both sides, so it only fits tables that name the key alike. The address of origem is
// stored, not its rows, so that data set must outlive the field.
FieldDef descricaoDe(const char *nome, int largura, ClientDataSet &origem, const char *chave, const char *resultado)
{
    return {.name = QString::fromLatin1(nome),
            .type = FieldType::String,
            .size = largura,
            .kind = FieldKind::Lookup,
            .lookup = {&origem, QString::fromLatin1(chave), QString::fromLatin1(chave), QString::fromLatin1(resultado)}};
}

} // namespace

// Wires providers, fields, indexes and events of the exclusion set, its three part sets and the
// three lists of available choices. The handlers capture this and run later, whenever rows are
// opened, scrolled, inserted, posted or deleted, so most of the behaviour set up here shows its
// effect outside this method.
void TdmPlanoAntigo::ConfigurarExclusoes()
{
    DataSetProvider &dspExcCobert = Provider({QStringLiteral("SELECT * FROM TB_EXCLUSAO_COBERTURA"), QStringLiteral("WHERE"),
                                              QStringLiteral("  ID_PLANO_ANTIGO = :ID_PLANO_ANTIGO")});
    // The id given at insert rests on a MAX read that may be out of date by the time the plan is
    // written. The key function therefore receives the current value together with a freshly read
    // successor of the highest stored id.
    dspExcCobert.setNewKey(QStringLiteral("id_excl_cobertura"),
                           [this](const QVariant &atual) { return IdentificadorLivre(atual, MaiorIdExclusao() + 1); });
    cdsExcCobert.setProvider(&dspExcCobert);
    FieldDef tipo = descricaoDe("TipoExcCobert", 20, m_lookup.cdsExclusaoCobert, "id_tipo_excl_cobert", "de_tipo_excl_cobert");
    tipo.displayLabel = QStringLiteral("Tipo de Exclusão");
    cdsExcCobert.addField(tipo);
    // This description, not the item id, is what ExisteItemNaoPermitido and
    // ApagarItensNaoPermitidos compare with the permitted list, so its source column has to stay
    // the one ItensPermitidos collects.
    FieldDef item = descricaoDe("ItemExcCobert", 80, m_lookup.cdsItemExclCobert, "id_item_excl_cobert", "de_item_excl_cobert");
    item.displayLabel = QStringLiteral("Item de Exclusão");
    cdsExcCobert.addField(item);
    cdsExcCobert.addField({.name = QStringLiteral("nr_quant_por_ano"), .displayLabel = QStringLiteral("Limite (qt. ano)"),
                           .displayFormat = QStringLiteral("#,##0")});
    cdsExcCobert.addField({.name = QStringLiteral("TxtIniClausula"), .type = FieldType::String, .size = 55,
                           .kind = FieldKind::Calculated, .displayLabel = QStringLiteral("Outras Exclusões")});
    // The full text stays in de_outras_excl_cobert; the grid shows a shortened copy. The 55 passed
    // here matches the size declared for TxtIniClausula, so the two change together.
    cdsExcCobert.onCalcFields = [](ClientDataSet &e) {
        e.fieldByName(QStringLiteral("TxtIniClausula"))
            .setValue(ResumirTexto(e.fieldByName(QStringLiteral("de_outras_excl_cobert")).asString(), 55));
    };
    // A fresh open drops the numbers handed out to rows of the previous load, so counting starts
    // again from the highest id in the table.
    cdsExcCobert.afterOpen = [this](ClientDataSet &) {
        m_contadorExclusao = 0;
        AtualizarDisponiveis();
    };
    cdsExcCobert.afterScroll = [this](ClientDataSet &) { AtualizarDisponiveis(); };
    // The lists offer choices for the current exclusion and have no use once the exclusions are
    // closed.
    cdsExcCobert.afterClose = [this](ClientDataSet &) {
        for (ClientDataSet *lista : {&cdsDiagDisponiveis, &cdsEspecDisponiveis, &cdsAtendDisponiveis})
            FecharDescartando(*lista);
    };
    cdsExcCobert.afterInsert = [this](ClientDataSet &e) {
        e.fieldByName(QStringLiteral("id_excl_cobertura")).setValue(NovoIdExclusao());
    };
    // The parts go before their exclusion, while it is still the current row and the nested sets
    // still show its rows. ApagarItensNaoPermitidos depends on this as well, since it only removes
    // the exclusion itself.
    cdsExcCobert.beforeDelete = [this](ClientDataSet &) {
        ApagarTodos(cdsECespec);
        ApagarTodos(cdsECatend);
        ApagarTodos(cdsECdiagnost);
    };

    cdsECatend.setProvider(&Provider(sqlParte(QStringLiteral("RL_ATENDIMENTO_EXCL_COBERT"))));
    cdsECatend.addField(descricaoDe("de_tipo_atend", 35, m_lookup.cdsAtendimento, "id_tipo_atend", "de_tipo_atend"));
    // The unique index is what rejects the same attendance type twice in one exclusion;
    // onPostError below turns that rejection into a message.
    cdsECatend.addIndex(QStringLiteral("idxAtendimento"), QStringLiteral("id_tipo_atend"), IndexOption::Unique);
    cdsECatend.setIndexName(QStringLiteral("idxAtendimento"));
    // The attendance row carries a copy of the item id of its exclusion, taken at the moment of
    // posting, so the exclusion must already have its item by then.
    cdsECatend.beforePost = [this](ClientDataSet &atendimento) {
        atendimento.fieldByName(QStringLiteral("id_item_excl_cobert"))
            .setValue(cdsExcCobert.fieldByName(QStringLiteral("id_item_excl_cobert")).value());
    };
    // After the message the pending row is cancelled, so the grid isn't left in edit on a
    // duplicate, and Abort ends the post without a further attempt.
    cdsECatend.onPostError = [](ClientDataSet &atendimento, const DataSetError &) {
        MyMessageDlg(QStringLiteral("Tipo de atendimento já cadastrado"), MsgDlgType::Error, MsgDlgBtn::Ok);
        atendimento.cancel();
        return PostErrorAction::Abort;
    };

    cdsECespec.setProvider(&Provider(sqlParte(QStringLiteral("RL_ESPECIALIDADE_EXCL_COBERT"))));
    cdsECespec.addField({.name = QStringLiteral("CD_ESPECIALIDADE"), .type = FieldType::String, .size = 6,
                         .kind = FieldKind::Calculated, .displayLabel = QStringLiteral("Código")});
    cdsECespec.addField(descricaoDe("DE_ESPECIALIDADE", 100, m_lookup.cdsEspecialidade, "id_especialidade", "de_especialidade"));
    cdsECespec.onCalcFields = [](ClientDataSet &e) {
        e.fieldByName(QStringLiteral("CD_ESPECIALIDADE"))
            .setValue(CodigoEspecialidade(e.fieldByName(QStringLiteral("id_especialidade")).value()));
    };
    cdsECespec.setIndexFieldNames(QStringLiteral("ID_ESPECIALIDADE"));

    cdsECdiagnost.setProvider(&Provider(sqlParte(QStringLiteral("RL_DIAGNOSTICO_EXCL_COBERT"))));
    cdsECdiagnost.addField(descricaoDe("DE_DIAGNOSTICO", 250, m_lookup.cdsDiagnostico, "cd_diagnostico", "de_diagnostico"));
    cdsECdiagnost.setIndexFieldNames(QStringLiteral("CD_DIAGNOSTICO"));

    // Nesting makes the part sets follow the current exclusion. That is why the delete handler can
    // empty them without a filter, and why isEmpty in CriticarExclusoesCobertura answers for the
    // row being checked.
    cdsExcCobert.addNestedDetail(cdsECatend, QStringLiteral("qryECatend"));
    cdsExcCobert.addNestedDetail(cdsECespec, QStringLiteral("qryECespec"));
    cdsExcCobert.addNestedDetail(cdsECdiagnost, QStringLiteral("qryECdiagnost"));

    // ODONTOLOGICO is filled by AtualizarDisponiveis before each open, here and in the diagnosis
    // list.
    cdsEspecDisponiveis.setProvider(&Provider({QStringLiteral("SELECT "), QStringLiteral("  ID_ESPECIALIDADE, DE_ESPECIALIDADE"),
                                               QStringLiteral("FROM "), QStringLiteral("  TA_ESPECIALIDADE "), QStringLiteral("WHERE"),
                                               QStringLiteral("  LG_ODONTOLOGICO = :ODONTOLOGICO")}));
    cdsEspecDisponiveis.addField({.name = QStringLiteral("ID_ESPECIALIDADE"), .displayLabel = QStringLiteral("Código")});
    cdsEspecDisponiveis.addField({.name = QStringLiteral("DE_ESPECIALIDADE"), .displayLabel = QStringLiteral("Especialidade")});
    cdsEspecDisponiveis.addField({.name = QStringLiteral("CD_ESPECIALIDADE"), .type = FieldType::String, .size = 6,
                                  .kind = FieldKind::Calculated, .displayLabel = QStringLiteral("Código")});
    cdsEspecDisponiveis.onCalcFields = [](ClientDataSet &e) {
        e.fieldByName(QStringLiteral("CD_ESPECIALIDADE"))
            .setValue(CodigoEspecialidade(e.fieldByName(QStringLiteral("ID_ESPECIALIDADE")).value()));
    };

    cdsDiagDisponiveis.setProvider(&Provider({QStringLiteral("SELECT "), QStringLiteral("  CD_DIAGNOSTICO, DE_DIAGNOSTICO"),
                                              QStringLiteral("FROM "), QStringLiteral("  TA_DIAGNOSTICO "), QStringLiteral("WHERE"),
                                              QStringLiteral("   LG_ODONTOLOGICO = :ODONTOLOGICO")}));
    cdsDiagDisponiveis.addField({.name = QStringLiteral("CD_DIAGNOSTICO"), .displayLabel = QStringLiteral("Código")});
    cdsDiagDisponiveis.addField({.name = QStringLiteral("DE_DIAGNOSTICO"), .displayLabel = QStringLiteral("Diagnóstico")});
    cdsDiagDisponiveis.setIndexFieldNames(QStringLiteral("cd_diagnostico"));

    // Attendance types don't depend on the dental flag: they come from the link table that says
    // which types go with an exclusion item.
    cdsAtendDisponiveis.setProvider(&Provider(
        {QStringLiteral("SELECT RL.ID_TIPO_ATEND, T.DE_TIPO_ATEND"), QStringLiteral("  FROM RL_ITEM_EXCL_ATEND RL,"),
         QStringLiteral("       TA_ATENDIMENTO T"), QStringLiteral(" WHERE RL.ID_TIPO_ATEND = T.ID_TIPO_ATEND"),
         QStringLiteral("   AND RL.ID_ITEM_EXCL_COBERT = :ID_ITEM_EXCL_COBERT")}));
    cdsAtendDisponiveis.addField({.name = QStringLiteral("id_tipo_atend")});
    cdsAtendDisponiveis.addField({.name = QStringLiteral("de_tipo_atend"), .displayLabel = QStringLiteral("Tipo de Atendimento")});
    cdsAtendDisponiveis.setIndexFieldNames(QStringLiteral("de_tipo_atend"));
}

// The lock is requested before MAX is read. In the reverse order another session could read the
// same maximum and arrive at the same next id.
int TdmPlanoAntigo::MaiorIdExclusao()
{
    m_conexao.ADOConnection.lockNewKeys(QStringLiteral("TB_EXCLUSAO_COBERTURA"));
    m_conexao.AbrirConsulta(QStringLiteral("SELECT MAX(id_excl_cobertura) AS MAX_ID FROM TB_EXCLUSAO_COBERTURA"));
    return m_conexao.qryGeneric.asInteger(QStringLiteral("MAX_ID"));
}

// Rows inserted but not yet written are invisible to MAX, so the last number handed out counts
// too. With 40 as the highest stored id and the counter at 0, the first insert gets 41; the second
// compares 41 with 40 and gets 42.
int TdmPlanoAntigo::NovoIdExclusao()
{
    m_contadorExclusao = std::max(m_contadorExclusao, MaiorIdExclusao()) + 1;
    return m_contadorExclusao;
}

// Derives the flag that filters the specialty and diagnosis lists from the segmentation of the
// plan. It only stores the value; the lists change at the next AtualizarDisponiveis, so this has
// to run first. With no plan open the flag stays as it is.
void TdmPlanoAntigo::DefinirOdontologico()
{
    if (!cdsPlanoAntigo.isActive())
        return;
    // Segmentation 2 gives N and 4 gives S. A later change from 4 to 9 reaches the default branch
    // and leaves S in place.
    switch (cdsPlanoAntigo.fieldByName(QStringLiteral("id_tipo_segm")).asInteger()) {
    case 0:
        m_odontologico.clear();
        break;
    case 1: case 2: case 3: case 6: case 7:
        m_odontologico = QStringLiteral("N");
        break;
    case 4: case 8: case 10: case 11: case 13: case 14:
        m_odontologico = QStringLiteral("S");
        break;
    default:
        // Codes whose dental nature the program does not know keep the flag as it was.
        break;
    }
}

// Reloads the choices for the current exclusion. It runs after open and after every scroll of
// cdsExcCobert, so its cost is paid per row.
void TdmPlanoAntigo::AtualizarDisponiveis()
{
    // With loading switched off, walking through the exclusions runs none of the three list
    // queries.
    if (!m_carregarListas)
        return;
    for (ClientDataSet *lista : {&cdsDiagDisponiveis, &cdsEspecDisponiveis}) {
        // Closed first, because the new parameter value only takes effect when the query is run
        // again by open.
        FecharDescartando(*lista);
        lista->params().setValue(QStringLiteral("ODONTOLOGICO"), m_odontologico);
        lista->open();
    }
    FecharDescartando(cdsAtendDisponiveis);
    cdsAtendDisponiveis.open();
}

// Returns the descriptions of the items the plan's segmentation allows, in order of item id. The
// walk moves the cursor of the shared lookup set and leaves it at the end.
QStringList TdmPlanoAntigo::ItensPermitidos()
{
    ClientDataSet &itens = m_lookup.cdsItemExclCobert;
    TdmLookup::Abrir(itens);
    // Only segmentation 4 narrows the items. Segmentation 8 also sets the dental flag to S, yet
    // every item remains permitted for it.
    const bool somenteOdontologicos = cdsPlanoAntigo.fieldByName(QStringLiteral("id_tipo_segm")).asInteger() == 4;
    // The lookup set is shared with other users, so its order is put back after the walk.
    const QString ordemAnterior = itens.indexFieldNames();
    itens.setIndexFieldNames(QStringLiteral("id_item_excl_cobert"));
    QStringList permitidos;
    for (itens.first(); !itens.eof(); itens.next()) {
        if (!somenteOdontologicos || itens.fieldByName(QStringLiteral("lg_odontologico")).asString() == QLatin1String("S"))
            permitidos << itens.fieldByName(QStringLiteral("de_item_excl_cobert")).asString();
    }
    itens.setIndexFieldNames(ordemAnterior);
    return permitidos;
}

// Stops at the first exclusion whose item is outside the permitted list; with no exclusions the
// answer is false. The cursor ends on the first row, not where it was before the call.
bool TdmPlanoAntigo::ExisteItemNaoPermitido()
{
    const QStringList permitidos = ItensPermitidos();
    bool existe = false;
    for (cdsExcCobert.first(); !cdsExcCobert.eof() && !existe; cdsExcCobert.next())
        existe = !permitidos.contains(cdsExcCobert.fieldByName(QStringLiteral("ItemExcCobert")).asString());
    cdsExcCobert.first();
    return existe;
}

// Deletes the exclusions that ExisteItemNaoPermitido would object to, along with their parts
// through beforeDelete. The changes stay in memory until the plan is written.
void TdmPlanoAntigo::ApagarItensNaoPermitidos()
{
    const QStringList permitidos = ItensPermitidos();
    cdsExcCobert.first();
    // Removing a row brings the following one under the cursor, so next is called only for rows
    // that are kept. With rows A, B, C and B not permitted, removing B lands on C; a next at that
    // point would pass C unchecked.
    while (!cdsExcCobert.eof()) {
        if (permitidos.contains(cdsExcCobert.fieldByName(QStringLiteral("ItemExcCobert")).asString()))
            cdsExcCobert.next();
        else
            cdsExcCobert.remove();
    }
    cdsExcCobert.first();
}

// Checks the current row of exclusao. The caller says whether the exclusion has parts, so the
// rules never touch the part sets themselves. Rules are independent: with a list, one exclusion
// can add several lines.
void TdmPlanoAntigo::CriticarExclusaoCobertura(ClientDataSet &exclusao, ListaErros *lista, bool possuiDiagnosticos,
                                               bool possuiEspecialidades, bool possuiAtendimentos)
{
    const PrefixoPlano p([&] {
        return QStringLiteral("Plano ") + CodigoDoPlano(exclusao.fieldByName(QStringLiteral("ID_PLANO_ANTIGO")).value());
    });
    const auto vazio = [&](const char *campo) { return exclusao.fieldByName(QLatin1String(campo)).asString().isEmpty(); };
    const auto numero = [&](const char *campo) { return exclusao.fieldByName(QLatin1String(campo)).asInteger(); };

    if (vazio("id_item_excl_cobert"))
        AdicionarErro(exclusao, QStringLiteral("id_item_excl_cobert"), QStringLiteral("Por favor, informe o item de exclusão de cobertura."),
                      lista, p + QStringLiteral(": Item de exclusão de cobertura não informado"));
    // Item 28 is the one that needs its own description typed in, since the item alone doesn't say
    // what is excluded.
    if (numero("id_item_excl_cobert") == 28 && vazio("de_outros_itens_excl_cobert"))
        AdicionarErro(exclusao, QStringLiteral("de_outros_itens_excl_cobert"),
                      QStringLiteral("Por favor, informe a descrição do item de exclusão de cobertura selecionado."), lista,
                      p + QStringLiteral(": Descrição do item de exclusão de cobertura não informada"));
    if (vazio("id_tipo_excl_cobert"))
        AdicionarErro(exclusao, QStringLiteral("id_tipo_excl_cobert"), QStringLiteral("Por favor, informe o tipo de exclusão de cobertura."),
                      lista, p + QStringLiteral(": Tipo de exclusão de cobertura não informado"));
    // An exclusion must be limited by something. A yearly quantity, free text or a single part of
    // any kind is enough, and type 1 needs none of them. Type 2 with quantity 0, no text and no
    // parts fails; adding one diagnosis makes it pass.
    if (numero("nr_quant_por_ano") == 0 && numero("id_tipo_excl_cobert") != 1 && vazio("de_outras_excl_cobert")
        && !possuiDiagnosticos && !possuiEspecialidades && !possuiAtendimentos)
        AdicionarErro(exclusao, QStringLiteral("nr_quant_por_ano"),
                      QStringLiteral("Por favor, informe a quantidade limite por ano do item e/ou um dos itens abaixo."), lista,
                      p + QStringLiteral(": Quantidade limite por ano do item de exclusão de cobertura ") + QStringLiteral("não informada"));
}

// Checks either the current exclusion, leaving the cursor alone, or all of them, which ends past
// the last row. An empty set adds nothing when walking through all.
void TdmPlanoAntigo::CriticarExclusoesCobertura(ClientDataSet &exclusoes, const QString &, bool percorrerTodos,
                                                ClientDataSet *diagnosticos, ClientDataSet *especialidades,
                                                ClientDataSet *atendimentos, ListaErros *lista)
{
    const auto criticarAtual = [&] {
        // Parts are judged only when all three sets are given. If one is missing, all three flags
        // go in as true and the quantity rule can't fail for lack of information. The test also
        // comes first in each argument, so a null pointer is never followed.
        const bool todasPartes = diagnosticos && especialidades && atendimentos;
        CriticarExclusaoCobertura(exclusoes, lista, !todasPartes || !diagnosticos->isEmpty(),
                                  !todasPartes || !especialidades->isEmpty(), !todasPartes || !atendimentos->isEmpty());
    };
    if (!percorrerTodos) {
        criticarAtual();
        return;
    }
    for (exclusoes.first(); !exclusoes.eof(); exclusoes.next())
        criticarAtual();
}
