// Measures `duno-cli gerar --fase 3` on a copy of the delivered database
// holding 20,000 plans (each with its clauses, two age bands and two
// coverage exclusions with a care type, a speciality and a diagnosis),
// 5,000 establishments and 400,000 network links, all of them valid so
// that the checks pass and the file is written; against the sqlite3
// command-line program running the same definition SELECTs into a file in
// the same run, right before and right after it. Prints as its last line:
//   gerar_ratio    the whole generation (start-up, checks of every plan,
//                  establishment and link, the export) / the SELECTs alone
//   peak_rss_mb    the peak resident memory of duno-cli
//   pg_gerar_ratio given a PostgreSQL server (--servidor, as duno-cli takes
//                  it, a role that may create databases), the generation on
//                  a database there filled with the same rows / on the file
// An optional argument scales the sizes down (0.05 for a quick look); a
// second names a folder where the filled database is left, for running
// duno-cli gerar on it under a profiler.
#include "BenchSupport.h"
#include "db/Connection.h"
#include "db/DatabaseCopy.h"
#include "db/ServerAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int Planos = 20'000;
int Estabelecimentos = 5'000;
constexpr int VinculosPorPlano = 20; // 400,000 links at full scale

// A CNPJ with its two check digits.
QString cnpj(int numero)
{
    QString base = QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')) + QStringLiteral("0001");
    for (int digito = 0; digito < 2; ++digito) {
        int soma = 0;
        int peso = base.size() - 7;
        for (const QChar c : base) {
            soma += c.digitValue() * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        const int resto = soma % 11;
        base += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return base;
}

QVariant primeiro(Connection &connection, const QString &sql)
{
    QSqlQuery q(connection.database());
    if (!q.exec(sql) || !q.next())
        std::abort();
    return q.value(0);
}

void inserir(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        std::abort();
    }
}

void gerarDados(Connection &connection)
{
    const QVariant especialidade = primeiro(connection, QStringLiteral("SELECT min(id_especialidade) FROM TA_ESPECIALIDADE"));
    const QVariant diagnostico = primeiro(connection, QStringLiteral("SELECT min(cd_diagnostico) FROM TA_DIAGNOSTICO"));
    TransactionGuard guard(connection);
    const auto preparar = [&](const char *sql) {
        QSqlQuery q(connection.database());
        q.prepare(QLatin1String(sql));
        return q;
    };
    QSqlQuery plano = preparar(
        "INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, nr_reg_oper, cd_plano_oper, nm_comercial_plano, id_tipo_segm, "
        "id_tipo_abran, id_tipo_contr, id_tipo_moda_financ, dt_inic_comerc, dt_fim_comerc, id_tipo_clau_reaj, "
        "de_clau_reaj, id_tipo_clau_reci, de_clau_reci, id_tipo_clau_faix_etaria, de_clau_faix_etaria, "
        "lg_plano_reembolso, lg_novo, lg_fm_coparticipacao, lg_fm_franquia, id_indice_reajuste) VALUES "
        "(?, '123456', ?, ?, 2, 1, 1, NULL, '199001', '199812', 1, 'Reajuste anual pelo índice', 0, NULL, 1, "
        "'Faixas conforme tabela', 'N', 'S', 'N', 'N', 2)");
    QSqlQuery faixa = preparar("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, "
                               "pc_reajuste) VALUES (?, ?, ?, ?)");
    QSqlQuery impacto = preparar("INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, de_clau_financ, "
                                 "id_tipo_clau_impa_financ) VALUES (?, 'Carência de 180 dias', 1)");
    QSqlQuery cobertura = preparar("INSERT INTO TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, de_clau_cobe_assi) "
                                   "VALUES (?, 'Cobertura ambulatorial e hospitalar')");
    QSqlQuery clausulaExclusao = preparar("INSERT INTO TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) "
                                          "VALUES (?, 'Exclui tratamentos estéticos')");
    QSqlQuery exclusao = preparar("INSERT INTO TB_EXCLUSAO_COBERTURA VALUES (?, ?, 2, ?, NULL, NULL, NULL)");
    QSqlQuery atendimento = preparar("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (?, ?, ?, 3)");
    QSqlQuery especialidadeExcl = preparar("INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT VALUES (?, ?, ?)");
    QSqlQuery diagnosticoExcl = preparar("INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT VALUES (?, ?, ?)");
    QSqlQuery estab = preparar("INSERT INTO TB_ESTAB_SAUDE VALUES (?, ?, ?, 3550308, 'S', NULL, 1000, NULL, "
                               "'1998-05-01', NULL)");
    QSqlQuery vinculo = preparar("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (?, ?)");

    for (int e = 1; e <= Estabelecimentos; ++e)
        inserir(estab, {e, cnpj(e), QStringLiteral("Hospital %1").arg(e)});
    int idExclusao = 0;
    for (int p = 1; p <= Planos; ++p) {
        inserir(plano, {p, QStringLiteral("P%1").arg(p, 6, 10, QLatin1Char('0')), QStringLiteral("Plano %1").arg(p)});
        inserir(faixa, {p, 0, 17, 0.0});
        inserir(faixa, {p, 18, 99, 30.5});
        inserir(impacto, {p});
        inserir(cobertura, {p});
        inserir(clausulaExclusao, {p});
        for (int item = 2; item <= 3; ++item) {
            inserir(exclusao, {++idExclusao, p, item});
            inserir(atendimento, {idExclusao, p, item});
            inserir(especialidadeExcl, {idExclusao, p, especialidade});
            inserir(diagnosticoExcl, {idExclusao, p, diagnostico});
        }
        for (int v = 0; v < VinculosPorPlano; ++v)
            inserir(vinculo, {p, 1 + (p * 7 + v * 251) % Estabelecimentos});
    }
    guard.commit();
}

struct Execucao
{
    double segundos;
    int saida;
    QByteArray erros;
};

Execucao rodar(const QString &programa, const QStringList &argumentos, const QString &entrada = QString(),
               const QString &saida = QString())
{
    QProcess p;
    if (!entrada.isEmpty())
        p.setStandardInputFile(entrada);
    if (!saida.isEmpty())
        p.setStandardOutputFile(saida);
    bench::Stopwatch relogio;
    p.start(programa, argumentos);
    p.waitForFinished(-1);
    return {relogio.nanoseconds() / 1e9, p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError()};
}

// The definition SELECTs for phase 3, as a script for sqlite3 writing their rows to saida.
QString scriptDefinicoes(const QString &pasta, const QString &saida)
{
    const QString defs = pasta + QStringLiteral("/exptdefs.db");
    if (rodar(QStringLiteral("sqlite3"), {defs}, QStringLiteral(DUNO_EXPTDEFS_SQL)).saida != 0)
        std::abort();
    QString script = QStringLiteral(".mode list\n.output ") + saida + QLatin1Char('\n');
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("defs"));
        db.setDatabaseName(defs);
        if (!db.open())
            std::abort();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT [SELECT] FROM ENTIDADE_EXPORTAVEL ORDER BY ORDEM")))
            std::abort();
        while (q.next())
            script += q.value(0).toString().replace(QLatin1Char('?'), QLatin1Char('3')) + QStringLiteral(";\n");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("defs"));
    const QString arquivo = pasta + QStringLiteral("/definicoes.sql");
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(script.toUtf8());
    return arquivo;
}

// Runs a statement on the server's maintenance database.
void administrar(ServerAddress endereco, const QString &sql)
{
    endereco.database = QStringLiteral("postgres");
    Connection conexao(QStringLiteral("bench-administracao"));
    conexao.setServer(endereco);
    conexao.open();
    QSqlQuery q(conexao.database());
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// duno-cli's --servidor for the database.
QString conexaoCli(const ServerAddress &endereco)
{
    QStringList partes{QStringLiteral("dbname=") + endereco.database};
    if (!endereco.host.isEmpty())
        partes << QStringLiteral("host=") + endereco.host;
    if (endereco.port > 0)
        partes << QStringLiteral("port=") + QString::number(endereco.port);
    if (!endereco.user.isEmpty())
        partes << QStringLiteral("user=") + endereco.user;
    return partes.join(QLatin1Char(' '));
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
        if (!ServerAddress::parse(argumentos.at(i + 1), &endereco, &erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return 1;
        }
        servidor = endereco;
        argumentos.remove(i, 2);
    }
    const double escala = argumentos.isEmpty() ? 1.0 : argumentos.first().toDouble();
    Planos = std::max(10, int(Planos * escala));
    Estabelecimentos = std::max(10, int(Estabelecimentos * escala));
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("duno.mdb"));
    if (!QFile::copy(QStringLiteral(DUNO_DELIVERED_DATABASE), banco))
        return 1;
    QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
    {
        Connection connection(QStringLiteral("bench-gerar"));
        connection.setDatabasePath(banco);
        connection.open();
        bench::Stopwatch relogio;
        gerarDados(connection);
        std::printf("generated %d plans, %d establishments, %d links in %.1f s\n", Planos, Estabelecimentos,
                    Planos * VinculosPorPlano, relogio.nanoseconds() / 1e9);
        connection.close();
    }
    if (argumentos.size() > 1 && !QFile::copy(banco, QDir(argumentos.at(1)).filePath(QStringLiteral("duno.mdb"))))
        return 1;
    // The generation compacts the file it opens, so it runs on a copy of its
    // own and the SELECTs read the same file before and after it.
    const QString bancoGerar = pasta.filePath(QStringLiteral("gerar.mdb"));
    if (!QFile::copy(banco, bancoGerar))
        return 1;
    // The filled files' pages go to disk before anything is timed: left to
    // the kernel's writeback, they would compete with the compaction's own
    // flush at the start of the generation.
    ::sync();

    // The machine's speed drifts over a run: the SELECTs are run right
    // before and right after the generation, which is measured against the
    // mean of the two.
    const QString script = scriptDefinicoes(pasta.path(), pasta.filePath(QStringLiteral("selects.txt")));
    const auto rodarBase = [&] {
        const Execucao base = rodar(QStringLiteral("sqlite3"), {banco}, script);
        if (base.saida != 0)
            std::exit(1);
        std::printf("sqlite3 running the definition SELECTs: %.2f s\n", base.segundos);
        return base.segundos;
    };
    const double baseAntes = rodarBase();

    QDir(pasta.path()).mkpath(QStringLiteral("saida"));
    const Execucao gerar = rodar(QStringLiteral(DUNO_CLI), {QStringLiteral("--banco"), bancoGerar, QStringLiteral("gerar"),
                                                            QStringLiteral("--fase"), QStringLiteral("3"),
                                                            QStringLiteral("--pasta"), pasta.filePath(QStringLiteral("saida"))},
                                 QString(), pasta.filePath(QStringLiteral("gerado.txt")));
    if (gerar.saida != 0) {
        std::fprintf(stderr, "duno-cli gerar failed (%d): %s\n", gerar.saida, gerar.erros.left(2000).constData());
        QFile linhas(pasta.filePath(QStringLiteral("gerado.txt")));
        if (linhas.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s\n", linhas.read(2000).constData());
        return 1;
    }
    std::printf("duno-cli gerar --fase 3: %.2f s\n", gerar.segundos);
    const double base = (baseAntes + rodarBase()) / 2;

    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    const double picoMb = double(uso.ru_maxrss) / 1024.0;

    // The same rows on the server, generated the same way.
    double gerarServidor = 0;
    if (servidor) {
        ServerAddress endereco = *servidor;
        endereco.database = QStringLiteral("duno_bench_gerar_%1").arg(QCoreApplication::applicationPid());
        administrar(endereco, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(endereco.database));
        administrar(endereco, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'")
                                  .arg(endereco.database));
        {
            Connection connection(QStringLiteral("bench-gerar-servidor"));
            connection.setServer(endereco);
            connection.open();
            DatabaseCopy::fileToServer(banco, connection);
            QSqlQuery analise(connection.database());
            analise.exec(QStringLiteral("ANALYZE"));
        }
        QDir(pasta.path()).mkpath(QStringLiteral("saida-servidor"));
        const Execucao noServidor =
            rodar(QStringLiteral(DUNO_CLI),
                  {QStringLiteral("--servidor"), conexaoCli(endereco), QStringLiteral("gerar"), QStringLiteral("--fase"),
                   QStringLiteral("3"), QStringLiteral("--pasta"), pasta.filePath(QStringLiteral("saida-servidor"))},
                  QString(), pasta.filePath(QStringLiteral("gerado-servidor.txt")));
        administrar(endereco, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(endereco.database));
        if (noServidor.saida != 0) {
            std::fprintf(stderr, "duno-cli gerar on the server failed (%d): %s\n", noServidor.saida,
                         noServidor.erros.left(2000).constData());
            return 1;
        }
        gerarServidor = noServidor.segundos;
        std::printf("duno-cli gerar --fase 3 on the server: %.2f s\n", gerarServidor);
    }

    std::printf("gerar_ratio=%.2f peak_rss_mb=%.0f", gerar.segundos / base, picoMb);
    if (servidor)
        std::printf(" pg_gerar_ratio=%.2f", gerarServidor / gerar.segundos);
    std::printf("\n");
    return 0;
}
