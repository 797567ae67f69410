/*
 * Runs the duno-cli program as a separate process against the fixture's duno.mdb and judges it
 * from outside, by exit code, standard output, standard error and what it leaves in the output
 * folder. A test fills the database through the plan record or with SQL, drops its own plan,
 * lookup and connection objects, and then starts the program. Where a file is expected it is
 * parsed back and compared with what was stored. Two tests open the connection again afterwards to
 * read the phase flags the program left behind.
 */
#include "LeitorArquivoDux.h"
#include "RegistroFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

// duno-cli criticar and gerar on a copy of the delivered database holding
// plans saved through the plan record, as the plan window saves them.

namespace {

// What one finished run left behind. The two streams are kept apart because findings and the name
// of the written file come on standard output, while messages about a failed run come on standard
// error.
struct Saida
{
    // 0 for a run that succeeded, 1 for findings or a run that failed, 2 for arguments that are
    // not accepted, and -1 when the process crashed, so a crash matches none of the codes the
    // tests expect.
    int codigo;
    QString padrao;
    QString erros;
};

class GerarCli : public RegistroFixture
{
protected:
    // Blocks until the program ends. The database option goes in front of the caller's arguments,
    // so a test passes just the command and its own options.
    Saida rodar(const QStringList &argumentos)
    {
        QProcess p;
        p.start(QStringLiteral(DUNO_CLI), QStringList{QStringLiteral("--banco"), dir.file(QStringLiteral("duno.mdb"))}
                                              + argumentos);
        // -1 turns off the default 30 second limit; the exit code and both streams are read after
        // this wait.
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // A plan with two bands, a clause of each kind and an exclusion with a
    // care type, linked to establishment 1 unless it has no network.
    void salvarPlano(const QString &codigo, const QString &semRede)
    {
        abrirPlano(0);
        ClientDataSet &p = plano->cdsPlanoAntigo;
        p.append();
        set(p, "cd_plano_oper", codigo);
        set(p, "nm_comercial_plano", QStringLiteral("Plano ") + codigo);
        set(p, "id_tipo_segm", 2);
        set(p, "id_tipo_abran", 1);
        set(p, "id_tipo_contr", 1);
        set(p, "dt_inic_comerc", QStringLiteral("199001"));
        set(p, "dt_fim_comerc", QStringLiteral("199812"));
        set(p, "id_tipo_clau_reaj", 1);
        set(p, "de_clau_reaj", QStringLiteral("Reajuste anual | pelo índice"));
        set(p, "id_indice_reajuste", 2);
        set(p, "id_tipo_clau_reci", 0);
        set(p, "id_tipo_clau_faix_etaria", 1);
        set(p, "de_clau_faix_etaria", QStringLiteral("Faixas"));
        set(p, "lg_plano_reembolso", semRede);
        // Adds one posted detail row from field and value pairs. It is called while the plan row
        // itself is still being edited; that row is posted after its details, and one applyUpdates
        // then sends the changes.
        const auto linha = [](ClientDataSet &ds, std::initializer_list<std::pair<const char *, QVariant>> valores) {
            ds.append();
            for (const auto &[campo, valor] : valores)
                set(ds, campo, valor);
            ds.post();
        };
        // Band 17 carries an integer 0 and band 99 carries 30.5; the file test expects them back
        // as "0.00" and "30.50", with two decimals in both cases.
        linha(plano->cdsFaixaEtaria, {{"nr_idade_final", 17}, {"pc_reajuste", 0}});
        linha(plano->cdsFaixaEtaria, {{"nr_idade_final", 99}, {"pc_reajuste", 30.5}});
        linha(plano->cdsClaImpFinanc, {{"de_clau_financ", QStringLiteral("Carência de 180 dias")}, {"id_tipo_clau_impa_financ", 1}});
        linha(plano->cdsClaCobAssist, {{"de_clau_cobe_assi", QStringLiteral("Cobre consultas")}});
        linha(plano->cdsClaExclusao, {{"de_clau_exclusao", QStringLiteral("Exclui estética")}});
        plano->cdsExcCobert.append();
        set(plano->cdsExcCobert, "id_tipo_excl_cobert", 2);
        set(plano->cdsExcCobert, "id_item_excl_cobert", 2);
        plano->cdsExcCobert.post();
        linha(plano->cdsECatend, {{"id_tipo_atend", 3}});
        // "N" in lg_plano_reembolso gives the plan a link to establishment 1, which must already
        // exist in TB_ESTAB_SAUDE; "S" leaves the plan without one.
        if (semRede == QLatin1String("N"))
            linha(plano->cdsRedeHospitalar, {{"id_estab_saude", 1}});
        p.post();
        // ASSERT_EQ needs a function returning void, and on failure it leaves this helper, not the
        // test that called it.
        ASSERT_EQ(p.applyUpdates(0), 0);
    }
};

} // namespace

TEST_F(GerarCli, CleanChecksThenAPhase3FileThatParsesBackEntityByEntity)
{
    // Inserted before the plans because P-001 is linked to this establishment by its id, 1.
    exec(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE VALUES (1, '11444777000161', 'Hospital Central', 3550308, 'S', NULL, "
                        "1000, NULL, '1998-05-01', NULL)"));
    salvarPlano(QStringLiteral("P-001"), QStringLiteral("N"));
    salvarPlano(QStringLiteral("P-002"), QStringLiteral("S"));
    // The program opens the same database from another process, so the test first lets go of its
    // own objects, the connection last. The queries at the end of the test work again because
    // conexao is rebuilt before them.
    plano.reset();
    lookup.reset();
    conexao.reset();

    const Saida critica = rodar({QStringLiteral("criticar"), QStringLiteral("--fase"), QStringLiteral("3")});
    EXPECT_EQ(critica.codigo, 0) << critica.erros.toStdString();
    // With nothing to report, the check prints nothing at all, not even a line saying so.
    EXPECT_EQ(critica.padrao, "");

    QDir(dir.path()).mkpath(QStringLiteral("saida"));
    const Saida geracao = rodar({QStringLiteral("gerar"), QStringLiteral("--fase"), QStringLiteral("3"),
                                 QStringLiteral("--pasta"), dir.file(QStringLiteral("saida"))});
    ASSERT_EQ(geracao.codigo, 0) << geracao.erros.toStdString();
    // On success standard output holds the path of the written file; trimming takes off the line
    // end so that it can be opened.
    const QString arquivo = geracao.padrao.trimmed();
    EXPECT_TRUE(QFileInfo(arquivo).fileName().startsWith(QStringLiteral("PA3_123456"))) << arquivo.toStdString();
    EXPECT_EQ(QFileInfo(arquivo).absolutePath(), QDir(dir.file(QStringLiteral("saida"))).absolutePath());

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the file is kept for the operator to send";
    const ArquivoLido lido = lerArquivo(f.readAll());
    ASSERT_TRUE(lido.erros.isEmpty()) << lido.erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(lido.header.startsWith(QStringLiteral("3"))) << lido.header.toStdString();
    // The operator's register 123456, its CNPJ 11222333000181 and its name stand in the header
    // with no separator between them.
    EXPECT_TRUE(lido.header.contains(QStringLiteral("12345611222333000181Operadora Demonstração"))) << lido.header.toStdString();

    // Returns one column of an entity, a value per record in file order. The position is looked up
    // by column name; a name that is not found gives -1, for which value() returns an empty
    // string, so comparisons with real values fail instead of crashing.
    const auto valores = [&](const char *entidade, const char *coluna) {
        const EntidadeLida &e = lido.entidades[QLatin1String(entidade)];
        QStringList lista;
        for (const QStringList &r : e.registros)
            lista << r.value(e.colunas.indexOf(QLatin1String(coluna)));
        // Compares the count stated for the entity with the records actually read, on each call.
        // It is EXPECT because the lambda returns a value, which ASSERT does not allow.
        EXPECT_EQ(e.contagem, e.registros.size()) << entidade;
        return lista;
    };
    EXPECT_EQ(valores("PLANO_ANTIGO", "cd_plano_oper"), (QStringList{"P-001", "P-002"}));
    // The stored text has a bar with a space on each side. In the file the bar has become a space,
    // which makes three in a row.
    EXPECT_EQ(valores("PLANO_ANTIGO", "de_clau_reaj"), (QStringList{"Reajuste anual   pelo índice", "Reajuste anual   pelo índice"}));
    EXPECT_EQ(valores("PLANO_ANTIGO", "nr_reg_oper"), (QStringList{"123456", "123456"}));
    // The bands come plan by plan: 0.00 and 30.50 for P-001, then the same pair for P-002.
    EXPECT_EQ(valores("FAIXA_ETARIA", "pc_reajuste"), (QStringList{"0.00", "30.50", "0.00", "30.50"}));
    EXPECT_EQ(valores("CLAUSULA_IMPAC_FINANC", "de_clau_financ").size(), 2);
    EXPECT_EQ(valores("CLAUSULA_COBERTURA_ASSISTENCIAL", "de_clau_cobe_assi").size(), 2);
    EXPECT_EQ(valores("CLAUSULA_EXCLUSAO", "de_clau_exclusao").size(), 2);
    EXPECT_EQ(valores("EXCLUSAO_COBERTURA", "id_item_excl_cobert"), (QStringList{"2", "2"}));
    EXPECT_EQ(valores("ATENDIMENTO_EXCL_COBERT", "id_tipo_atend"), (QStringList{"3", "3"}));
    EXPECT_EQ(valores("ESTAB_SAUDE", "cd_cnpj_estab_saude"), QStringList{"11444777000161"});
    // Just P-001 appears, since P-002 was saved with "S" and has no linked establishment.
    EXPECT_EQ(valores("PLANO_ESTAB_SAUDE", "cd_plano_oper"), QStringList{"P-001"});
    // The stated total is two more than the records read, so 13 records would need a total of 15.
    EXPECT_EQ(lido.total, lido.registros + 2);

    conexao = std::make_unique<TDmConexao>(dir.path());
    conexao->Conectar();
    // Read after the run has ended, so these are flags the program itself stored. When the update
    // is blocked, the last test expects 0 here.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_CONTROLE WHERE lg_gerar_arq = 'S'")), 3);
}

TEST_F(GerarCli, AValueThatCannotBeConvertedIsPrintedAfterTheLinesFoundBeforeIt)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    gravarPlanoValido(2, QStringLiteral("B"));
    // 654321 differs from the operator's own register, 123456, which makes a finding for plan A,
    // the one with the lower id.
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = '654321' WHERE id_plano_antigo = 1"));
    // The month part, "0a", is what fails to convert, and the error text quotes those two
    // characters and not the whole value.
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET dt_inic_comerc = '19950a' WHERE id_plano_antigo = 2"));
    plano.reset();
    lookup.reset();
    conexao.reset();
    for (const char *comando : {"criticar", "gerar"}) {
        const Saida saida = rodar({QLatin1String(comando)});
        EXPECT_EQ(saida.codigo, 1) << comando;
        // Plan A's finding must still be printed although the run breaks off at plan B; the
        // conversion message goes to standard error instead.
        EXPECT_EQ(saida.padrao, QStringLiteral("1\tPlano A: Registro da Operadora inválido no Plano\n")) << comando;
        EXPECT_TRUE(saida.erros.contains(QStringLiteral("'0a' não é um valor inteiro válido"))) << saida.erros.toStdString();
    }
}

TEST_F(GerarCli, FindingsArePrintedNumberedAndNoFileIsWritten)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    gravarPlanoValido(2, QStringLiteral("B"));
    // Without a WHERE clause both plans get the wrong register, giving two findings to number.
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = '654321'"));
    plano.reset();
    lookup.reset();
    conexao.reset();
    // Each finding is a number from 1, a tab, the text and a line end. Both commands must print
    // exactly the same list.
    const QString esperado = QStringLiteral("1\tPlano A: Registro da Operadora inválido no Plano\n"
                                            "2\tPlano B: Registro da Operadora inválido no Plano\n");
    const Saida critica = rodar({QStringLiteral("criticar")});
    EXPECT_EQ(critica.codigo, 1);
    EXPECT_EQ(critica.padrao, esperado);

    QDir(dir.path()).mkpath(QStringLiteral("saida"));
    const Saida geracao = rodar({QStringLiteral("gerar"), QStringLiteral("--pasta"), dir.file(QStringLiteral("saida"))});
    EXPECT_EQ(geracao.codigo, 1);
    EXPECT_EQ(geracao.padrao, esperado);
    EXPECT_TRUE(geracao.erros.contains(QStringLiteral("Não foi possível gerar o arquivo"))) << geracao.erros.toStdString();
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("saida"))).isEmpty());

    // Three calls that are refused as wrong usage: a phase out of range, an option that belongs to
    // the other command, and an option without its value.
    for (const QStringList &uso : {QStringList{QStringLiteral("criticar"), QStringLiteral("--fase"), QStringLiteral("4")},
                                   QStringList{QStringLiteral("criticar"), QStringLiteral("--pasta"), QStringLiteral("x")},
                                   QStringList{QStringLiteral("gerar"), QStringLiteral("--fase")}})
        EXPECT_EQ(rodar(uso).codigo, 2) << uso.join(QLatin1Char(' ')).toStdString();
}

namespace {

// A run of duno-cli started and left to work.
std::unique_ptr<QProcess> iniciar(const QString &banco, const QStringList &argumentos)
{
    // Destroying a QProcess kills a process that is still running, so a test that leaves early
    // does not leave the program working.
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(DUNO_CLI), QStringList{QStringLiteral("--banco"), banco} + argumentos);
    EXPECT_TRUE(p->waitForStarted());
    return p;
}

// Whether the bytes are a whole submission file: its trailer read and no
// problem found.
bool inteiro(const QByteArray &bytes)
{
    // Both conditions are needed: no parse errors, and a stated total that agrees with the records
    // read.
    const ArquivoLido lido = lerArquivo(bytes);
    return lido.erros.isEmpty() && lido.total == lido.registros + 2;
}

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(GerarCli, RunsAtOnceIntoOneFolderNeverShareAFileAndEachNamedFileIsWhole)
{
    for (int id = 1; id <= 40; ++id)
        gravarPlanoValido(id, QStringLiteral("P%1").arg(id));
    plano.reset();
    lookup.reset();
    conexao.reset();
    const QString saida = dir.file(QStringLiteral("saida"));
    QDir(dir.path()).mkpath(QStringLiteral("saida"));
    const QString banco = dir.file(QStringLiteral("duno.mdb"));

    for (int rodada = 1; rodada <= 3; ++rodada) {
        SCOPED_TRACE(rodada);
        std::vector<std::unique_ptr<QProcess>> execucoes;
        // All three are started before any is waited for, so that they overlap.
        for (int i = 0; i < 3; ++i)
            execucoes.push_back(iniciar(banco, {QStringLiteral("gerar"), QStringLiteral("--pasta"), saida}));
        QStringList nomeados;
        for (auto &execucao : execucoes) {
            ASSERT_TRUE(execucao->waitForFinished(120000));
            const QString padrao = QString::fromUtf8(execucao->readAllStandardOutput()).trimmed();
            const QString erros = QString::fromUtf8(execucao->readAllStandardError());
            // Either outcome is allowed for a single run: it names a file, or it ends with 1
            // because the name was already taken. Which run wins depends on timing.
            if (execucao->exitCode() == 0) {
                ASSERT_FALSE(padrao.isEmpty());
                nomeados << QFileInfo(padrao).fileName();
            } else {
                EXPECT_EQ(execucao->exitCode(), 1) << erros.toStdString();
                EXPECT_TRUE(padrao.isEmpty()) << "a refused run names no file";
                EXPECT_TRUE(erros.contains(QStringLiteral("já existe e não foi substituído"))) << erros.toStdString();
            }
        }
        // At least one run has to succeed; otherwise three refusals would satisfy the checks
        // above.
        ASSERT_FALSE(nomeados.isEmpty());
        // entryList returns names in sorted order, so this list is sorted too before the two are
        // compared.
        nomeados.sort();
        EXPECT_EQ(nomeados.removeDuplicates(), 0) << "two runs named one file";
        EXPECT_EQ(QDir(saida).entryList(QDir::Files), nomeados) << "nothing beside the named files";
        for (const QString &nome : nomeados) {
            EXPECT_TRUE(inteiro(ler(QDir(saida).filePath(nome)))) << nome.toStdString();
            // Empties the folder for the next round, where a leftover would break the comparison
            // with the named files and could cause a refusal over its name.
            QFile::remove(QDir(saida).filePath(nome));
        }
    }
}

TEST_F(GerarCli, AKilledRunLeavesNoFileUnderItsNameAndNoDefinitionsInTheClear)
{
    // Many plans make the run longer, which leaves time to catch it while it is still writing.
    for (int id = 1; id <= 400; ++id)
        gravarPlanoValido(id, QStringLiteral("P%1").arg(id));
    plano.reset();
    lookup.reset();
    conexao.reset();
    const QString saida = dir.file(QStringLiteral("saida"));
    QDir(dir.path()).mkpath(QStringLiteral("saida"));
    const QString banco = dir.file(QStringLiteral("duno.mdb"));
    const QString definicoes = QFileInfo(QStringLiteral(DUNO_CLI)).dir().filePath(QStringLiteral("exptdefs.mdb"));

    // Killed as soon as the file has something written in it.
    auto execucao = iniciar(banco, {QStringLiteral("gerar"), QStringLiteral("--pasta"), saida});
    QFileInfoList escritos;
    while (execucao->state() == QProcess::Running) {
        // Listed again on each pass, because a QFileInfo can keep the size it read first and would
        // not show the file growing.
        escritos = QDir(saida).entryInfoList(QDir::Files);
        if (std::any_of(escritos.cbegin(), escritos.cend(), [](const QFileInfo &f) { return f.size() > 0; }))
            break;
        QThread::usleep(200);
    }
    ASSERT_EQ(execucao->state(), QProcess::Running) << "the run ended before it could be killed";
    execucao->kill();
    // The folder is examined only once the process is gone, so nothing changes during the checks.
    execucao->waitForFinished();
    for (const QFileInfo &arquivo : QDir(saida).entryInfoList(QDir::Files)) {
        // A killed run has no chance to clean up, so a leftover under a partial name is accepted
        // here; the next run has to remove it.
        if (arquivo.fileName().contains(QLatin1String(".parcial-")))
            continue;
        EXPECT_TRUE(inteiro(ler(arquivo.filePath())))
            << "a partial file under a final name: " << arquivo.fileName().toStdString();
        // The kill came just after the rename: the run within the same second
        // would rightly refuse to replace this finished file of the same name.
        QFile::remove(arquivo.filePath());
    }
    // Checked before the next run starts, so it shows the state the killed run left.
    EXPECT_FALSE(QFile::exists(definicoes)) << "the deciphered definitions lie beside the program";

    // The next run clears what the killed one left.
    const Saida geracao = rodar({QStringLiteral("gerar"), QStringLiteral("--pasta"), saida});
    ASSERT_EQ(geracao.codigo, 0) << geracao.erros.toStdString();
    const QStringList restantes = QDir(saida).entryList(QDir::Files);
    EXPECT_EQ(restantes.filter(QStringLiteral(".parcial-")), QStringList());
    EXPECT_TRUE(restantes.contains(QFileInfo(geracao.padrao.trimmed()).fileName()));
}

TEST_F(GerarCli, PhaseFlagsThatCannotBeWrittenEndTheRunWithTheirMessageAndTheFileRemoved)
{
    gravarPlanoValido(1, QStringLiteral("A"));
    // The trigger is stored in the database file, so it also acts on the program's own connection:
    // an UPDATE of TB_CONTROLE fails with this text, while reading the table still works.
    exec(QStringLiteral("CREATE TRIGGER controle_bloqueado BEFORE UPDATE ON TB_CONTROLE "
                        "BEGIN SELECT RAISE(ABORT, 'controle bloqueado'); END"));
    plano.reset();
    lookup.reset();
    conexao.reset();
    const QString saida = dir.file(QStringLiteral("saida"));
    QDir(dir.path()).mkpath(QStringLiteral("saida"));

    const Saida geracao = rodar({QStringLiteral("gerar"), QStringLiteral("--pasta"), saida});
    EXPECT_EQ(geracao.codigo, 1) << geracao.erros.toStdString();
    EXPECT_EQ(geracao.padrao, "") << "no file is handed over";
    EXPECT_TRUE(geracao.erros.contains(QStringLiteral("Não foi possível registrar no banco de dados as fases que "
                                                      "foram para o arquivo")))
        << geracao.erros.toStdString();
    // The database's own reason must follow through to the user along with the program's message.
    EXPECT_TRUE(geracao.erros.contains(QStringLiteral("controle bloqueado"))) << geracao.erros.toStdString();
    // The file must be gone as well, so that none exists whose phases were not recorded.
    EXPECT_TRUE(QDir(saida).isEmpty());

    conexao = std::make_unique<TDmConexao>(dir.path());
    conexao->Conectar();
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TB_CONTROLE WHERE lg_gerar_arq = 'S'")), 0);
}
