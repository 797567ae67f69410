// The rules of a plan, its clauses, age bands and network links.
#include "UdmPlanoAntigo.h"

#include "ErroConversao.h"
#include "SilentAbort.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"

namespace {

// Shared ending of the four messages that demand a clause text: reajuste, rescisão, faixa etária
// and impacto financeiro. Those checks let the text stay empty when the type code is 0.
const QString kSemClausula = QStringLiteral("diferente de \"Sem Cláusula\"");

QString texto(ClientDataSet &ds, const char *campo)
{
    return ds.fieldByName(QLatin1String(campo)).asString();
}

// Blanks alone count as not filled in: a field holding three spaces trims to an empty string, so a
// mandatory field cannot be satisfied by typing spaces.
bool embranco(ClientDataSet &ds, const char *campo)
{
    return texto(ds, campo).trimmed().isEmpty();
}

// The rules below give 0 two meanings. In segmentation, coverage area, contract and financing it
// means nothing was chosen, which is an error; in the clause types it is a valid choice that needs
// no text. Check which one applies before adding a rule.
int numero(ClientDataSet &ds, const char *campo)
{
    return ds.fieldByName(QLatin1String(campo)).asInteger();
}

double decimal(ClientDataSet &ds, const char *campo)
{
    return ds.fieldByName(QLatin1String(campo)).asFloat();
}

// Builds the start of the report lines: "123" gives "Plano 123", and callers append a text that
// begins with a colon.
QString prefixo(const QString &codigo)
{
    return QStringLiteral("Plano ") + codigo;
}

// Carries two wordings of the same problem: textoLongo speaks to the user about the field, linha
// names the plan and suits a report. The long text is decoded as UTF-8 because it holds accented
// letters, while field names are plain ASCII. A null lista is passed on unchanged.
void erro(ClientDataSet &ds, const char *campo, const char *textoLongo, ListaErros *lista, const QString &linha)
{
    AdicionarErro(ds, QLatin1String(campo), QString::fromUtf8(textoLongo), lista, linha);
}

} // namespace

// Runs the checks on one plan with no error list, which also selects the interactive branch of
// CriticarRedeHospitalar. That call comes last because it may ask the user and then delete the
// linked network, which should not happen before the other rules have run. The coverage and
// exclusion clauses have their own entry points and are not checked from here.
void TdmPlanoAntigo::CriticarPlano(ClientDataSet &plano)
{
    const QString codigo = texto(plano, "cd_plano_oper");
    CriticarIdentificacao(plano, nullptr);
    CriticarCaracteristicas(plano, nullptr);
    CriticarClausulas(plano, nullptr);
    CriticarClausulasImpacto(cdsClaImpFinanc, codigo, nullptr);
    CriticarFaixasEtarias(cdsFaixaEtaria, codigo, nullptr, numero(plano, "id_tipo_clau_faix_etaria"));
    CriticarRedeHospitalar(cdsRedeHospitalar, codigo, nullptr, texto(plano, "lg_plano_reembolso"));
}

// Checks the code, the commercial name and two optional indicators. The code must be unique, but
// the lookup runs only when the code is new or has really changed.
void TdmPlanoAntigo::CriticarIdentificacao(ClientDataSet &plano, ListaErros *lista)
{
    Field &codigo = plano.fieldByName(QStringLiteral("cd_plano_oper"));
    const QString p = prefixo(codigo.asString());
    if (codigo.asString().trimmed().isEmpty())
        erro(plano, "cd_plano_oper", "Por favor, informe o código do plano.", lista, QStringLiteral(": Código do plano não informado"));
    // The code is compared as it will be stored: the save trims it.
    const QString codigoGravado = codigo.asString().trimmed();
    // An unchanged code must not be looked up, because the plan being edited would find its own
    // row and be refused. Both sides are trimmed before comparing: an old value "123 " against a
    // new "123" is no change, while "123" against "124" triggers the lookup. In a state other than
    // Insert or Edit there is no lookup.
    const bool inserindo = plano.state() == DataSetState::Insert;
    const bool codigoAlterado =
        plano.state() == DataSetState::Edit && codigoGravado != codigo.oldValue().toString().trimmed();
    if ((inserindo || codigoAlterado) && ExisteCodigoPlano(codigoGravado))
        erro(plano, "cd_plano_oper", "Código do plano já cadastrado", lista, p + QStringLiteral(": Código do plano já cadastrado"));
    if (embranco(plano, "nm_comercial_plano"))
        erro(plano, "nm_comercial_plano", "Por favor, informe o nome do plano", lista, p + QStringLiteral(": Nome do plano não informado"));
    // An empty indicator is accepted; a filled one must be exactly "S" or "N". So "" passes, while
    // "X" and a lower-case "s" are reported.
    const auto indicadorInvalido = [&](const char *campo) {
        const QString v = texto(plano, campo);
        return !v.isEmpty() && v != QLatin1String("S") && v != QLatin1String("N");
    };
    if (indicadorInvalido("lg_fm_coparticipacao"))
        erro(plano, "lg_fm_coparticipacao", "Por favor, informe o indicador de Co-participação.", lista,
             QStringLiteral("Plano: Indicador de Co-participação não informado."));
    if (indicadorInvalido("lg_fm_franquia"))
        erro(plano, "lg_fm_franquia", "Por favor, informe o indicador de Franquia.", lista,
             QStringLiteral("Plano: Indicador de Franquia não informado."));
}

// Checks the coded choices that describe the plan, where 0 stands for nothing chosen, and ends
// with the sales period through CriticarDatas.
void TdmPlanoAntigo::CriticarCaracteristicas(ClientDataSet &plano, ListaErros *lista)
{
    const QString p = prefixo(texto(plano, "cd_plano_oper"));
    if (numero(plano, "id_tipo_segm") == 0)
        erro(plano, "id_tipo_segm", "Por favor, informe o tipo de segmentação do plano.", lista,
             p + QStringLiteral(": Segmentação do plano não informada"));
    if (numero(plano, "id_tipo_abran") == 0)
        erro(plano, "id_tipo_abran", "Por favor, informe o tipo de abrangência do plano.", lista,
             p + QStringLiteral(": Abrangência do plano não informada"));
    if (numero(plano, "id_tipo_contr") == 0)
        erro(plano, "id_tipo_contr", "Por favor, informe o tipo de contratação do plano.", lista,
             p + QStringLiteral(": Contratação do plano não informada"));
    // The financing mode is mandatory only for contract types 2 and 3. With type 1 a mode of 0
    // raises nothing.
    const int contratacao = numero(plano, "id_tipo_contr");
    if ((contratacao == 2 || contratacao == 3) && numero(plano, "id_tipo_moda_financ") == 0)
        erro(plano, "id_tipo_moda_financ", "Por favor, informe a modalidade de financiamento do plano.", lista,
             p + QStringLiteral(": Modalidade de financiamento do plano não informada"));
    // The flag reads the opposite way from what the message suggests: "S" marks a plan without a
    // network and "N" a plan with one, as RelatarRedeHospitalar shows. An empty value is rejected
    // here, unlike the indicators in CriticarIdentificacao.
    const QString rede = texto(plano, "lg_plano_reembolso");
    if (rede != QLatin1String("S") && rede != QLatin1String("N"))
        erro(plano, "lg_plano_reembolso", "Por favor, informe se o plano possui rede.", lista,
             p + QStringLiteral(": Não foi informado se o plano possui rede"));
    CriticarDatas(plano, p, lista);
}

// Checks the first and last month of sale, held as six characters with the year first: "199805" is
// May 1998. The tests on one date are independent, so a single bad value can raise several errors:
// "199913" fails on the month, on the upper limit and on the year.
void TdmPlanoAntigo::CriticarDatas(ClientDataSet &plano, const QString &p, ListaErros *lista)
{
    // Both flags describe the latest run only, so they are cleared before the first test;
    // otherwise a date corrected since then would still count as failed.
    m_falhaDataInicio = false;
    m_falhaDataFim = false;
    const QString inicio = texto(plano, "dt_inic_comerc");
    const QString fim = texto(plano, "dt_fim_comerc");

    // The flag is set before erro is called, so it stays set even if reporting leaves the method
    // by an exception.
    const auto falhaInicio = [&](const char *textoLongo, const QString &linha) {
        m_falhaDataInicio = true;
        erro(plano, "dt_inic_comerc", textoLongo, lista, p + linha);
    };
    const QString vi = inicio.trimmed();
    // An empty date has length 0 and fails here, so the start month is mandatory. The same holds
    // for the end month further down.
    if (vi.size() != 6)
        falhaInicio("Por favor, informe o mês de início da comercialização do plano.",
                    QStringLiteral(": Data inválida no início da comercialização do plano"));
    // Trimming has removed the outer blanks, so this finds gaps inside the value, such as "1998
    // 5", which has the right length but an incomplete month.
    if (vi.contains(QLatin1Char(' ')))
        falhaInicio("Por favor, informe a data de início da comercialização do plano no formato: MM/AAAA.",
                    QStringLiteral(": Data inválida no início da comercialização do plano"));
    // The parts are cut out by position, so they are read only when the length is right: four
    // characters of year from position 0, two of month from position 4.
    if (vi.size() == 6) {
        const int mes = ParteInteira(inicio, 4, 2);
        if (mes < 1 || mes > 12)
            falhaInicio("Por favor, informe um mês válido para o início da comercialização do plano.",
                        QStringLiteral(": Mês inválido no início da comercialização do plano"));
        // Comparing year and month as one number keeps the order of the calendar. 199812 is below
        // 199900 and passes, while 199901, the first month of 1999, is above it and fails.
        if (ParteInteira(inicio, 0, 6) > 199900)
            falhaInicio("A data de início da comercialização do plano deve ser anterior a 01/1999",
                        QStringLiteral(": Data de início da comercialização do plano posterior a 12/1998"));
        const int ano = ParteInteira(inicio, 0, 4);
        const char *anoForaLongo = "O ano do início da comercialização deve estar entre 1900 e 1998.";
        const QString anoForaLinha = QStringLiteral(": Ano do início da comercialização fora do período entre 1900 e 1998.");
        if (ano < 1900 || ano > 1998)
            falhaInicio(anoForaLongo, anoForaLinha);
        if (ano < 1900)
            falhaInicio(anoForaLongo, anoForaLinha);
    }

    const auto falhaFim = [&](const char *textoLongo, const QString &linha) {
        m_falhaDataFim = true;
        erro(plano, "dt_fim_comerc", textoLongo, lista, p + linha);
    };
    const QString vf = fim.trimmed();
    if (vf.size() != 6)
        falhaFim("Por favor, informe o mês em que o plano deixou de ser comercializado.",
                 QStringLiteral(": Data inválida no término da comercialização do plano"));
    if (vf.contains(QLatin1Char(' ')))
        falhaFim("Por favor, informe a data de término da comercialização do plano no formato: MM/AAAA.",
                 QStringLiteral(": Data inválida no término da comercialização do plano"));
    if (vf.size() == 6) {
        const int mes = ParteInteira(fim, 4, 2);
        if (mes < 1 || mes > 12)
            falhaFim("Por favor, informe um mês válido para o término da comercialização do plano.",
                     QStringLiteral(": Mês inválido no término da comercialização do plano"));
        // Kept in a variable because it serves two tests: the upper limit and the comparison with
        // the start. An end equal to the start is accepted, so a plan sold from 199805 to 199805
        // passes, while an end of 199804 is reported.
        const int anoMes = ParteInteira(fim, 0, 6);
        if (anoMes > 199900)
            falhaFim("A data de término da comercialização do plano deve ser anterior a 01/1999",
                     QStringLiteral(": Data de término da comercialização do plano ") + QStringLiteral("posterior a 12/1998"));
        const int ano = ParteInteira(fim, 0, 4);
        if (ano < 1900 || ano > 1998)
            falhaFim("O ano do término da comercialização do plano deve estar entre 1900 e 1998.",
                     QStringLiteral(": Ano do término da comercialização fora do período ") + QStringLiteral("entre 1900 e 1998."));
        // A start date that failed its own length test has no month to compare with.
        if (vi.size() == 6 && anoMes < ParteInteira(inicio, 0, 6))
            falhaFim("A data de término da comercialização do plano deve ser maior que a data de início.",
                     QStringLiteral(": Data do término da comercialização menor que a do início"));
        if (ano < 1900)
            falhaFim("O ano do final da comercialização deve estar entre 1900 e 1998.",
                     QStringLiteral(": Ano do final da comercialização fora do período entre 1900 e 1998."));
    }
}

// Checks the adjustment, termination and age band clauses, each as a pair of type and text. The
// type must be filled in, and a type other than 0 also requires the text.
void TdmPlanoAntigo::CriticarClausulas(ClientDataSet &plano, ListaErros *lista)
{
    const QString p = prefixo(texto(plano, "cd_plano_oper"));
    if (embranco(plano, "id_tipo_clau_reaj"))
        erro(plano, "id_tipo_clau_reaj", "Por favor, informe o tipo de cláusula de reajuste do plano.", lista,
             p + QStringLiteral(": Tipo de cláusula de reajuste do plano não informado"));
    // The correction index matters only for adjustment type 1; other types may leave it at 0.
    if (numero(plano, "id_indice_reajuste") == 0 && texto(plano, "id_tipo_clau_reaj") == QLatin1String("1"))
        erro(plano, "ID_indice_reajuste", "Por favor, informe o Tipo de Índice de Correção.", lista,
             p + QStringLiteral(":Tipo de Índice de Correção não informado"));
    if (embranco(plano, "de_clau_reaj") && numero(plano, "id_tipo_clau_reaj") != 0)
        erro(plano, "de_clau_reaj", "Por favor, informe a cláusula de reajuste do plano.", lista,
             p + QStringLiteral(":Texto da Cláusula de reajuste do plano não informada - Tipo de Cláusula ") + kSemClausula);
    if (embranco(plano, "id_tipo_clau_reci"))
        erro(plano, "id_tipo_clau_reci", "Por favor, informe o tipo da cláusula de rescisão do plano.", lista,
             p + QStringLiteral(": Tipo da cláusula de rescisão do plano não informado"));
    if (embranco(plano, "de_clau_reci") && numero(plano, "id_tipo_clau_reci") != 0)
        erro(plano, "de_clau_reci", "Por favor, informe a cláusula de rescisão do plano.", lista,
             p + QStringLiteral(":Texto da Cláusula de rescisão do plano não informada - Tipo de Cláusula ") + kSemClausula);
    if (embranco(plano, "id_tipo_clau_faix_etaria"))
        erro(plano, "id_tipo_clau_faix_etaria", "Por favor, informe o tipo da cláusula de faixa etária do plano.", lista,
             p + QStringLiteral(": Tipo da cláusula de faixa etária do plano não informado"));
    if (texto(plano, "de_clau_faix_etaria").isEmpty() && numero(plano, "id_tipo_clau_faix_etaria") != 0)
        erro(plano, "de_clau_faix_etaria", "Por favor, informe a cláusula de faixa etária do plano.", lista,
             p + QStringLiteral(":Texto da Cláusula de faixa etária do plano não informada - Tipo de Cláusula ") + kSemClausula);
}

// Checks the row the dataset is positioned on and does not move it. The caller supplies the plan
// code, so no lookup is needed to name the plan.
void TdmPlanoAntigo::CriticarClausulaImpacto(ClientDataSet &clausula, const QString &codigo, ListaErros *lista)
{
    const QString p = prefixo(codigo);
    if (embranco(clausula, "id_tipo_clau_impa_financ"))
        erro(clausula, "id_tipo_clau_impa_financ", "Por favor, selecione o tipo da cláusula de impacto financeiro.", lista,
             p + QStringLiteral(": Tipo da cláusula de impacto financeiro não informado"));
    if (numero(clausula, "id_tipo_clau_impa_financ") != 0 && embranco(clausula, "de_clau_financ"))
        erro(clausula, "de_clau_financ", "Por favor, digite a cláusula de impacto financeiro.", lista,
             p + QStringLiteral(": Texto da Cláusula de impacto financeiro não informada - Tipo de Cláusula ") + kSemClausula);
}

// Walks the dataset with its own cursor and leaves it past the last row. An empty set raises
// nothing, because these clauses are optional, unlike those of coverage and exclusion.
void TdmPlanoAntigo::CriticarClausulasImpacto(ClientDataSet &clausulas, const QString &codigo, ListaErros *lista)
{
    for (clausulas.first(); !clausulas.eof(); clausulas.next())
        CriticarClausulaImpacto(clausulas, codigo, lista);
}

// Checks one age band by itself; how it fits with its neighbours is judged in
// CriticarFaixasEtarias. The type of the age clause comes in as a parameter because it belongs to
// the plan and not to the band.
void TdmPlanoAntigo::CriticarFaixaEtaria(ClientDataSet &faixa, int tipoClausula, ListaErros *lista)
{
    // The plan code is not passed in, so it is found through the band's id_plano_antigo. The
    // lambda holds faixa by reference and reads whatever row is current when it runs.
    const PrefixoPlano p([&] { return prefixo(CodigoDoPlano(faixa.fieldByName(QStringLiteral("id_plano_antigo")).value())); });
    if (embranco(faixa, "nr_idade_inicial"))
        erro(faixa, "NR_IDADE_INICIAL", "Por favor, informe idade inicial da faixa etária.", lista,
             p + QStringLiteral(": Idade inicial da faixa etária não informada"));
    if (embranco(faixa, "nr_idade_final"))
        erro(faixa, "NR_IDADE_FINAL", "Por favor, informe idade final da faixa etária.", lista,
             p + QStringLiteral(": Idade final da faixa etária não informada"));
    const int inicial = numero(faixa, "nr_idade_inicial");
    const int final_ = numero(faixa, "nr_idade_final");
    // Ages have at most two digits: 99 is the highest accepted at either end, and 100 is reported.
    if (inicial >= 100)
        erro(faixa, "NR_IDADE_INICIAL", "A idade inicial não pode ser maior que 99.", lista,
             p + QStringLiteral(": Idade inicial da faixa etária maior que 99"));
    if (final_ >= 100)
        erro(faixa, "NR_IDADE_FINAL", "A idade final não pode ser maior que 99.", lista,
             p + QStringLiteral(": Idade final da faixa etária maior que 99"));
    // The end must be strictly greater, so a band of a single age such as 18 to 18 is refused.
    if (inicial >= final_)
        erro(faixa, "NR_IDADE_FINAL", "Idade final deve ser maior que a idade inicial da faixa etária.", lista,
             p + QStringLiteral(": Idade final da faixa etária não é maior que a inicial"));
    // A percentage is demanded only under clause type 1, and not for the band that starts at age
    // 0. With type 1 and 0 percent, the band 0 to 17 passes and 18 to 29 is reported; with type 2
    // both pass.
    if (tipoClausula == 1 && decimal(faixa, "pc_reajuste") == 0 && inicial != 0)
        erro(faixa, "PC_REAJUSTE", "Por favor, informe percentual de reajuste da faixa etária.", lista,
             p + QStringLiteral(": Percentual de reajuste da faixa etária não informado"));
}

// Checks that the bands agree with the clause type, then each band, then each pair of neighbours.
// The pair tests compare consecutive rows only, so the dataset must already be ordered by age; an
// unordered set would show overlaps and gaps that do not exist.
void TdmPlanoAntigo::CriticarFaixasEtarias(ClientDataSet &faixas, const QString &codigo, ListaErros *lista,
                                           int tipoClausula)
{
    const QString p = prefixo(codigo);
    // Types 1 and 2 need at least one band and type 0 allows none. Another type value triggers
    // neither rule.
    if ((tipoClausula == 1 || tipoClausula == 2) && faixas.isEmpty())
        erro(faixas, "id_faix_etaria",
             "O tipo de cláusula de faixa etária selecionado requer a definição de pelo menos uma faixa etária.", lista,
             p + QStringLiteral(": Devem existir faixas etárias para o tipo de cláusula ") + QStringLiteral("definido"));
    if (tipoClausula == 0 && !faixas.isEmpty())
        erro(faixas, "id_faix_etaria", "O tipo de cláusula de faixa etária selecionado não permite a definição de faixas etárias.",
             lista, p + QStringLiteral(": Não podem existir faixas etárias para o tipo de cláusula ") + QStringLiteral("definido"));

    faixas.first();
    while (!faixas.eof()) {
        CriticarFaixaEtaria(faixas, tipoClausula, lista);
        // Read before moving on, since after next() the fields belong to the following band. The
        // last band has no neighbour, so the loop leaves before comparing.
        const int ultimaIdade = numero(faixas, "nr_idade_final");
        faixas.next();
        if (faixas.eof())
            break;
        const int proximaInicial = numero(faixas, "nr_idade_inicial");
        // After a band ending at 17, the next one must start at 18. A start of 20 leaves a gap and
        // meets only the second test; a start of 17 overlaps and meets both. The cursor already
        // stands on the later band when the error is raised.
        if (ultimaIdade >= proximaInicial)
            erro(faixas, "id_faix_etaria", "Existem faixas etárias cujos intervalos se sobrepõem.\r\rPor favor, verifique.", lista,
                 p + QStringLiteral(": Não podem existir faixas etárias sobrepostas "));
        if (proximaInicial != ultimaIdade + 1)
            erro(faixas, "id_faix_etaria", "Existem intervalos não cobertos pelas faixas etárias.\r\rPor favor, verifique.", lista,
                 p + QStringLiteral(": Não podem existir intervalos não cobertos ") + QStringLiteral("pelas faixas etárias"));
    }
}

// Holds the rule once for both callers: the single-clause check, which must look the plan up, and
// the loop, which already has the prefix.
void TdmPlanoAntigo::CriticarClausulaCoberturaCom(ClientDataSet &clausula, const PrefixoPlano &p, ListaErros *lista)
{
    if (embranco(clausula, "de_clau_cobe_assi"))
        erro(clausula, "de_clau_cobe_assi", "Por favor, informe a cláusula de cobertura assistencial.", lista,
             p + QStringLiteral(":Texto da Cláusula de cobertura assistencial não informada"));
}

// For checking one clause alone, when only the row is at hand: the plan code is reached through
// its id_plano_antigo.
void TdmPlanoAntigo::CriticarClausulaCobertura(ClientDataSet &clausula, ListaErros *lista)
{
    CriticarClausulaCoberturaCom(
        clausula,
        PrefixoPlano([&] { return prefixo(CodigoDoPlano(clausula.fieldByName(QStringLiteral("id_plano_antigo")).value())); }),
        lista);
}

// At least one coverage clause is mandatory, so an empty set is an error in itself; otherwise each
// row must have its text. The prefix is built once from the given code, which spares a plan lookup
// per row.
void TdmPlanoAntigo::CriticarClausulasCobertura(ClientDataSet &clausulas, const QString &codigo, ListaErros *lista)
{
    const QString p = prefixo(codigo);
    if (clausulas.isEmpty())
        erro(clausulas, "id_clau_cobe_assi", "Por favor, informe a(s) cláusula(s) de cobertura assistencial em vigor.", lista,
             p + QStringLiteral(": Cláusula de cobertura assistencial não informada"));
    for (clausulas.first(); !clausulas.eof(); clausulas.next())
        CriticarClausulaCoberturaCom(clausulas, p, lista);
}

// Same arrangement as the coverage clauses: the rule stands here and the callers differ only in
// how they obtain the prefix.
void TdmPlanoAntigo::CriticarClausulaExclusaoCom(ClientDataSet &clausula, const PrefixoPlano &p, ListaErros *lista)
{
    if (embranco(clausula, "de_clau_exclusao"))
        erro(clausula, "de_clau_exclusao", "Por favor, informe a(s) cláusula(s) de exclusão em vigor.", lista,
             p + QStringLiteral(": Cláusula de exclusão não informada"));
}

void TdmPlanoAntigo::CriticarClausulaExclusao(ClientDataSet &clausula, ListaErros *lista)
{
    CriticarClausulaExclusaoCom(
        clausula,
        PrefixoPlano([&] { return prefixo(CodigoDoPlano(clausula.fieldByName(QStringLiteral("id_plano_antigo")).value())); }),
        lista);
}

// An empty set and a row without text produce the same report line, but are attached to different
// fields: id_clau_exclusao for the set, de_clau_exclusao for the row.
void TdmPlanoAntigo::CriticarClausulasExclusao(ClientDataSet &clausulas, const QString &codigo, ListaErros *lista)
{
    const QString p = prefixo(codigo);
    if (clausulas.isEmpty())
        erro(clausulas, "id_clau_exclusao", "Por favor, informe a(s) cláusula(s) de exclusão em vigor.", lista,
             p + QStringLiteral(": Cláusula de exclusão não informada"));
    for (clausulas.first(); !clausulas.eof(); clausulas.next())
        CriticarClausulaExclusaoCom(clausulas, p, lista);
}

// Reconciles the network flag with the linked establishments in one of two ways. With a list it
// only reports and changes nothing; without one it may ask the user and delete links. Keep the
// early return, or building a report would open dialogs and erase data.
void TdmPlanoAntigo::CriticarRedeHospitalar(ClientDataSet &vinculos, const QString &codigo, ListaErros *lista,
                                            const QString &redeFlag)
{
    if (lista) {
        RelatarRedeHospitalar(!vinculos.isEmpty(), codigo, *lista, redeFlag);
        return;
    }
    if (redeFlag == QLatin1String("S") && !vinculos.isEmpty()) {
        const ModalResult resposta =
            MyMessageDlg(QStringLiteral("Foi informado que o plano não possui rede.\rPortanto, toda a rede já vinculada "
                                        "será apagada.\r\rDeseja confirmar a gravação dos dados do plano?"),
                         MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No);
        // Any answer but Yes counts as refusal, including closing the dialog. The exception is
        // thrown before ApagarTodos, so the links stay untouched, and it passes through
        // CriticarPlano, which does not catch it.
        if (resposta != ModalResult::Yes)
            throw SilentAbort();
        ApagarTodos(vinculos);
    }
}

// Reports both contradictions: "S" with links and "N" without them. It needs only to know whether
// links exist, so it takes a bool and no dataset, and writes straight to the list because no field
// is involved. Other flag values add nothing here; CriticarCaracteristicas reports those.
void TdmPlanoAntigo::RelatarRedeHospitalar(bool possuiVinculos, const QString &codigo, ListaErros &lista,
                                           const QString &redeFlag)
{
    const QString p = prefixo(codigo);
    if (redeFlag == QLatin1String("S") && possuiVinculos)
        lista.append((p + QStringLiteral(": Plano sem rede, mas com estabelecimentos de saúde vinculados")).trimmed());
    if (redeFlag == QLatin1String("N") && !possuiVinculos)
        lista.append((p + QStringLiteral(": Plano com rede, mas sem estabelecimentos de saúde vinculados")).trimmed());
}
