// The connection on a PostgreSQL server: what the program's statements rely
// on, share modes, new identifiers, the failures of a login, the copies
// between a file and a server.
#include "ServidorTeste.h"
#include "TempDir.h"
#include "data/UpdateRefusal.h"
#include "db/Connection.h"
#include "db/DatabaseCopy.h"
#include "db/DbError.h"
#include "db/PreparedStatement.h"
#include "db/ServerLoginError.h"
#include "db/ServerSchema.h"
#include "db/SqlQuery.h"
#include "db/StatementBatch.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Numbers the connection names, so that several connections of one test can stand side by side.
int conexoes = 0;

// Address and share mode are set before open. What open throws goes on to the caller, which the
// test of exclusive use depends on.
std::unique_ptr<Connection> conectar(const ServerAddress &endereco,
                                     Connection::ShareMode modo = Connection::ShareMode::DenyNone)
{
    auto c = std::make_unique<Connection>(QStringLiteral("servidor-%1").arg(++conexoes));
    c->setServer(endereco);
    c->setShareMode(modo);
    c->open();
    return c;
}

// Gives one string per row with the values joined by "|", such as "3|ARQUIVO". A null and an empty
// text look the same here, so a query that must tell them apart uses COALESCE. Values are fetched
// by column name, so the columns of a query need distinct names.
QStringList linhas(Connection &c, const QString &sql)
{
    SqlQuery q(c);
    q.setSql(sql);
    q.open();
    QStringList todas;
    for (; !q.eof(); q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i)
            valores << q.value(q.record().fieldName(i)).toString();
        todas << valores.join(QLatin1Char('|'));
    }
    return todas;
}

void executar(Connection &c, const QString &sql)
{
    SqlQuery q(c);
    q.setSql(sql);
    q.execSQL();
}

// Each row of every table of a SQLite file, table by table, in one order.
QStringList conteudoDoArquivo(const QString &arquivo)
{
    QStringList tudo;
    // The name is used again on each call, which works because the connection is removed at the
    // end, after the block has destroyed the queries and the database object.
    const QString nome = QStringLiteral("conteudo-arquivo");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(arquivo);
        EXPECT_TRUE(db.open());
        QSqlQuery tabelas(db);
        // Ordered by the lowercase name, so two files whose table names differ just in case still
        // list their tables alike.
        EXPECT_TRUE(tabelas.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY lower(name)")));
        while (tabelas.next()) {
            const QString tabela = tabelas.value(0).toString();
            QSqlQuery linhasTabela(db);
            EXPECT_TRUE(linhasTabela.exec(QStringLiteral("SELECT * FROM %1").arg(tabela)));
            QStringList daTabela;
            while (linhasTabela.next()) {
                QStringList valores;
                for (int i = 0; i < linhasTabela.record().count(); ++i) {
                    const QVariant v = linhasTabela.value(i);
                    // The type goes before the value, so the number 1 and the text "1" do not
                    // compare equal, and a null is kept apart from an empty text.
                    valores << (v.isNull() ? QStringLiteral("<null>")
                                           : QStringLiteral("%1:%2").arg(QLatin1String(v.typeName()), v.toString()));
                }
                daTabela << valores.join(QLatin1Char('|'));
            }
            // A SELECT without ORDER BY promises no order, so the rows are sorted as text before
            // two files are compared.
            daTabela.sort();
            tudo << tabela.toLower() + QStringLiteral(": ") + QString::number(daTabela.size());
            tudo << daTabela;
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return tudo;
}

// Gives each test an empty server database of its own with the schema support created in it; the
// tests then add their own tables through ServerSchema::apply.
class Servidor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conexao = conectar(banco.endereco());
        ServerSchema::create(*conexao);
    }
    // Declared before the connection, so it is destroyed after it: the connection closes while its
    // database still exists.
    BancoServidor banco{BancoServidor::Conteudo::Vazio};
    std::unique_ptr<Connection> conexao;
};

} // namespace

TEST_F(Servidor, TextComparesAsInTheProgramsFilesIgnoringTheCaseOfAccentedLettersToo)
{
    // The statement is written in SQLite's manner. PostgreSQL has no built-in NOCASE collation, so
    // apply has to turn it into something the server knows.
    ServerSchema::apply(*conexao, QStringLiteral("CREATE TABLE T (codigo VARCHAR(20) COLLATE NOCASE PRIMARY KEY, "
                                                 "texto TEXT COLLATE NOCASE)"));
    // "AÇÃO" and "acao" can both be keys because accents count in a comparison while case does
    // not; the queries below each find one of the two.
    executar(*conexao, QStringLiteral("INSERT INTO T VALUES ('AÇÃO', 'Plano Ômega'), ('acao', 'b'), ('Zeta', 'água'), "
                                      "('_x', 'c')"));
    EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT codigo FROM T WHERE codigo = 'ação'")), QStringList{QStringLiteral("AÇÃO")});
    EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT codigo FROM T WHERE codigo = 'ACAO'")), QStringList{QStringLiteral("acao")});
    EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT UCASE(texto) FROM T WHERE UCASE(texto) LIKE 'PLANO Ô%'")),
              QStringList{QStringLiteral("PLANO ÔMEGA")});
    // The underscore comes before "a" but after "Z" in character code, so "_x" in first place
    // shows that the letters are folded to lowercase. "acao" precedes "AÇÃO" because "c" has a
    // lower code than "ç".
    EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT codigo FROM T ORDER BY codigo")),
              (QStringList{QStringLiteral("_x"), QStringLiteral("acao"), QStringLiteral("AÇÃO"), QStringLiteral("Zeta")}))
        << "ordered by the folded character codes, as SQLite's NOCASE of the program orders";

    SqlQuery q(*conexao);
    q.setSql(QStringLiteral("INSERT INTO T VALUES (:c, NULL)"));
    q.setParam(QStringLiteral("c"), QStringLiteral("ação"));
    EXPECT_THROW(q.execSQL(), DbError) << "a key in another case is the same key";

    // SqlQuery throws on a refused row, while a prepared statement returns false and keeps the
    // error, whose code must be recognised as a repeated key. Here "zeta" meets the stored "Zeta".
    PreparedStatement inserir(*conexao, QStringLiteral("INSERT INTO T VALUES (?, ?)"));
    inserir.bind(0, QStringLiteral("zeta"));
    inserir.bind(1, QVariant());
    ASSERT_FALSE(inserir.exec());
    EXPECT_EQ(updateRefusal(inserir.lastError(), UpdateKind::Insert, Engine::PostgreSQL).kind, UpdateErrorKind::KeyViolation);
}

TEST_F(Servidor, StatementsTakeAndGiveBackValuesOfEveryKindTheSchemaHas)
{
    ServerSchema::apply(*conexao, QStringLiteral("CREATE TABLE V (id INTEGER PRIMARY KEY AUTOINCREMENT, n SMALLINT, "
                                                 "d DOUBLE, t VARCHAR(6) COLLATE NOCASE, quando DATETIME)"));
    PreparedStatement inserir(*conexao, QStringLiteral("INSERT INTO V (n, d, t, quando) VALUES (?, ?, ?, ?)"));
    EXPECT_EQ(inserir.parameterCount(), 4);
    // The values sit on edges: the smallest SMALLINT, a fraction with no exact binary form, a tab
    // inside a text, a date without a time, and nulls. The id is left out, so the server numbers
    // the rows 1 and 2.
    const QVariantList valores[] = {
        {-32768, 0.1, QStringLiteral("ação\ttab"), QStringLiteral("1899-12-30")},
        {7, QVariant(), QVariant(), QStringLiteral("2024-02-29 13:45:00")},
    };
    for (const QVariantList &linha : valores) {
        for (int i = 0; i < 4; ++i)
            inserir.bind(i, linha.at(i));
        ASSERT_TRUE(inserir.exec()) << inserir.lastError().text().toStdString();
        EXPECT_EQ(inserir.rowsAffected(), 1);
    }

    // A named parameter is bound by position as well: :minimo is number 0. The smallest SMALLINT
    // as its value lets both rows through.
    PreparedStatement ler(*conexao, QStringLiteral("SELECT id, n, d, t, quando FROM V WHERE n >= :minimo ORDER BY id"));
    EXPECT_EQ(ler.columnCount(), 5);
    EXPECT_EQ(ler.columnName(3), QStringLiteral("t"));
    // The declared type comes back as the schema was written; DATETIME, for one, is no type name
    // of PostgreSQL.
    EXPECT_EQ(ler.declaredType(3), QStringLiteral("VARCHAR(6)"));
    EXPECT_EQ(ler.declaredType(4), QStringLiteral("DATETIME"));
    ler.bind(0, -32768);
    ASSERT_TRUE(ler.next());
    EXPECT_EQ(ler.columnType(0), PreparedStatement::ColumnType::Integer);
    EXPECT_EQ(ler.integer(0), 1);
    EXPECT_EQ(ler.value(1), QVariant(qlonglong(-32768)));
    EXPECT_EQ(ler.value(2).toDouble(), 0.1);
    EXPECT_EQ(ler.value(3).toString(), QStringLiteral("ação\ttab"));
    // A date stored without a time must come back without one added.
    EXPECT_EQ(QString::fromUtf8(ler.utf8(4).toByteArray()), QStringLiteral("1899-12-30"));
    ASSERT_TRUE(ler.next());
    EXPECT_EQ(ler.columnType(2), PreparedStatement::ColumnType::Null);
    EXPECT_TRUE(ler.value(3).isNull());
    // The end of the rows and a failure both make next return false, so lastError has to be asked
    // to tell them apart.
    EXPECT_FALSE(ler.next());
    EXPECT_FALSE(ler.lastError().isValid());
    EXPECT_TRUE(conexao->activity().isEmpty());

    // Savepoints and other statements that are no query are prepared too.
    PreparedStatement savepoint(*conexao, QStringLiteral("SAVEPOINT ponto"));
    // PostgreSQL accepts a savepoint just inside a transaction, so the transaction starts after
    // the preparing but before the run.
    conexao->beginTransaction();
    EXPECT_TRUE(savepoint.exec()) << savepoint.lastError().text().toStdString();
    // The open transaction is the one thing listed: the savepoint statement has finished and
    // leaves no activity of its own.
    EXPECT_EQ(conexao->activity(), QStringList{QStringLiteral("transação aberta")});
    conexao->rollback();
    EXPECT_TRUE(conexao->activity().isEmpty());

    // The description must still know the column as numbered by the database, although the server
    // has its own way of numbering.
    const Connection::KeyDescription chave = conexao->describeKey(QStringLiteral("V"));
    EXPECT_EQ(chave.primaryKey, QStringList{QStringLiteral("id")});
    EXPECT_EQ(chave.numbered, QStringLiteral("id"));
    EXPECT_TRUE(chave.autoIncrement);
}

TEST_F(Servidor, ABatchGoesTogetherInTheOrderItWasAskedForAndARefusalFailsIt)
{
    ServerSchema::apply(*conexao, QStringLiteral("CREATE TABLE P (id INT NOT NULL PRIMARY KEY, nome VARCHAR(20) COLLATE NOCASE)"));
    ServerSchema::apply(*conexao, QStringLiteral("CREATE TABLE F (n INTEGER PRIMARY KEY AUTOINCREMENT, p INT, texto TEXT COLLATE NOCASE)"));
    // The three statements stay prepared for the whole test and serve two batches, the second one
    // after the first has been destroyed.
    PreparedStatement plano(*conexao, QStringLiteral("INSERT INTO P (id, nome) VALUES (?, ?)"));
    PreparedStatement filho(*conexao, QStringLiteral("INSERT INTO F (p, texto) VALUES (?, ?)"));
    PreparedStatement renomear(*conexao, QStringLiteral("UPDATE P SET nome = nome || '!' WHERE id = ?"));
    conexao->beginTransaction();
    {
        StatementBatch lote(*conexao);
        // Rows for two tables are added in turn. F numbers its own rows, so the values of n read
        // back further down show whether the order of adding was kept.
        for (int id = 1; id <= 3; ++id) {
            ASSERT_TRUE(lote.add(plano, {id, QStringLiteral("Plano %1").arg(id)}));
            // Tab, line break and backslash are separators or escapes in PostgreSQL's COPY text
            // format; the text has to arrive unchanged however the batch is sent.
            ASSERT_TRUE(lote.add(filho, {id, QStringLiteral("um\tdois\nçã\\")}));
            ASSERT_TRUE(lote.add(filho, {id, QVariant()}));
        }
        // Another statement goes after everything before it, and the rows after it after it.
        ASSERT_TRUE(lote.add(renomear, {2}));
        // The order matters for both renames: an UPDATE sent before its row exists changes
        // nothing. "Plano 2!" and "Plano 4!" in the result show that each rename ran after its
        // insert.
        ASSERT_TRUE(lote.add(plano, {4, QStringLiteral("Plano 4")}));
        ASSERT_TRUE(lote.add(renomear, {4}));
        EXPECT_TRUE(lote.pending());
        EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT count(*) FROM F")), QStringList{QStringLiteral("6")})
            << "anything else run on the connection sends the batch first";
        EXPECT_FALSE(lote.pending());
        // With nothing pending a flush still succeeds.
        ASSERT_TRUE(lote.flush());
    }
    EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT id, nome FROM P ORDER BY id")),
              (QStringList{"1|Plano 1", "2|Plano 2!", "3|Plano 3", "4|Plano 4!"}));
    // COALESCE shows a null as "-", which linhas would otherwise give as an empty text.
    EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT n, p, COALESCE(texto, '-') FROM F ORDER BY n")),
              (QStringList{"1|1|um\tdois\nçã\\", "2|1|-", "3|2|um\tdois\nçã\\", "4|2|-", "5|3|um\tdois\nçã\\",
                           "6|3|-"}));

    // A key that is there already fails the flush with the server's code.
    executar(*conexao, QStringLiteral("SAVEPOINT bloco"));
    {
        StatementBatch lote(*conexao);
        ASSERT_TRUE(lote.add(plano, {5, QStringLiteral("Novo")}));
        // The repeated key is accepted by add, because the row is not sent yet; the refusal
        // appears at the flush.
        ASSERT_TRUE(lote.add(plano, {1, QStringLiteral("repetido")}));
        ASSERT_FALSE(lote.flush());
        EXPECT_EQ(updateRefusal(lote.lastError(), UpdateKind::Insert, Engine::PostgreSQL).kind, UpdateErrorKind::KeyViolation);
        // A batch still takes rows after a refusal, but this one is destroyed without a flush, and
        // the count below shows that row 6 was not sent on the way out.
        ASSERT_TRUE(lote.add(plano, {6, QStringLiteral("nunca enviado")}));
    }
    // After an error PostgreSQL refuses further statements of the transaction until it is rolled
    // back, at least to a savepoint. Going back to bloco also undoes plan 5, if it was written,
    // and keeps the first batch for the commit: plans 1 to 4.
    executar(*conexao, QStringLiteral("ROLLBACK TO bloco"));
    conexao->commit();
    EXPECT_EQ(linhas(*conexao, QStringLiteral("SELECT count(*) FROM P")), QStringList{QStringLiteral("4")})
        << "nothing of the refused batch, nothing left pending when it went";
}

TEST_F(Servidor, ExclusiveUseIsRefusedWhileAnotherCopyIsConnectedAndKeepsTheOthersOut)
{
    // The fixture's own connection is the other copy here: it is still open, so exclusive use has
    // to be refused as busy.
    try {
        conectar(banco.endereco(), Connection::ShareMode::Exclusive);
        FAIL() << "exclusive use beside a connected copy";
    } catch (const DbError &erro) {
        EXPECT_TRUE(erro.busy());
        EXPECT_EQ(erro.message(), QStringLiteral("O banco de dados '%1' está em uso por outra cópia do programa.")
                                      .arg(banco.endereco().displayName()));
    }
    // With the fixture's connection gone nothing else is connected, and the same request now
    // succeeds.
    conexao.reset();
    auto exclusiva = conectar(banco.endereco(), Connection::ShareMode::Exclusive);
    Connection outra(QStringLiteral("servidor-outra"));
    outra.setServer(banco.endereco());
    // Set before open, so that the refusal below comes under a limit of 300 ms and not the default
    // one.
    outra.setLockWait(std::chrono::milliseconds(300));
    try {
        outra.open();
        FAIL() << "a copy connected beside exclusive use";
    } catch (const DbError &erro) {
        EXPECT_TRUE(erro.busy());
        EXPECT_TRUE(erro.message().contains(QStringLiteral("em uso exclusivo por outra cópia"))) << erro.message().toStdString();
    }
    EXPECT_FALSE(outra.isOpen());
    // The object whose open was refused is used again: once exclusive use ends, it must connect
    // without being set up anew.
    exclusiva.reset();
    EXPECT_NO_THROW(outra.open());
}

TEST_F(Servidor, NewKeysOfATableAreTakenByOneWriteAtATime)
{
    ServerSchema::apply(*conexao, QStringLiteral("CREATE TABLE P (id INT NOT NULL PRIMARY KEY)"));
    auto outra = conectar(banco.endereco());
    // The lock on new keys belongs to this transaction and is held until the commit below, so
    // lockNewKeys comes after its start.
    conexao->beginTransaction();
    conexao->lockNewKeys(QStringLiteral("P"));
    // Another copy's write on the same table's new keys waits for this one.
    const auto tenta = [&] {
        // The "try" form answers true or false at once instead of waiting, so the test cannot
        // hang. Number and hashed table name must match the pair that lockNewKeys takes. Outside a
        // transaction, a lock gained here ends with its own statement.
        return linhas(*outra, QStringLiteral("SELECT pg_try_advisory_xact_lock(%1, hashtext(lower('P')))").arg(0x44554E4F + 1));
    };
    EXPECT_EQ(tenta(), QStringList{QStringLiteral("false")});
    conexao->commit();
    EXPECT_EQ(tenta(), QStringList{QStringLiteral("true")});
}

TEST_F(Servidor, ALoginThatFailsSaysWhatFailed)
{
    using Reason = ServerLoginError::Reason;
    // Gives the reason and message of a failed login, or Other with "conectou" when it succeeds.
    // Any other kind of exception passes through and fails the test. The connection is destroyed
    // on return, which frees its name for the next case.
    const auto falha = [](const ServerAddress &endereco, const QString &senha) {
        Connection c(QStringLiteral("servidor-login"));
        c.setServer(endereco);
        c.setPassword(senha);
        try {
            c.open();
        } catch (const ServerLoginError &erro) {
            return std::make_pair(erro.reason(), erro.message());
        }
        return std::make_pair(Reason::Other, QStringLiteral("conectou"));
    };
    // The PostgreSQL client library takes a password from this variable when none is given, which
    // would spoil the case that expects to be asked for one.
    qunsetenv("PGPASSWORD");
    TempDir dir;
    ServerAddress semServidor = banco.endereco();
    // A host that is an absolute path means a directory of Unix sockets to the client library.
    // This one is empty, so nothing can answer there.
    semServidor.host = dir.path();
    ServerAddress semBanco = banco.endereco();
    semBanco.database = QStringLiteral("nao_existe");
    ServerAddress comSenha = banco.endereco();
    comSenha.user = QStringLiteral("duno_senha");
    ServerAddress semUsuario = banco.endereco();
    semUsuario.user = QStringLiteral("ninguem");

    // The same user appears twice: without a password the reason is that one is needed, with a
    // wrong one it is a refusal. The unknown user gives no password, so that message ends right
    // after the name and does not mention one.
    const std::tuple<ServerAddress, QString, Reason, QString> casos[] = {
        {semServidor, {}, Reason::Unreachable, QStringLiteral("o servidor não responde")},
        {semBanco, {}, Reason::DatabaseMissing, QStringLiteral("o banco de dados 'nao_existe' não existe")},
        {comSenha, {}, Reason::PasswordNeeded, QStringLiteral("o servidor pede a senha do usuário 'duno_senha'")},
        {comSenha, QStringLiteral("errada"), Reason::Authentication,
         QStringLiteral("o servidor recusou a entrada do usuário 'duno_senha' com a senha informada")},
        {semUsuario, {}, Reason::Authentication, QStringLiteral("o servidor recusou a entrada do usuário 'ninguem'.")},
    };
    for (const auto &[endereco, senha, motivo, texto] : casos) {
        const auto [dado, mensagem] = falha(endereco, senha);
        EXPECT_EQ(dado, motivo) << mensagem.toStdString();
        // Each message opens with the display name of the address that was tried; the part that
        // differs by reason follows the colon.
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados %1: ")
                                            .arg(endereco.displayName())))
            << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(texto)) << mensagem.toStdString();
    }

    // The same user gets in with the right password, so the two failures above come from the
    // password and not from the account.
    EXPECT_EQ(falha(comSenha, QStringLiteral("senha-de-teste")).second, QStringLiteral("conectou"));
}

TEST(CopiaServidor, TheDeliveredRegistryCopiedToAServerAndBackHoldsTheSameRows)
{
    TempDir dir;
    BancoServidor banco(BancoServidor::Conteudo::Vazio);
    {
        // Exclusive use lasts for this block; the connection must be gone before the next block
        // opens a shared one.
        auto servidor = conectar(banco.endereco(), Connection::ShareMode::Exclusive);
        std::vector<int> progresso;
        DatabaseCopy::fileToServer(deliveredDatabasePath(), *servidor, [&](int p) { progresso.push_back(p); });
        ASSERT_FALSE(progresso.empty());
        EXPECT_EQ(progresso.back(), 100);
        // Progress may repeat a value but not fall, and its last value is 100.
        EXPECT_TRUE(std::is_sorted(progresso.begin(), progresso.end()));
        EXPECT_THROW(DatabaseCopy::fileToServer(deliveredDatabasePath(), *servidor), DbError)
            << "a server database that is not empty is never filled again";
    }
    const QString devolvido = dir.file(QStringLiteral("devolvido.mdb"));
    {
        // Copying out is done with the default share mode, so it does not need the database to
        // itself.
        auto servidor = conectar(banco.endereco());
        DatabaseCopy::serverToFile(*servidor, devolvido);
        EXPECT_THROW(DatabaseCopy::serverToFile(*servidor, devolvido), DbError) << "an existing file is never replaced";
        // The refused second copy must leave no transaction or statement open on the server.
        EXPECT_TRUE(servidor->activity().isEmpty());
    }
    // Compared after both refused copies, so it also shows that neither changed the rows already
    // there.
    EXPECT_EQ(conteudoDoArquivo(devolvido), conteudoDoArquivo(deliveredDatabasePath()));
    // The copy is the one file in the directory: no temporary or journal file stays beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("devolvido.mdb")});
}

TEST(CopiaServidor, RowsReplacedFromAFileTakeTheFilesAndNumberingGoesOnPastThem)
{
    TempDir dir;
    // Created without Vazio, the database already has the program's tables, which the insert below
    // needs.
    BancoServidor banco;
    auto servidor = conectar(banco.endereco(), Connection::ShareMode::Exclusive);
    // Plan 7 exists on the server alone. It has to be gone afterwards, which tells a replacement
    // from a merge.
    executar(*servidor, QStringLiteral("INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper) VALUES (7, 'SERVIDOR')"));
    const QString arquivo = dir.file(QStringLiteral("arquivo.mdb"));
    // The rows are added to a copy, so the delivered file stays as the other tests expect it.
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), arquivo));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("arquivo"));
        db.setDatabaseName(arquivo);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, cd_plano_oper) VALUES (3, 'ARQUIVO')")));
        // The id is given explicitly, and in PostgreSQL an explicit id does not advance a column's
        // sequence.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_faix_etaria, id_plano_antigo) VALUES (40, 3)")));
    }
    // The file is released here, before replaceServerRows reads it.
    QSqlDatabase::removeDatabase(QStringLiteral("arquivo"));

    DatabaseCopy::replaceServerRows(*servidor, arquivo);
    EXPECT_EQ(linhas(*servidor, QStringLiteral("SELECT id_plano_antigo, cd_plano_oper FROM TB_PLANO_ANTIGO")),
              QStringList{QStringLiteral("3|ARQUIVO")});
    // No id is given, so the server picks one. It must be 41, one past the 40 that came from the
    // file; numbering that did not follow the copied rows could later run into an existing key.
    executar(*servidor, QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo) VALUES (3)"));
    EXPECT_EQ(linhas(*servidor, QStringLiteral("SELECT max(id_faix_etaria) FROM TB_FAIXA_ETARIA")), QStringList{QStringLiteral("41")});
}
