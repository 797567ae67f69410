// Measures the batch hospital-network dialog linking 2,000 plans to 500
// establishments (1,000,000 new links) on a copy of the delivered database,
// against the plainest code writing the same links in the same run, and
// prints the ratio as its last line:
//   batchlink_ratio  the dialog's confirm (existence checks, buffering and
//                    writing every link, the summary) / the same pairs
//                    inserted by one prepared statement in a loop inside one
//                    transaction
#include "BenchJanelas.h"
#include "BenchSupport.h"
#include "ModulosRegistro.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "db/Connection.h"

#include <QAction>
#include <QApplication>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int Planos = 2'000;
constexpr int Estabelecimentos = 500;

// Ids run from 1 without gaps because floorInsert rebuilds the pairs by counting, not by reading
// the tables back. An insert that fails, for example on an id the copied database already holds,
// aborts the process.
void generate(Connection &connection)
{
    TransactionGuard guard(connection);
    QSqlQuery plano(connection.database());
    plano.prepare(QStringLiteral("INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, nr_reg_oper, cd_plano_oper, "
                                 "nm_comercial_plano, lg_plano_reembolso, lg_novo) VALUES (?, '123456', ?, ?, 'N', 'S')"));
    for (int i = 1; i <= Planos; ++i) {
        // addBindValue fills the placeholders from left to right and starts over after exec, so
        // these three calls must keep the order of the question marks.
        plano.addBindValue(i);
        plano.addBindValue(QStringLiteral("P%1").arg(i));
        plano.addBindValue(QStringLiteral("Plano %1").arg(i));
        if (!plano.exec())
            std::abort();
    }
    QSqlQuery estab(connection.database());
    estab.prepare(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, "
                                 "nm_razao_social_estab_saude, codigomunicipio, lg_novo, cd_tipo_estab_saude) "
                                 "VALUES (?, ?, ?, 3550308, 'S', 1000)"));
    for (int i = 1; i <= Estabelecimentos; ++i) {
        estab.addBindValue(i);
        estab.addBindValue(QStringLiteral("%1").arg(i, 14, 10, QLatin1Char('0')));
        estab.addBindValue(QStringLiteral("Hospital %1").arg(i));
        if (!estab.exec())
            std::abort();
    }
    guard.commit();
}

// The floor: every pair through one prepared INSERT, in one transaction.
void floorInsert(Connection &connection)
{
    // The commit below falls inside the timed call, so the floor pays for it as the dialog pays
    // for its own writing.
    TransactionGuard guard(connection);
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE (id_plano_antigo, id_estab_saude) VALUES (?, ?)"));
    for (int p = 1; p <= Planos; ++p)
        for (int e = 1; e <= Estabelecimentos; ++e) {
            q.bindValue(0, p);
            q.bindValue(1, e);
            if (!q.exec())
                std::abort();
        }
    guard.commit();
}

// Counts the whole table, not just the generated pairs, so a match with the product also shows
// that no other link was there.
int countLinks(Connection &connection)
{
    QSqlQuery q(connection.database());
    bench::exec(q, QStringLiteral("SELECT count(*) FROM RL_PLANO_ESTAB_SAUDE"));
    q.next();
    return q.value(0).toInt();
}

} // namespace

int main(int argc, char **argv)
{
    // A platform already chosen in the environment wins. The variable has to be set before
    // QApplication is built, because that is when Qt picks its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BancoEntregue banco;
    TDmConexao &conexao = banco.conexao();
    // The summary is the one message expected.
    banco.presenter().esperar(MsgDlgType::Information);
    generate(conexao.ADOConnection);

    bench::Stopwatch piso;
    floorInsert(conexao.ADOConnection);
    const double nsPiso = piso.nanoseconds();
    if (countLinks(conexao.ADOConnection) != Planos * Estabelecimentos)
        return 1;
    // The dialog has to start from the same empty table as the floor; with the links left in place
    // its confirm would face 1,000,000 existing pairs.
    QSqlQuery limpar(conexao.ADOConnection.database());
    bench::exec(limpar, QStringLiteral("DELETE FROM RL_PLANO_ESTAB_SAUDE"));

    double nsDialogo = 0;
    {
        ModulosRegistro modulos(conexao, [](int) {});
        TfrmDlgPlanoEstabSaude dialogo;
        // Showing the dialog and selecting both lists happen before the clock starts; just the
        // confirm action is timed.
        dialogo.show();
        dialogo.actPlanoSelecAll->trigger();
        dialogo.actEstabSelecAll->trigger();
        bench::Stopwatch relogio;
        dialogo.actConfirmar->trigger();
        nsDialogo = relogio.nanoseconds();
    }
    const int vinculos = countLinks(conexao.ADOConnection);
    // arg writes the number without group separators, so the expected text begins with 1000000.
    const QString esperado = QStringLiteral("%1 vínculos de rede hospitalar incluídos com sucesso.\rNenhum erro ocorrido.")
                                 .arg(Planos * Estabelecimentos);
    // Comparing the whole list requires exactly one message with this exact text, while the table
    // count checks the result independently of what the dialog reports.
    if (vinculos != Planos * Estabelecimentos || banco.presenter().mensagens() != QStringList{esperado}) {
        std::fprintf(stderr, "the dialog wrote %d links; messages: %s\n", vinculos,
                     qPrintable(banco.presenter().mensagens().join(QLatin1Char('|'))));
        return 1;
    }

    std::printf("plans=%d establishments=%d links=%d floor_ms=%.0f dialog_ms=%.0f peak_mb=%.0f\n", Planos,
                Estabelecimentos, vinculos, nsPiso / 1e6, nsDialogo / 1e6, bench::peakResidentMegabytes());
    // A value of 2.00 means the confirm took twice as long as the plain loop.
    std::printf("batchlink_ratio=%.2f\n", nsDialogo / nsPiso);
    return 0;
}
