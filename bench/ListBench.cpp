// Measures a list window over a 200,000-row establishments table against the
// plainest code running the same statements in the same run, and prints the
// ratio as its last line:
//   list_ratio  showing the list with its initial sort, filtering it on a
//               text condition that keeps half the rows, and sorting it by
//               another column twice / the same statements through a bare
//               QSqlQuery loop into a vector, each followed by std::stable_sort
#include "BenchJanelas.h"
#include "BenchSupport.h"
#include "DataGrid.h"
#include "ModLista.h"
#include "UFrameFiltro.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqlQuery.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rows = 200'000;

const QStringList SqlEstabelecimentos{
    QStringLiteral("SELECT"), QStringLiteral("  EST.*,"), QStringLiteral("  MUN.nomemunicipio,"),
    QStringLiteral("  MUN.uf"), QStringLiteral("FROM"), QStringLiteral("  TB_ESTAB_SAUDE EST"),
    QStringLiteral("LEFT JOIN MUNICIPIOSIBGE MUN "),
    QStringLiteral("  ON EST.codigomunicipio = MUN.codigomunicipio"), QString()};

// Half the establishments are clinics, half hospitals, so that the filter
// on the name's beginning keeps half the rows.
void generate(Connection &connection)
{
    // The municipality codes are taken from the database itself, so the join in
    // SqlEstabelecimentos finds a name and state for each generated row.
    QSqlQuery municipios(connection.database());
    bench::exec(municipios, QStringLiteral("SELECT codigomunicipio FROM MUNICIPIOSIBGE"));
    std::vector<int> codigos;
    while (municipios.next())
        codigos.push_back(municipios.value(0).toInt());

    // The fixed seed gives the same sequence in each run, so that runs compare like with like.
    QRandomGenerator random(7);
    TransactionGuard guard(connection);
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, "
                             "nm_razao_social_estab_saude, codigomunicipio, cd_cnes, cd_tipo_estab_saude, "
                             "dt_vinculo_oper) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= Rows; ++i) {
        q.bindValue(0, i);
        // Has fourteen digits whatever is drawn: the sum runs from 10,000,000,000,001 to at most
        // 19,000,000,100,000. The check digits are not worked out, as this list only shows and
        // sorts the number.
        q.bindValue(1, QString::number(10'000'000'000'000LL + random.bounded(90'000'000) * 100'000LL + i));
        q.bindValue(2, (i % 2 ? QStringLiteral("Clínica ") : QStringLiteral("Hospital "))
                           + bench::randomName(random));
        q.bindValue(3, codigos[random.bounded(int(codigos.size()))]);
        q.bindValue(4, QString::number(1'000'000 + random.bounded(8'999'999)));
        q.bindValue(5, random.bounded(2) ? 1000 : 2000);
        // Days 0 to 8999 give dates from 1990-01-01 to 2014-08-22, stored as ISO text, whose
        // alphabetical order is also the order in time.
        q.bindValue(6, QDate(1990, 1, 1).addDays(random.bounded(9000)).toString(Qt::ISODate));
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
    guard.commit();
}

class ListaEstabelecimentos : public TfrmModLista
{
public:
    // Takes its connection from the global DmConexao, so the database must be open before the
    // window is made; main sees to that with BancoEntregue. The fields are added and the SQL set
    // before CriarLista receives the query.
    ListaEstabelecimentos() : ADOQuery(DmConexao->ADOConnection)
    {
        setWindowTitle(QStringLiteral("Estabelecimentos de Saúde"));
        const struct
        {
            const char *nome;
            FieldType tipo;
            int tamanho;
            const char *titulo;
        } campos[] = {
            {"cd_cnpj_estab_saude", FieldType::String, 14, "CNPJ"},
            {"nm_razao_social_estab_saude", FieldType::String, 60, "Razão Social"},
            {"nomemunicipio", FieldType::String, 40, "Município"},
            {"uf", FieldType::String, 2, "UF"},
            {"cd_cnes", FieldType::String, 7, "CNES"},
            {"dt_vinculo_oper", FieldType::Date, 0, "Data de início do serviço"},
            {"dt_contrato_oper", FieldType::Date, 0, "Data do contrato"},
        };
        for (const auto &campo : campos)
            cdsLista.addField({.name = QString::fromUtf8(campo.nome), .type = campo.tipo, .size = campo.tamanho,
                               .displayLabel = QString::fromUtf8(campo.titulo)});
        ADOQuery.sql() = SqlEstabelecimentos;
        CriarLista(&ADOQuery);
        // The same function the floor's WHERE applies to the name, so that both filter alike.
        FrameFiltro1->DefinirFuncaoMaiusculas(QStringLiteral("UCASE"));
        DefinirAbrirAoExibir(true);
        DefinirCampoFiltroInicial(QStringLiteral("nm_razao_social_estab_saude"));
        DefinirCampoOrdemInicial(QStringLiteral("nm_razao_social_estab_saude"));
    }

    SqlQuery ADOQuery;
};

struct Linha
{
    std::vector<QVariant> valores;
    QString chave; // the text of the column the rows are ordered by
};

// Takes each row's key once, before sorting, rather than at each comparison. Equal keys compare
// false in both directions, as std::stable_sort requires, and so keep their present order even
// when descending.
void ordenar(std::vector<Linha> &linhas, int coluna, bool descendente)
{
    for (Linha &linha : linhas)
        linha.chave = linha.valores[size_t(coluna)].toString();
    std::stable_sort(linhas.begin(), linhas.end(), [descendente](const Linha &a, const Linha &b) {
        const int ordem = QString::compare(a.chave, b.chave, Qt::CaseInsensitive);
        return descendente ? ordem > 0 : ordem < 0;
    });
}

// The floor: the statement read into a vector, then ordered by one column.
std::vector<Linha> lerOrdenado(Connection &connection, const QString &sql, int coluna, bool descendente)
{
    QSqlQuery q(connection.database());
    // Rows are read once from first to last, so the driver need not keep the earlier ones, and the
    // floor does not pay for a second store beside its vector.
    q.setForwardOnly(true);
    bench::exec(q, sql);
    std::vector<Linha> linhas;
    const int colunas = q.record().count();
    while (q.next()) {
        Linha linha;
        linha.valores.reserve(size_t(colunas));
        for (int c = 0; c < colunas; ++c)
            linha.valores.push_back(q.value(c));
        linhas.push_back(std::move(linha));
    }
    ordenar(linhas, coluna, descendente);
    return linhas;
}

// Looks the column up by field name, so the grid's column order does not matter, and clicks 5
// pixels inside the left edge of its title at half height. The click goes to the header's
// viewport, the widget that takes the mouse. An unknown field clicks nothing; main's check of the
// index name would show it.
void clicarTitulo(DataGrid *grade, const QString &campo)
{
    for (int coluna = 0; coluna < grade->gridColumnCount(); ++coluna) {
        if (grade->columnFieldName(coluna) == campo) {
            QHeaderView *titulos = grade->horizontalHeader();
            QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                              QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when QApplication is constructed, so this must come first. A value
    // already set is kept, which allows watching the run on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BancoEntregue banco;
    TDmConexao &conexao = banco.conexao();
    generate(conexao.ADOConnection);

    const QString base = SqlEstabelecimentos.join(QLatin1Char('\n'));
    // The pattern is in capitals because the name is compared through UCASE. SQLite's own LIKE
    // ignores case only for ASCII letters, so the accented letter has to match exactly.
    const QString filtrado = base + QStringLiteral(" WHERE UCASE(nm_razao_social_estab_saude) LIKE 'CLÍNICA%'");
    // Zero-based positions in the rows of SqlEstabelecimentos, where EST.* comes first; a change
    // to that table's column order must be followed here.
    const int razao = 2;
    const int cnpj = 1;

    bench::Stopwatch piso;
    size_t linhasPiso = lerOrdenado(conexao.ADOConnection, base, razao, false).size();
    const auto filtradas = lerOrdenado(conexao.ADOConnection, filtrado, razao, false);
    linhasPiso += filtradas.size();
    // Sorts a copy, and the second sort starts from the result of the first, as the second click
    // on the title does. The copying counts towards the floor's time.
    auto porCnpj = filtradas;
    ordenar(porCnpj, cnpj, false);
    ordenar(porCnpj, cnpj, true);
    const double nsPiso = piso.nanoseconds();

    auto *lista = new ListaEstabelecimentos;
    // Started after the window is built, so its construction is not counted. The clock is never
    // restarted: each step is the difference of running totals, so readings of 500, 800 and 1000
    // ms would mean 500 to show, 300 to filter and 200 to sort.
    bench::Stopwatch relogio;
    lista->show();
    const double nsMostrar = relogio.nanoseconds();
    // Typed in small letters, unlike the floor's pattern; the row counts compared below show
    // whether both kept the same number.
    lista->FrameFiltro1->EdtString->setText(QStringLiteral("clínica"));
    lista->actFiltroExec->trigger();
    const double nsFiltrar = relogio.nanoseconds() - nsMostrar;
    const int filtradasLista = lista->cdsLista.recordCount();
    clicarTitulo(lista->RxDBGridLista, QStringLiteral("cd_cnpj_estab_saude"));
    clicarTitulo(lista->RxDBGridLista, QStringLiteral("cd_cnpj_estab_saude"));
    const double nsLista = relogio.nanoseconds();
    const double nsOrdenar = nsLista - nsMostrar - nsFiltrar;
    // Guards the ratio: the filter must have kept as many rows as the floor read, and the clicks
    // must have reached the CNPJ column. Otherwise the two sides did different work.
    if (filtradasLista != int(filtradas.size()) || lista->cdsLista.indexName() != QStringLiteral("Idxcd_cnpj_estab_saude")) {
        std::fprintf(stderr, "the list does not hold what the floor read (%d rows, floor %zu)\n", filtradasLista,
                     filtradas.size());
        return 1;
    }
    lista->close();
    // Deferred deletions normally run from the event loop, which main never starts, so they are
    // delivered by hand while the application and the database still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::printf("rows=%d floor_rows=%zu floor_ms=%.0f show_ms=%.0f filter_ms=%.0f sort_twice_ms=%.0f "
                "peak_mb=%.0f\n",
                Rows, linhasPiso, nsPiso / 1e6, nsMostrar / 1e6, nsFiltrar / 1e6, nsOrdenar / 1e6,
                bench::peakResidentMegabytes());
    // The list's whole time, from showing to the second sort, over the floor's whole time.
    std::printf("list_ratio=%.2f\n", nsLista / nsPiso);
    return 0;
}
