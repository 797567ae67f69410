/*
 * Tests the routines shared by the registry screens: shortening texts, reporting errors, moving
 * rows between two lists, confirming a change of clause type and reading numbers out of text
 * columns. They need no database, as the data sets are built in memory with createDataSet.
 * Questions and messages go to the shared TestPresenter, which records them and gives the prepared
 * answer, so the tests that look at them reset it first. Most tests run a table of cases and name
 * the case when a check fails.
 */
#include "RotinasDUNO.h"
#include "ErroConversao.h"
#include "SilentAbort.h"
#include "TestPresenter.h"
#include "data/Field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// An in-memory list with the fields of a selection list of plans.
void criarLista(ClientDataSet &ds, const QList<int> &ids)
{
    ds.addField({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer});
    ds.addField({.name = QStringLiteral("nome"), .type = FieldType::String, .size = 20});
    ds.createDataSet();
    for (int id : ids) {
        // Each posted row counts as a change, so a filled list starts with pending changes until
        // mergeChangeLog is called.
        ds.append();
        ds.fieldByName(QStringLiteral("id_plano_antigo")).setValue(id);
        ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("P%1").arg(id));
        ds.post();
    }
}

// Walks the data set from first to last and leaves the cursor at the end, so a test has to check
// the record number before it calls this.
QList<int> ids(ClientDataSet &ds)
{
    QList<int> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QStringLiteral("id_plano_antigo")).asInteger();
    return out;
}

} // namespace

TEST(ResumirTexto, CutsLongTextsAndTurnsLineBreaksIntoBlanks)
{
    // The text has 120 characters, two blanks and 118 letters. With the limit 95 it is cut after
    // 95 - 3 = 92 characters, which leaves room for the dots; the two blanks at the front are then
    // trimmed, and 90 letters remain.
    const QString de120 = QStringLiteral("  ") + QString(118, QLatin1Char('a'));
    EXPECT_EQ(ResumirTexto(de120, 95), QString(90, QLatin1Char('a')) + QStringLiteral("..."));
    const QString de95 = QString(95, QLatin1Char('b'));
    // A text exactly as long as the limit is not cut.
    EXPECT_EQ(ResumirTexto(de95, 95), de95);
    // Each line break character turns into a blank of its own, so "\r\n" gives two blanks and "\n"
    // one.
    EXPECT_EQ(ResumirTexto(QStringLiteral(" linha 1\r\nlinha 2\nfim "), 95), QStringLiteral("linha 1  linha 2 fim"));
    EXPECT_EQ(ResumirTexto(QStringLiteral("abcdefghij"), 8), QStringLiteral("abcde..."));
}

TEST(AdicionarErro, BatchAppendsTheLineAndGoesOn)
{
    TestPresenter::global().reset();
    ClientDataSet ds;
    criarLista(ds, {1});
    ListaErros lista;
    // With a list, the short line is added without its outer blanks, and the call returns
    // normally. The long text is meant for the user and is not used here.
    AdicionarErro(ds, QStringLiteral("nome"), QStringLiteral("longo"), &lista, QStringLiteral("  Plano X: curto  "));
    EXPECT_EQ(lista, QStringList{QStringLiteral("Plano X: curto")});
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
}

TEST(AdicionarErro, InteractiveShowsTheLongTextFocusesTheFieldAndAbortsSilently)
{
    TestPresenter::global().reset();
    ClientDataSet ds;
    criarLista(ds, {1});
    // The null list selects the interactive way: the long text is shown and the line for the list
    // is ignored. The exception is silent because the user has already seen the message.
    EXPECT_THROW(AdicionarErro(ds, QStringLiteral("nome"), QStringLiteral("Por favor, informe."), nullptr,
                               QStringLiteral("linha")),
                 SilentAbort);
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_EQ(TestPresenter::global().messages().first().text, QStringLiteral("Por favor, informe."));
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
    EXPECT_EQ(TestPresenter::global().focusedFields(), QStringList{QStringLiteral("nome")});
    // The text shown also stays available afterwards through UltimaMensagemErro.
    EXPECT_EQ(UltimaMensagemErro(), QStringLiteral("Por favor, informe."));
}

TEST(MoverRegistros, MovesTheSelectionAllOrTheCurrentRow)
{
    struct Caso
    {
        const char *nome;
        bool todos;
        QList<int> selecionarPosicoes;
        QList<int> origemDepois;
        QList<int> destinoDepois;
    };
    // Positions in the selection count from 0, so {0, 2, 4} picks the plans 1, 3 and 5. With no
    // selection the current row moves, and with the flag for all rows neither selection nor cursor
    // matters.
    const Caso casos[] = {
        {"three selected", false, {0, 2, 4}, {2, 4}, {1, 3, 5}},
        {"all", true, {}, {}, {1, 2, 3, 4, 5}},
        {"none selected moves the current row", false, {}, {1, 2, 4, 5}, {3}},
    };
    for (const Caso &c : casos) {
        ClientDataSet origem, destino;
        criarLista(origem, {1, 2, 3, 4, 5});
        criarLista(destino, {});
        // Record numbers count from 1, so the current row is plan 3.
        origem.setRecNo(3);
        QList<Bookmark> selecao;
        for (int pos : c.selecionarPosicoes)
            selecao << origem.bookmarkAt(pos);
        MoverRegistros(origem, destino, c.todos, selecao);
        EXPECT_EQ(ids(origem), c.origemDepois) << c.nome;
        EXPECT_EQ(ids(destino), c.destinoDepois) << c.nome;
        // The bookmarks point to rows that have left the source, so the selection is emptied after
        // a move.
        EXPECT_TRUE(selecao.isEmpty()) << c.nome;
    }
}

TEST(MoverRegistros, AnEmptySourceDoesNothingAndAPlanIdOfTheDestinationIsKept)
{
    ClientDataSet vazia, destino;
    criarLista(vazia, {});
    criarLista(destino, {});
    QList<Bookmark> selecao;
    MoverRegistros(vazia, destino, true, selecao);
    EXPECT_TRUE(destino.isEmpty());

    ClientDataSet origem, rede;
    criarLista(origem, {0, 9});
    rede.addField({.name = QStringLiteral("id_plano_antigo"), .type = FieldType::Integer});
    rede.addField({.name = QStringLiteral("nome"), .type = FieldType::String, .size = 20});
    rede.createDataSet();
    // The destination fills in its own plan identifier as soon as a row is appended. The move must
    // keep that 7 and not copy 0 or 9 over it; without such a handler, as in the test above, the
    // source's identifier is copied.
    rede.onNewRecord = [](ClientDataSet &ds) { ds.fieldByName(QStringLiteral("id_plano_antigo")).setValue(7); };
    MoverRegistros(origem, rede, true, selecao);
    EXPECT_EQ(ids(rede), (QList<int>{7, 7}));
}

TEST(MoverRegistros, AMoveThatFailsLeavesBothListsExactlyAsTheyWere)
{
    struct Caso
    {
        const char *nome;
        std::function<void(ClientDataSet &origem, ClientDataSet &destino)> preparar;
    };
    // Each case fails at a different moment. The selection holds the plans 1, 2 and 3, and the
    // destination already has a 3, so the unique index lets two rows in before it refuses the
    // third. The event refuses plan 2 after one row has gone in. The read-only source fails on its
    // own side, where rows would have to be removed. Whatever was copied by then has to be taken
    // back.
    const Caso casos[] = {
        {"the destination's unique index refuses the third row",
         [](ClientDataSet &, ClientDataSet &destino) {
             destino.addIndex(QStringLiteral("IdxId"), QStringLiteral("id_plano_antigo"), IndexOption::Unique);
             destino.setIndexName(QStringLiteral("IdxId"));
         }},
        {"a destination event refuses the second row",
         [](ClientDataSet &, ClientDataSet &destino) {
             destino.beforePost = [](ClientDataSet &ds) {
                 if (ds.fieldByName(QStringLiteral("id_plano_antigo")).asInteger() == 2)
                     throw SilentAbort();
             };
         }},
        {"a read-only source cannot give its rows away",
         [](ClientDataSet &origem, ClientDataSet &) { origem.setReadOnly(true); }},
    };
    for (const Caso &c : casos) {
        ClientDataSet origem, destino;
        criarLista(origem, {1, 2, 3, 4, 5});
        criarLista(destino, {3, 8});
        // Makes the two rows of the destination its starting state, so that a change count other
        // than 0 after the failure can come only from the move.
        destino.mergeChangeLog();
        // The preparation comes before the cursors are placed, because an index chosen there can
        // alter the order of the rows.
        c.preparar(origem, destino);
        origem.setRecNo(4);
        destino.setRecNo(2);
        const int mudancasOrigem = origem.changeCount();
        QList<Bookmark> selecao{origem.bookmarkAt(0), origem.bookmarkAt(1), origem.bookmarkAt(2)};
        const QList<Bookmark> selecaoAntes = selecao;

        // The kind of exception differs from case to case, so any of them is accepted; what counts
        // is the state left behind.
        EXPECT_ANY_THROW(MoverRegistros(origem, destino, false, selecao)) << c.nome;
        // The record numbers are compared before ids() is called below, since that moves both
        // cursors.
        EXPECT_EQ(origem.recNo(), 4) << c.nome;
        EXPECT_EQ(destino.recNo(), 2) << c.nome;
        EXPECT_EQ(destino.state(), DataSetState::Browse) << c.nome;
        EXPECT_EQ(destino.changeCount(), 0) << c.nome << ": a half-copied row would be written";
        EXPECT_EQ(origem.changeCount(), mudancasOrigem) << c.nome;
        EXPECT_EQ(selecao, selecaoAntes) << c.nome;
        EXPECT_FALSE(origem.controlsDisabled()) << c.nome;
        EXPECT_EQ(ids(origem), (QList<int>{1, 2, 3, 4, 5})) << c.nome;
        QList<int> destinoDepois = ids(destino);
        // The rows are sorted before the comparison, so only the content of the destination counts
        // here, not its order.
        std::sort(destinoDepois.begin(), destinoDepois.end());
        EXPECT_EQ(destinoDepois, (QList<int>{3, 8})) << c.nome;
    }
}

TEST(ConfirmarTipoClausula, TypeAndTranscriptionTable)
{
    const QString pergunta = QStringLiteral("Selecionando este item, a transcrição da cláusula será inteiramente apagada. \r");
    const QString fim = QStringLiteral("\rDeseja realmente continuar?");
    // Only type 0 puts the text at risk, and an empty type is treated like it. A text that is
    // empty or blank is cleared without a question; any other text needs a "yes". After "no" the
    // text stays, and the saved type 7 goes back into the field. With an empty type and "yes" the
    // field stays empty while the saved type becomes 0.
    const struct
    {
        const char *caso;
        QVariant tipo;
        QVariant texto;
        QString extra;
        std::optional<ModalResult> resposta; // none: no question expected
        TranscricaoClausula resultado;
        QVariant tipoDepois;
        QVariant textoDepois;
        QVariant salvoDepois;
    } casos[] = {
        {"a clause type frees the text", 2, QStringLiteral("Anual"), {}, {}, TranscricaoClausula::Liberar, 2,
         QStringLiteral("Anual"), 2},
        {"type 0 with no text asks nothing", 0, {}, {}, {}, TranscricaoClausula::Bloquear, 0, {}, 0},
        {"type 0 with only blanks asks nothing and empties", 0, QStringLiteral("   "), {}, {},
         TranscricaoClausula::Bloquear, 0, {}, 0},
        {"an empty type counts as 0", {}, QStringLiteral("Texto"), {}, ModalResult::Yes, TranscricaoClausula::Bloquear,
         {}, {}, 0},
        {"yes empties the text", 0, QStringLiteral("Texto"), {}, ModalResult::Yes, TranscricaoClausula::Bloquear, 0, {}, 0},
        {"no brings the saved type back with the text", 0, QStringLiteral("Texto"), QStringLiteral("Além disso."),
         ModalResult::No, TranscricaoClausula::Manter, 7, QStringLiteral("Texto"), 7},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TestPresenter::global().reset();
        ClientDataSet ds;
        ds.addField({.name = QStringLiteral("tipo"), .type = FieldType::SmallInt});
        ds.addField({.name = QStringLiteral("texto"), .type = FieldType::Memo});
        ds.createDataSet();
        ds.append();
        ds.fieldByName(QStringLiteral("tipo")).setValue(c.tipo);
        ds.fieldByName(QStringLiteral("texto")).setValue(c.texto);
        ds.post();
        // An answer is prepared only where a question is expected; the number of messages checked
        // below shows whether one was asked.
        if (c.resposta)
            TestPresenter::global().answer(*c.resposta);
        // No case uses 7 as its new type, so a 7 in the field afterwards can only be the saved
        // type brought back.
        QVariant salvo = 7;
        EXPECT_EQ(ConfirmarTipoClausula(ds.fieldByName(QStringLiteral("texto")), ds.fieldByName(QStringLiteral("tipo")),
                                        salvo, c.extra),
                  c.resultado);
        const auto &mensagens = TestPresenter::global().messages();
        ASSERT_EQ(mensagens.size(), c.resposta ? 1 : 0);
        if (c.resposta) {
            // The extra sentence stands between the fixed question and the closing one. Where it
            // is empty, the two line breaks meet and leave a blank line.
            EXPECT_EQ(mensagens.first().text, pergunta + c.extra + fim);
            EXPECT_EQ(mensagens.first().type, MsgDlgType::Error);
            EXPECT_EQ(mensagens.first().buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
        }
        EXPECT_EQ(ds.fieldByName(QStringLiteral("tipo")).value(), c.tipoDepois);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("texto")).value(), c.textoDepois);
        EXPECT_EQ(salvo, c.salvoDepois);
    }
}

TEST(ParteInteira, ReadsAColumnSliceAsAWholeNumberOrRefusesIt)
{
    struct Caso
    {
        const char *texto;
        int inicio;
        int tamanho;
        std::optional<int> valor;
    };
    // The start counts from 0: in "PA120042" four characters from position 4 are "0042", which
    // gives 42. Leading blanks and a minus sign are accepted, while a trailing blank, a plus sign,
    // a letter or a slice of blanks is refused. A text that ends early gives what is left, so "04"
    // reads as 4, but nothing left is an error. 2147483648 is one more than a 32-bit int can hold
    // and is refused instead of wrapping round.
    const Caso casos[] = {
        {"PA120042", 4, 4, 42},
        {"PA12 042", 4, 4, 42},
        {"PA12-042", 4, 4, -42},
        {"PA12999999999", 4, 9, 999999999},
        {"PA12042 ", 4, 4, std::nullopt},
        {"PA12+042", 4, 4, std::nullopt},
        {"PA1204a2", 4, 4, std::nullopt},
        {"PA12    ", 4, 4, std::nullopt},
        {"PA12", 4, 2, std::nullopt},
        {"PA1204", 4, 4, 4},
        {"2147483648", 0, 10, std::nullopt},
        {"1234567890", 0, 10, 1234567890},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto);
        const QString texto = QString::fromLatin1(caso.texto);
        if (caso.valor)
            EXPECT_EQ(ParteInteira(texto, caso.inicio, caso.tamanho), *caso.valor);
        else
            EXPECT_THROW(ParteInteira(texto, caso.inicio, caso.tamanho), ErroConversao);
    }
}
