// Measures the import of large generated files through the code duno-cli
// importar runs, each into a fresh copy of the delivered database, against
// the plainest code writing the same rows in the same run, and prints the
// ratios and the memory as its last line:
//   import1_ratio  phase 1, 100,000 plans of ten lines (about 1,000,000
//                  lines): reading, checks and writing / the plans, impact
//                  clauses and age bands inserted by prepared statements in a
//                  loop inside one transaction
//   import2_ratio  phase 2, the same plans' assistance data (nine lines a
//                  plan: two clauses and an exclusion with its text and
//                  parts), on the database phase 1 filled / the clauses,
//                  exclusions and parts inserted alike
//   import3_ratio  phase 3, 50,000 establishments and 1,000,000 links, on
//                  the database phases 1 and 2 filled / the same rows
//                  inserted alike
//   peak_rss_mb    the process's peak resident memory once phase 1 is in
//   pg_import1_ratio  given a PostgreSQL server (--servidor, as duno-cli
//                  takes it, a role that may create databases), phase 1
//                  imported into a database of its own there / into the
//                  file, in wall-clock time: the server's work is in
//                  another process
// The ratios are of processor time (user and system) of the process, which
// other work on a shared machine does not inflate; the wall-clock figures
// are printed on the line before. The machine's speed drifts over a run, so
// each floor is run right before and right after its import, and the ratio
// is taken against the mean of the two. An optional argument scales the
// sizes down (0.01 for a quick look).
#include "AcessoExclusivo.h"
#include "BenchSupport.h"
#include "ExibicaoImportacao.h"
#include "GeradorDux.h"
#include "ImportacaoArquivo.h"
#include "ModulosRegistro.h"
#include "UDmConexao.h"
#include "UDmMunicipio.h"
#include "UTOperadora.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "db/Connection.h"
#include "db/DatabaseCopy.h"
#include "db/ServerAddress.h"
#include "interaction/Presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// Wall-clock and processor time from its creation, in nanoseconds.
class Relogio
{
public:
    // Both readings are in nanoseconds and cover the same interval; main divides them by 1e6 to
    // print milliseconds.
    struct Tempo
    {
        double parede = 0;
        double processador = 0;
    };
    // The processor clock counts the whole process, not this object, so its value at construction
    // is kept and tempo() subtracts it. Reading does not reset anything, so tempo() gives the time
    // since construction however often it is called.
    Relogio() : m_processador(processador()) {}
    Tempo tempo() const { return {m_parede.nanoseconds(), processador() - m_processador}; }

private:
    static double processador()
    {
        // This clock adds up the time of all the process's threads, so work a library does on a
        // thread of its own is counted as well. Time spent waiting for the disk is not, which is
        // why the two readings can differ widely.
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    }
    bench::Stopwatch m_parede;
    double m_processador;
};

// Ends the run with status 1 from any depth, so that no caller has to pass a failure up and no
// ratio is printed after one.
[[noreturn]] void falhar(const QString &mensagem)
{
    std::fprintf(stderr, "%s\n", qPrintable(mensagem));
    std::exit(1);
}

// Answers Yes to the import's question and keeps the other messages.
class PresenterImportacao : public Presenter
{
public:
    // Nobody is there to answer, so a confirmation gets Yes and the import goes on. Other messages
    // are kept in order and acknowledged with Ok; importar prints them if the phase is not
    // written.
    ModalResult messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons, const QString &,
                           const QImage &) override
    {
        if (type == MsgDlgType::Confirmation)
            return ModalResult::Yes;
        mensagens << message;
        return ModalResult::Ok;
    }
    // An error or warning box ends the run at once: the generated files are meant to be valid, so
    // a figure taken after one would not measure the intended work.
    void errorBox(const QString &message) override { falhar(message); }
    void warningBox(const QString &message) override { falhar(message); }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> openFileName(const FileDialogRequest &) override { return {}; }
    std::optional<QString> saveFileName(const FileDialogRequest &) override { return {}; }
    void processEvents() override {}
    void setBusy(bool) override {}
    void focusField(const ClientDataSet &, const QString &) override {}
    void openDocument(const QString &) override {}

    // Cleared by importar before each phase, so that a failure lists the messages of that phase
    // alone.
    QStringList mensagens;
};

// What duno-cli shows when standard error is not a terminal: nothing but
// the error list, which must stay empty here.
class SemExibicao : public ExibicaoImportacao
{
public:
    // Called with errors to show, so the file was not the valid one the benchmark needs. Only the
    // first eight lines are printed; mid() gives fewer when the list is shorter.
    void ExibirErros(const QString &, const ListaErros &linhas) override
    {
        falhar(QStringLiteral("%1 lines in the error list, the first:\n").arg(linhas.size())
               + linhas.mid(0, 8).join(QLatin1Char('\n')));
    }
};

// A fresh copy of the delivered database in a folder of its own.
class Copia
{
public:
    // m_pasta is constructed before this body runs, so caminho() already points into an existing
    // folder. The folder is new, so QFile::copy, which refuses to overwrite, finds no file in its
    // way.
    Copia()
    {
        if (!QFile::copy(QStringLiteral(DUNO_DELIVERED_DATABASE), caminho()))
            falhar(QStringLiteral("cannot copy the delivered database"));
    }
    // The folder with its closing slash, as Sessao hands it to TDmConexao; piso gives Connection
    // the file's path from caminho() instead.
    QString pasta() const { return m_pasta.path() + QLatin1Char('/'); }
    QString caminho() const { return m_pasta.filePath(QStringLiteral("duno.mdb")); }

private:
    // Removes the folder and the database in it on destruction, so a Copia has to outlive the
    // connection open on it: main and piso both declare it first.
    QTemporaryDir m_pasta;
};

// The delivered database copied to a new database on the server, dropped
// when it goes.
class CopiaServidor
{
public:
    explicit CopiaServidor(const ServerAddress &servidor) : m_endereco(servidor)
    {
        m_endereco.database = QStringLiteral("duno_bench_import_%1").arg(QCoreApplication::applicationPid());
        administrar(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_endereco.database));
        administrar(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'")
                        .arg(m_endereco.database));
        Connection conexao(QStringLiteral("bench-copia-servidor"));
        conexao.setServer(m_endereco);
        conexao.open();
        DatabaseCopy::fileToServer(QStringLiteral(DUNO_DELIVERED_DATABASE), conexao);
    }
    ~CopiaServidor() { administrar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_endereco.database)); }
    const ServerAddress &endereco() const { return m_endereco; }

private:
    void administrar(const QString &sql) const
    {
        ServerAddress manutencao = m_endereco;
        manutencao.database = QStringLiteral("postgres");
        Connection conexao(QStringLiteral("bench-administracao"));
        conexao.setServer(manutencao);
        conexao.open();
        QSqlQuery q(conexao.database());
        if (!q.exec(sql))
            falhar(sql + QStringLiteral(": ") + q.lastError().text());
    }

    ServerAddress m_endereco;
};

// The import's session as duno-cli opens it: the connection, the registry's
// modules and the database held alone.
class Sessao
{
public:
    explicit Sessao(const Copia &copia) : conexao(copia.pasta()) { abrir(); }
    explicit Sessao(const CopiaServidor &copia)
    {
        conexao.DefinirServidor(copia.endereco());
        abrir();
    }

    void abrir()
    {
        conexao.Conectar();
        DmConexao = &conexao;
        modulos = std::make_unique<ModulosRegistro>(conexao, [](int) {});
        if (!VerificarAcessoExclusivo(conexao))
            falhar(QStringLiteral("no exclusive use"));
    }
    ~Sessao()
    {
        modulos.reset();
        DmConexao = nullptr;
    }

    // Imports one file and gives the time of the Importar call alone: the import object is built
    // before the clock starts, and the result is checked after it is read. The phases share this
    // session's database, so each call finds what the earlier ones wrote.
    Relogio::Tempo importar(int fase, const QString &arquivo, PresenterImportacao &presenter)
    {
        SemExibicao exibicao;
        ImportacaoArquivo importacao(conexao, *dmControle,
                                     RegrasRegistro{*dmLookup, *dmPlanoAntigo, *dmEstabSaude, *dmMunicipio}, exibicao);
        presenter.mensagens.clear();
        const Relogio relogio;
        const auto resultado = importacao.Importar(fase, arquivo);
        const Relogio::Tempo tempo = relogio.tempo();
        // Any result but Gravada ends the run, because the time of an import that wrote nothing
        // cannot be set against the floor.
        if (resultado != ImportacaoArquivo::Resultado::Gravada)
            falhar(QStringLiteral("phase %1 was not written: %2").arg(fase).arg(presenter.mensagens.join(QLatin1Char('|'))));
        return tempo;
    }

    // Counts through the session's own connection, after importar has returned, so the query is
    // not part of any timing. The table name goes into the SQL as it is; callers pass literals. A
    // count(*) without grouping gives exactly one row, even for an empty table.
    int contar(const QString &tabela)
    {
        QSqlQuery q(conexao.ADOConnection.database());
        bench::exec(q, QStringLiteral("SELECT count(*) FROM ") + tabela);
        q.next();
        return q.value(0).toInt();
    }

    // Declared before modulos, so it is constructed first and destroyed last.
    TDmConexao conexao;
    std::unique_ptr<ModulosRegistro> modulos;
};

// Shared by the floors as filler text. Copies of a QString share its data, so binding the whole
// text copies no characters, while left(100) makes a new string.
const QString Texto200 = QString(200, QLatin1Char('x'));

// Binds value i to the i-th placeholder, so the list must follow the statement's order and be
// complete: a placeholder left out would keep the value of the previous row.
void executar(QSqlQuery &q, const QVariantList &valores)
{
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (!q.exec())
        falhar(QStringLiteral("floor insert failed"));
}

// The floor for phase 1: five inserts a plan, so 500,000 rows at full scale, with no reading or
// checking. The plan's id is simply the loop number p, which the clauses and bands reuse without a
// lookup.
void pisoFase1(Connection &conexao, int planos)
{
    // One transaction around the whole loop; without it SQLite would commit each insert by itself,
    // and the floor would mostly measure those commits.
    TransactionGuard guarda(conexao);
    QSqlQuery plano(conexao.database());
    plano.prepare(QStringLiteral(
        "INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, nr_reg_oper, cd_plano_oper, nm_comercial_plano, id_tipo_segm, "
        "id_tipo_abran, id_tipo_contr, id_tipo_moda_financ, dt_inic_comerc, dt_fim_comerc, id_tipo_clau_reaj, "
        "de_clau_reaj, id_tipo_clau_reci, de_clau_reci, id_tipo_clau_faix_etaria, de_clau_faix_etaria, "
        "lg_plano_reembolso, lg_novo, lg_fm_coparticipacao, lg_fm_franquia, id_indice_reajuste) "
        "VALUES (?, '123456', ?, ?, 1, 1, 1, 0, '199001', '199812', 1, ?, 1, ?, 1, ?, 'N', 'N', 'N', 'N', 2)"));
    QSqlQuery clausula(conexao.database());
    clausula.prepare(QStringLiteral("INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, de_clau_financ, "
                                    "id_tipo_clau_impa_financ) VALUES (?, ?, ?)"));
    QSqlQuery faixa(conexao.database());
    faixa.prepare(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, "
                                 "pc_reajuste) VALUES (?, ?, ?, ?)"));
    for (int p = 1; p <= planos; ++p) {
        executar(plano, {p, bench::CodigoPlano(p), QStringLiteral("Plano de saude %1").arg(p), Texto200,
                         Texto200.left(100), Texto200.left(100)});
        executar(clausula, {p, Texto200, 1});
        executar(clausula, {p, Texto200.left(100), 2});
        // The two bands adjoin, 0 to 58 and 59 to 99, and make up the two rows a plan that main
        // expects of the import.
        executar(faixa, {p, 0, 58, 0.0});
        executar(faixa, {p, 59, 99, 30.0});
    }
    guarda.commit();
}

void pisoFase2(Connection &conexao, int planos)
{
    TransactionGuard guarda(conexao);
    // Gives each prepared statement on the heap, so that it can be returned and kept for the whole
    // loop without copying a QSqlQuery.
    const auto preparar = [&](const char *sql) {
        auto q = std::make_unique<QSqlQuery>(conexao.database());
        q->prepare(QString::fromLatin1(sql));
        return q;
    };
    const auto cobertura = preparar("INSERT INTO TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, "
                                    "de_clau_cobe_assi) VALUES (?, ?)");
    const auto exclusao = preparar("INSERT INTO TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) VALUES (?, ?)");
    const auto exclusaoCobertura = preparar(
        "INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
        "id_item_excl_cobert, de_outros_itens_excl_cobert, de_outras_excl_cobert, nr_quant_por_ano) "
        "VALUES (?, ?, 2, 28, ?, ?, 3)");
    const auto atendimento = preparar("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT (id_excl_cobertura, id_plano_antigo, "
                                      "id_item_excl_cobert, id_tipo_atend) VALUES (?, ?, 28, 2)");
    const auto especialidade = preparar("INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT (id_excl_cobertura, "
                                        "id_plano_antigo, id_especialidade) VALUES (?, ?, 6101)");
    const auto diagnostico = preparar("INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT (id_excl_cobertura, id_plano_antigo, "
                                      "cd_diagnostico) VALUES (?, ?, 'A00')");
    // Padded with 68 blanks to 80 characters, and built once outside the loop because it is the
    // same for each plan.
    const QString outrosItens = QStringLiteral("Outros itens").leftJustified(80, QLatin1Char(' '));
    // Six rows a plan, 600,000 at full scale. Each plan has one exclusion, so p serves as both the
    // exclusion's id and the plan's; that is why the parts are bound with {p, p}.
    for (int p = 1; p <= planos; ++p) {
        executar(*cobertura, {p, Texto200});
        executar(*exclusao, {p, Texto200.left(100)});
        executar(*exclusaoCobertura, {p, p, outrosItens, Texto200.left(100)});
        executar(*atendimento, {p, p});
        executar(*especialidade, {p, p});
        executar(*diagnostico, {p, p});
    }
    guarda.commit();
}

void pisoFase3(Connection &conexao, int estabelecimentos, int planos, int vinculosPorPlano)
{
    TransactionGuard guarda(conexao);
    QSqlQuery estab(conexao.database());
    estab.prepare(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, "
                                 "nm_razao_social_estab_saude, codigomunicipio, lg_novo, cd_tipo_estab_saude) "
                                 "VALUES (?, ?, ?, 3550308, 'S', 1000)"));
    // Binds directly instead of through executar, here and for the links, so that no value list is
    // built for each row; with a million links that would weigh on the floor.
    for (int e = 1; e <= estabelecimentos; ++e) {
        estab.bindValue(0, e);
        estab.bindValue(1, bench::CnpjEstabelecimento(e));
        estab.bindValue(2, QStringLiteral("Hospital %1").arg(e));
        if (!estab.exec())
            falhar(QStringLiteral("floor insert failed"));
    }
    QSqlQuery vinculo(conexao.database());
    vinculo.prepare(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE (id_plano_antigo, id_estab_saude) VALUES (?, ?)"));
    for (int p = 1; p <= planos; ++p)
        for (int k = 1; k <= vinculosPorPlano; ++k) {
            vinculo.bindValue(0, p);
            // The same function the header gives for the file's links, so a plan's establishments
            // are distinct and no pair is inserted twice.
            vinculo.bindValue(1, bench::EstabelecimentoDoVinculo(p, k, estabelecimentos));
            if (!vinculo.exec())
                falhar(QStringLiteral("floor insert failed"));
        }
    guarda.commit();
}

// Runs one floor on a fresh copy and times only inserir, which includes its commit; copying and
// opening come before the clock. Unlike the imports, the floors do not see each other's rows. The
// connection is destroyed before the copy, and its name is free again for the next call.
Relogio::Tempo piso(const std::function<void(Connection &)> &inserir)
{
    Copia copia;
    Connection conexao(QStringLiteral("piso"));
    conexao.setDatabasePath(copia.caminho());
    conexao.open();
    const Relogio relogio;
    inserir(conexao);
    return relogio.tempo();
}

Relogio::Tempo media(const Relogio::Tempo &a, const Relogio::Tempo &b)
{
    return {(a.parede + b.parede) / 2, (a.processador + b.processador) / 2};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments().mid(1);
    std::optional<ServerAddress> servidor;
    if (const qsizetype i = argumentos.indexOf(QStringLiteral("--servidor")); i >= 0 && i + 1 < argumentos.size()) {
        ServerAddress endereco;
        QString erro;
        if (!ServerAddress::parse(argumentos.at(i + 1), &endereco, &erro))
            falhar(erro);
        servidor = endereco;
        argumentos.remove(i, 2);
    }
    const double escala = argumentos.isEmpty() ? 1.0 : argumentos.first().toDouble();
    const int planos = std::max(10, int(100'000 * escala));
    const int estabelecimentos = std::max(10, int(50'000 * escala));
    constexpr int VinculosPorPlano = 10;
    PresenterImportacao presenter;
    setPresenter(&presenter);

    QTemporaryDir arquivos;
    const QString fase1 = QDir(arquivos.path()).filePath(QStringLiteral("fase1.dux"));
    const QString fase2 = QDir(arquivos.path()).filePath(QStringLiteral("fase2.dux"));
    const QString fase3 = QDir(arquivos.path()).filePath(QStringLiteral("fase3.dux"));

    Copia copia;
    auto sessao = std::make_unique<Sessao>(copia);
    const bench::OperadoraDux operadora{Operadora()->Registro, Operadora()->CNPJ};
    const long linhas1 = bench::GerarFase1(fase1, operadora, planos);
    const long linhas2 = bench::GerarFase2(fase2, operadora, planos);
    const long linhas3 = bench::GerarFase3(fase3, operadora, estabelecimentos, planos, VinculosPorPlano);

    const auto inserir1 = [&](Connection &c) { pisoFase1(c, planos); };
    const auto inserir2 = [&](Connection &c) { pisoFase2(c, planos); };
    const auto inserir3 = [&](Connection &c) { pisoFase3(c, estabelecimentos, planos, VinculosPorPlano); };

    const Relogio::Tempo piso1Antes = piso(inserir1);
    const Relogio::Tempo import1 = sessao->importar(1, fase1, presenter);
    const double picoFase1 = bench::peakResidentMegabytes();
    const Relogio::Tempo piso1 = media(piso1Antes, piso(inserir1));
    if (sessao->contar(QStringLiteral("TB_PLANO_ANTIGO")) != planos
        || sessao->contar(QStringLiteral("TB_FAIXA_ETARIA")) != 2 * planos)
        falhar(QStringLiteral("phase 1 did not write every plan and band"));
    const Relogio::Tempo piso2Antes = piso(inserir2);
    const Relogio::Tempo import2 = sessao->importar(2, fase2, presenter);
    const Relogio::Tempo piso2 = media(piso2Antes, piso(inserir2));
    if (sessao->contar(QStringLiteral("TB_EXCLUSAO_COBERTURA")) != planos
        || sessao->contar(QStringLiteral("RL_DIAGNOSTICO_EXCL_COBERT")) != planos)
        falhar(QStringLiteral("phase 2 did not write every exclusion and its parts"));
    const Relogio::Tempo piso3Antes = piso(inserir3);
    const Relogio::Tempo import3 = sessao->importar(3, fase3, presenter);
    const Relogio::Tempo piso3 = media(piso3Antes, piso(inserir3));
    if (sessao->contar(QStringLiteral("RL_PLANO_ESTAB_SAUDE")) != planos * VinculosPorPlano)
        falhar(QStringLiteral("phase 3 did not write every link"));
    sessao.reset();

    // The same file of phase 1 into the server, after the file's import.
    double import1Servidor = 0;
    if (servidor) {
        const CopiaServidor copiaServidor(*servidor);
        Sessao noServidor(copiaServidor);
        const Relogio::Tempo tempo = noServidor.importar(1, fase1, presenter);
        import1Servidor = tempo.parede;
        std::printf("server: import1_cpu_ms=%.0f\n", tempo.processador / 1e6);
        if (noServidor.contar(QStringLiteral("TB_PLANO_ANTIGO")) != planos
            || noServidor.contar(QStringLiteral("TB_FAIXA_ETARIA")) != 2 * planos)
            falhar(QStringLiteral("phase 1 did not write every plan and band on the server"));
        std::printf("server: import1_ms=%.0f\n", import1Servidor / 1e6);
    }

    std::printf("plans=%d phase1_lines=%ld phase2_lines=%ld establishments=%d links=%d phase3_lines=%ld\n", planos,
                linhas1, linhas2, estabelecimentos, planos * VinculosPorPlano, linhas3);
    std::printf("wall: import1_ms=%.0f floor1_ms=%.0f import2_ms=%.0f floor2_ms=%.0f import3_ms=%.0f floor3_ms=%.0f "
                "import1_ratio=%.2f import2_ratio=%.2f import3_ratio=%.2f\n",
                import1.parede / 1e6, piso1.parede / 1e6, import2.parede / 1e6, piso2.parede / 1e6,
                import3.parede / 1e6, piso3.parede / 1e6, import1.parede / piso1.parede,
                import2.parede / piso2.parede, import3.parede / piso3.parede);
    std::printf("cpu: import1_ms=%.0f floor1_ms=%.0f import2_ms=%.0f floor2_ms=%.0f import3_ms=%.0f floor3_ms=%.0f "
                "import2_us_per_line=%.1f\n",
                import1.processador / 1e6, piso1.processador / 1e6, import2.processador / 1e6,
                piso2.processador / 1e6, import3.processador / 1e6, piso3.processador / 1e6,
                import2.processador / 1e3 / double(linhas2));
    std::printf("import1_ratio=%.2f import2_ratio=%.2f import3_ratio=%.2f peak_rss_mb=%.0f",
                import1.processador / piso1.processador, import2.processador / piso2.processador,
                import3.processador / piso3.processador, picoFase1);
    if (servidor)
        std::printf(" pg_import1_ratio=%.2f", import1Servidor / import1.parede);
    std::printf("\n");
    setPresenter(nullptr);
    return 0;
}
