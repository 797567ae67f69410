/*
 * Turns the rows of a set of queries into one prefixed, bar-separated text file in Windows-1252.
 * The queries come from a deciphered SQLite copy of the definitions, their rows from the program's
 * own connection. Executar prepares that copy and a temporary output path, then GravarArquivo
 * writes the header, one TTabela block per definition and the total. Each part opens the same path
 * anew through ArquivoTexto and must close it before the next begins, since lines may still wait
 * in memory. Failures found here are thrown as DeliveryError.
 */
#include "uExportaArquivo.h"

#include "ArquivoSistema.h"
#include "DecryptFile.h"
#include "DeliveryError.h"
#include "GravacaoSegura.h"
#include "VerificacaoBanco.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbErrorText.h"
#include "db/PreparedStatement.h"
#include "settings/InstallationSettings.h"
#include "text/FailureText.h"
#include "text/Windows1252.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <charconv>
#include <cstring>
#include <string>

namespace {

const QByteArray FimLinha = QByteArrayLiteral("\r\n");

QString engineMessage(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString comSeparador(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString doisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Columns without a declared type (expressions) take the kind of each value.
TTipoValor tipoDoValor(const QVariant &valor)
{
    switch (valor.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return TTipoValor::Inteiro;
    case QMetaType::Double:
        return TTipoValor::Fracionario;
    case QMetaType::QString:
        return TTipoValor::Texto;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return TTipoValor::Data;
    default:
        return TTipoValor::Outro;
    }
}

// A bar separates the columns of a record, so one left inside a value would shift the columns
// after it.
QString semBarras(QString texto)
{
    if (texto.contains(QLatin1Char('|')))
        texto.replace(QLatin1Char('|'), QLatin1Char(' '));
    return texto;
}

// Whether a word of eight bytes is printable ASCII with no bar, whose UTF-8
// bytes are already their Windows-1252 bytes: no byte below 0x20, none above
// 0x7E and none a bar. A 0xFF byte's carry can only fail a word that already
// fails for that byte.
bool palavraSimples(const char *p)
{
    constexpr quint64 uns = 0x0101010101010101ULL;
    constexpr quint64 altos = 0x8080808080808080ULL;
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    // Each test leaves the top bit of a failing byte set. A tab (0x09) less 0x20 wraps to 0xE9 and
    // is caught, while A (0x41) gives 0x21 and passes. Only a byte that already fails can borrow
    // from its neighbour.
    const quint64 controle = (w - 0x20 * uns) & ~w & altos;
    // Adding one lifts 0x7F to 0x80 but leaves 0x7E at 0x7F, so DEL fails along with the bytes
    // that already have the top bit.
    const quint64 alto = (w | (w + uns)) & altos;
    const quint64 barra = ((w ^ ('|' * uns)) - uns) & ~(w ^ ('|' * uns)) & altos;
    return (controle | alto | barra) == 0;
}

// Appends a text that goes into the file as it is stored: printable ASCII
// and the letters and signs from U+00A0 to U+00FF, with no bar. Each of those
// is one Windows-1252 byte, its code point. False, appending nothing, for
// any other text.
bool acrescentarTextoSimples(std::string &registro, QByteArrayView texto)
{
    const size_t inicio = registro.size();
    const char *p = texto.data();
    const char *const fim = p + texto.size();
    while (p < fim) {
        if (fim - p >= 8 && palavraSimples(p)) {
            registro.append(p, 8);
            p += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte <= 0x7E && byte != '|') {
            registro += char(byte);
            ++p;
            continue;
        }
        if ((byte == 0xC2 || byte == 0xC3) && fim - p >= 2) {
            const auto seguinte = static_cast<unsigned char>(p[1]);
            // Joins the payload bits of the two bytes: ç is C3 A7, giving 0xC0 | 0x27 = 0xE7.
            // U+0080 to U+009F are refused because Windows-1252 uses those bytes for other
            // characters, 0x80 being the euro sign.
            const unsigned ponto = ((byte & 0x1Fu) << 6) | (seguinte & 0x3Fu);
            if ((seguinte & 0xC0) == 0x80 && ponto >= 0xA0) {
                registro += char(ponto);
                p += 2;
                continue;
            }
        }
        registro.resize(inicio);
        return false;
    }
    return true;
}

// A text file of the submission, written in Windows-1252 a block at a time.
class ArquivoTexto
{
public:
    // nome: how messages name the file.
    ArquivoTexto(const QString &caminho, ArquivoSistema::Modo modo, const QString &nome)
    {
        QString erro;
        if (!m_arquivo.Abrir(caminho, modo, &erro, nome))
            throw DeliveryError(erro);
    }

    void Gravar(const QString &linha, bool fimDeLinha)
    {
        m_pendente += Windows1252::encode(linha);
        if (fimDeLinha)
            m_pendente += FimLinha;
        if (m_pendente.size() >= TamanhoBloco)
            Descarregar();
    }

    // A line already in Windows-1252, with its line end.
    void GravarLinha(QByteArrayView linha)
    {
        m_pendente += linha;
        m_pendente += FimLinha;
        if (m_pendente.size() >= TamanhoBloco)
            Descarregar();
    }

    // Must be called after the last line: no destructor here flushes, so lines still pending are
    // lost if the object goes away first, as when an error is thrown.
    void Fechar()
    {
        Descarregar();
        QString erro;
        if (!m_arquivo.Fechar(&erro))
            throw DeliveryError(erro);
    }

private:
    static constexpr qsizetype TamanhoBloco = 64 * 1024;

    void Descarregar()
    {
        QString erro;
        if (!m_arquivo.Gravar(m_pendente, &erro))
            throw DeliveryError(erro);
        m_pendente.clear();
    }

    ArquivoSistema m_arquivo;
    QByteArray m_pendente;
};

// The deciphered definitions database, open read-only for one run; closing
// it deletes the working copy.
class ConexaoDefinicoes
{
public:
    explicit ConexaoDefinicoes(const QString &arquivo) : m_arquivo(arquivo)
    {
        m_nome = QStringLiteral("exptdefs-%1").arg(reinterpret_cast<quintptr>(this));
    }

    ~ConexaoDefinicoes()
    {
        // Queries made on the connection must be gone by now, as removeDatabase requires. A run
        // that stopped before Abrir has no connection, only the file to remove.
        if (QSqlDatabase::contains(m_nome)) {
            QSqlDatabase::database(m_nome, false).close();
            QSqlDatabase::removeDatabase(m_nome);
        }
        if (QFileInfo::exists(m_arquivo))
            QFile::remove(m_arquivo);
    }

    ConexaoDefinicoes(const ConexaoDefinicoes &) = delete;
    ConexaoDefinicoes &operator=(const ConexaoDefinicoes &) = delete;

    // False when the file cannot be opened as a database.
    bool Abrir()
    {
        // SQLite opens lazily and accepts a file that is no database until the first query, so the
        // file is checked before connecting.
        if (!VerificacaoBanco::Integro(m_arquivo, nullptr))
            return false;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        // Encoding the path keeps characters such as ? or # from being read as parts of the URI.
        // mode=ro works only because QSQLITE_OPEN_URI is set below; it also keeps SQLite from
        // creating a missing file.
        db.setDatabaseName(QUrl::fromLocalFile(m_arquivo).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        return db.open();
    }

    QString Nome() const { return m_nome; }

private:
    QString m_arquivo;
    QString m_nome;
};

} // namespace

TTabela::TTabela(::Connection &connection, const QVariantList &parametros, const QString &nomeTabela,
                 const QString &select, const QString &acao)
    : m_nomeTabela(nomeTabela), m_acao(acao)
{
    try {
        m_comando = std::make_unique<PreparedStatement>(connection, select);
    } catch (const DbError &erro) {
        throw ErroConsulta(erro.message());
    }
    // The statement decides how many values are bound: with three parameters and a list of two,
    // the third is bound as null; surplus values are ignored.
    const int quantidade = m_comando->parameterCount();
    for (int i = 0; i < quantidade; ++i)
        m_comando->bind(i, i < parametros.size() ? parametros.at(i) : QVariant());
    const int colunas = m_comando->columnCount();
    for (int i = 0; i < colunas; ++i) {
        const QString declarado = m_comando->declaredType(i);
        m_tipos << (declarado.isNull() ? TTipoValor::Outro : TipoDeclarado(declarado));
        m_declarado << !declarado.isNull();
    }
}

// Defined here because the header only forward-declares PreparedStatement, and unique_ptr needs
// the full type to delete it.
TTabela::~TTabela() = default;

DeliveryError TTabela::ErroConsulta(const QString &detalhe) const
{
    return DeliveryError(FailureText::withDetail(QStringLiteral("Não foi possível consultar os dados da entidade \"%1\" das "
                                                   "definições de exportação.")
                                        .arg(m_nomeTabela),
                                    detalhe));
}

// Looks for fragments of the name, and the first match wins: DATETIME is a date, BIGINT an
// integer, VARCHAR(20) a text and NUMERIC(10,2) a fraction. Reordering the tests changes the kind
// of a name that holds two fragments. BLOB matches nothing and gives Outro.
TTipoValor TTabela::TipoDeclarado(const QString &tipoDeclarado)
{
    const QString tipo = tipoDeclarado.toUpper();
    if (tipo.startsWith(QLatin1String("DATE")) || tipo.startsWith(QLatin1String("TIMESTAMP")))
        return TTipoValor::Data;
    if (tipo.contains(QLatin1String("INT")) || tipo.contains(QLatin1String("COUNTER")))
        return TTipoValor::Inteiro;
    for (const char *texto : {"CHAR", "CLOB", "TEXT", "MEMO"})
        if (tipo.contains(QLatin1String(texto)))
            return TTipoValor::Texto;
    for (const char *fracionario : {"REAL", "FLOA", "DOUB", "CURRENCY", "MONEY", "DECIMAL", "NUMERIC"})
        if (tipo.contains(QLatin1String(fracionario)))
            return TTipoValor::Fracionario;
    return TTipoValor::Outro;
}

// Null gives an empty column. Otherwise the column's kind rules, and a value that cannot be read
// as that kind is written as text instead of stopping the export.
QString TTabela::FormatarValor(const QVariant &valor, TTipoValor tipo)
{
    if (valor.isNull())
        return QString();

    // Numbers the engine returned as numbers are written without going
    // through their text.
    const int lido = valor.typeId();
    const bool inteiro = lido == QMetaType::Int || lido == QMetaType::LongLong;
    if (tipo == TTipoValor::Inteiro && inteiro)
        return QString::number(valor.toLongLong());
    if (tipo == TTipoValor::Fracionario && (inteiro || lido == QMetaType::Double)) {
        // Two decimals, so 3 becomes 3.00. A small negative such as -0.004 rounds to -0.00, which
        // is written without its sign.
        const QString escrito = QString::number(valor.toDouble(), 'f', 2);
        return escrito == QLatin1String("-0.00") ? QStringLiteral("0.00") : escrito;
    }

    QString texto = valor.toString();
    if (texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r'))) {
        texto.replace(QLatin1String("\n\r"), QLatin1String(" "));
        texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
        texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }

    bool ok = false;
    switch (tipo) {
    case TTipoValor::Texto:
        return semBarras(texto);
    case TTipoValor::Inteiro: {
        const qlonglong numero = valor.toLongLong(&ok);
        return ok ? QString::number(numero) : semBarras(texto);
    }
    case TTipoValor::Fracionario: {
        const double numero = valor.toDouble(&ok);
        if (!ok)
            return semBarras(texto);
        const QString escrito = QString::number(numero, 'f', 2);
        return escrito == QLatin1String("-0.00") ? QStringLiteral("0.00") : escrito;
    }
    case TTipoValor::Data: {
        // A date held as text is read from its first ten characters: 2024-03-05 10:30:00 gives
        // 05/03/2024. Text in another form is kept, with bars turned into spaces.
        QDate data = valor.typeId() == QMetaType::QDateTime ? valor.toDateTime().date()
                                                             : valor.typeId() == QMetaType::QDate
                                                                   ? valor.toDate()
                                                                   : QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
        return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : semBarras(texto);
    }
    case TTipoValor::Outro:
        break;
    }
    return texto;
}

// Cuts a record longer than 1950 characters into numbered pieces. With the prefix AB and 4000
// characters, AB3 is set aside and 3997 remain: 1933 go in the first piece, 1950 in the second and
// 114 in the third, numbered 0103, 0203 and 0303.
QStringList TTabela::LinhasRegistro(const QString &linha, const QString &prefixo)
{
    if (linha.size() <= TamanhoMaximoLinha)
        return {linha};

    const QString inicio = prefixo + QLatin1Char('3');
    const QString dados = linha.mid(inicio.size());
    const qsizetype restante = dados.size() - TamanhoPrimeiroFragmento;
    // Adding 1949 before dividing rounds up: 2064 characters left over give 4013 / 1950 = 2 more
    // pieces. With the two-character prefix limit of setPrefixo, something is always left over
    // here.
    const int total = 1 + static_cast<int>((restante + TamanhoMaximoLinha - 1) / TamanhoMaximoLinha);
    const auto marca = [total](int n) {
        return QStringLiteral("<#frac(") + doisDigitos(n) + doisDigitos(total) + QStringLiteral(")#>");
    };

    // Only the first piece repeats the prefix and record type. With a two-character prefix it
    // fills the limit exactly: 3 + 14 for the mark + 1933 = 1950.
    QStringList linhas{inicio + marca(1) + dados.left(TamanhoPrimeiroFragmento)};
    for (int n = 2; n <= total; ++n)
        linhas << marca(n) + dados.mid(TamanhoPrimeiroFragmento + qsizetype(n - 2) * TamanhoMaximoLinha, TamanhoMaximoLinha);
    return linhas;
}

void TTabela::AcrescentarValor(std::string &registro, int coluna) const
{
    // Whole numbers and plain texts, most of the file, are written from the
    // engine's own values; the rest are formatted as FormatarValor says and
    // encoded.
    const bool declarado = m_declarado.at(coluna);
    switch (m_comando->columnType(coluna)) {
    case PreparedStatement::ColumnType::Null:
        return;
    case PreparedStatement::ColumnType::Integer:
        // An integer in a column declared fractional leaves the switch, because it must be written
        // with decimals, 5 as 5.00.
        if (!declarado || m_tipos.at(coluna) == TTipoValor::Inteiro) {
            char digitos[24];
            const auto fim = std::to_chars(digitos, digitos + sizeof digitos, m_comando->integer(coluna)).ptr;
            registro.append(digitos, size_t(fim - digitos));
            return;
        }
        break;
    case PreparedStatement::ColumnType::Text:
        if (!declarado || m_tipos.at(coluna) == TTipoValor::Texto) {
            // A refusal has appended nothing, so the value can still be formatted whole below.
            if (acrescentarTextoSimples(registro, m_comando->utf8(coluna)))
                return;
        }
        break;
    default:
        break;
    }
    const QByteArray formatado = Windows1252::encode(ValorFormatado(coluna));
    registro.append(formatado.constData(), size_t(formatado.size()));
}

QString TTabela::ValorFormatado(int coluna) const
{
    const QVariant valor = m_comando->value(coluna);
    return FormatarValor(valor, m_declarado.at(coluna) ? m_tipos.at(coluna) : tipoDoValor(valor));
}

// Must give the same columns, order and bars as the loop in GravarEntidade. It reads the
// statement's current row again, so it has to run before the next row is fetched.
QString TTabela::RegistroTexto(const QString &prefixo) const
{
    QString registro = prefixo + QLatin1Char('3');
    for (int i = 0; i < m_comando->columnCount(); ++i) {
        if (i > 0)
            registro += QLatin1Char('|');
        registro += ValorFormatado(i);
    }
    return registro;
}

int TTabela::GravarEntidade(const QString &caminho, const QString &nome, const QString &prefixo)
{
    ArquivoTexto arquivo(caminho, ArquivoSistema::Modo::Acrescimo, nome);

    const QString entidade = m_nomeTabela.toUpper();
    const int quantidade = m_comando->columnCount();
    int linhas = 0;
    const QByteArray inicio = Windows1252::encode(prefixo) + '3';
    std::string registro;
    while (m_comando->next()) {
        if (linhas == 0) {
            QStringList nomes;
            for (int i = 0; i < quantidade; ++i)
                nomes << m_comando->columnName(i);
            arquivo.Gravar(prefixo + QStringLiteral("2@") + entidade + QStringLiteral(" (") + m_acao
                               + QStringLiteral(") ") + nomes.join(QLatin1Char('|')),
                           true);
        }
        // One buffer for every record of the entity, its values joined by
        // bars, in Windows-1252: one byte for each character of its text.
        registro.assign(inicio.constData(), size_t(inicio.size()));
        for (int i = 0; i < quantidade; ++i) {
            if (i > 0)
                registro += '|';
            AcrescentarValor(registro, i);
        }
        if (registro.size() <= size_t(TamanhoMaximoLinha))
            arquivo.GravarLinha(QByteArrayView(registro.data(), qsizetype(registro.size())));
        else
            for (const QString &linha : LinhasRegistro(RegistroTexto(prefixo), prefixo))
                arquivo.Gravar(linha, true);
        // Counts rows, not lines: a record cut into three pieces still adds one.
        ++linhas;
    }
    // next() answers false both at the end and on failure, so without this test a broken read
    // would pass for a complete entity.
    if (m_comando->lastError().isValid())
        throw ErroConsulta(DbErrorText::engineDetail(m_comando->lastError()));
    if (linhas > 0)
        arquivo.Gravar(prefixo + QStringLiteral("2#") + entidade + QLatin1Char('|') + QString::number(linhas), true);
    arquivo.Fechar();
    return linhas;
}

TExportaArquivo::TExportaArquivo(const QString &diretorioAplicacao)
    : m_diretorioAplicacao(comSeparador(diretorioAplicacao.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                     : diretorioAplicacao))
{
}

// The limit keeps the first piece of a cut record within TamanhoMaximoLinha. A refused prefix
// leaves the former one in place.
void TExportaArquivo::setPrefixo(const QString &prefixo)
{
    const QString limpo = prefixo.trimmed();
    if (limpo.size() > 2)
        throw DeliveryError(QStringLiteral("O Prefixo do arquivo deve ter no máximo 2 caracteres."));
    m_prefixo = limpo;
}

void TExportaArquivo::setNomeArquivoExptDefs(const QString &nome)
{
    const QString limpo = nome.trimmed();
    // fileName drops everything up to the last separator, so a name that includes a folder no
    // longer equals the original and is refused.
    if (QFileInfo(limpo).fileName().trimmed() != limpo)
        throw DeliveryError(QStringLiteral("Informar apenas o nome do arquivo. O caminho padrão é o diretório da aplicação \r"
                                           "e não deve ser informado nesta propriedade."));
    m_nomeArquivoExptDefs = limpo;
}

QString TExportaArquivo::ArquivoTrabalho(const QString &pastaPrivada) const
{
    return QDir(pastaPrivada).filePath(QFileInfo(m_nomeArquivoExptDefs).completeBaseName() + QStringLiteral(".mdb"));
}

// Failures are expected as DeliveryError, so no result is examined. The error caught is replaced
// by one telling the user where to get the file, and its own detail is dropped.
void TExportaArquivo::CriarCopiaTrabalho(const QString &arquivoTrabalho)
{
    TDecryptFile decifrador;
    decifrador.ArquivoOriginal = m_diretorioAplicacao + m_nomeArquivoExptDefs;
    decifrador.ArquivoDestino = arquivoTrabalho;
    decifrador.ExcecaoErro = true;
    try {
        decifrador.setSenha(InstallationSettings::senhaDefinicoesExportacao());
        decifrador.Executar();
    } catch (const DeliveryError &) {
        throw DeliveryError(QStringLiteral("Erro ao acessar arquivo \"") + m_nomeArquivoExptDefs
                            + QStringLiteral("\", que faz parte da instalação deste aplicativo.\r")
                            + QStringLiteral("Obtenha este arquivo no site da ZIV <") + InstallationSettings::sitioZIV()
                            + QStringLiteral(">, copie-o para o diretório desta aplicação \r")
                            + QStringLiteral("e tente novamente. Verifique também os privilégios de acesso na pasta \"")
                            + m_diretorioAplicacao + QStringLiteral("\"."));
    }
}

// Replaces the first version tag in the header, whatever its letter case. If the version query
// fails, the tag becomes 1; if it returns no row, the tag is simply removed. A header without the
// tag needs no query.
QString TExportaArquivo::MontarHeader(const QString &conexaoDefinicoes) const
{
    QString header = HeaderArquivo;
    const qsizetype posicao = header.indexOf(TagVersao, 0, Qt::CaseInsensitive);
    if (posicao < 0)
        return header;

    QString versao;
    QSqlQuery consulta(QSqlDatabase::database(conexaoDefinicoes, false));
    if (!consulta.exec(QStringLiteral("SELECT NUMERO_VERSAO FROM CONTROLE_VERSAO")))
        versao = QStringLiteral("1");
    else if (consulta.next())
        versao = consulta.value(0).toString().trimmed().left(255);
    return header.replace(posicao, TagVersao.size(), versao);
}

// Connection must be set before the run, as it is dereferenced for each definition. Columns 0, 1
// and 2 are the table name, SELECT and action, in the order GravarArquivo asks for them.
int TExportaArquivo::GravarEntidades(const QString &arquivo, QSqlQuery &definicoes, const QVariantList &parametros)
{
    int linhas = 0;
    while (definicoes.next()) {
        TTabela tabela(*Connection, parametros, definicoes.value(0).toString(), definicoes.value(1).toString(),
                       definicoes.value(2).toString());
        linhas += tabela.GravarEntidade(arquivo, NomeArquivo, m_prefixo);
    }
    if (definicoes.lastError().isValid())
        throw ErroDefinicoes(definicoes.lastError());
    return linhas;
}

DeliveryError TExportaArquivo::ErroDefinicoes(const QSqlError &erro) const
{
    return DeliveryError(FailureText::withDetail(QStringLiteral("Não foi possível ler as definições de exportação do arquivo \"%1\".")
                                        .arg(m_nomeArquivoExptDefs),
                                    engineMessage(erro)));
}

bool TExportaArquivo::Executar(const QVariantList &parametros)
{
    if (!SubstituirArquivo && QFileInfo::exists(NomeArquivo))
        throw DeliveryError(QStringLiteral("O arquivo \"%1\" já existe e não foi substituído.").arg(NomeArquivo));
    // The deciphered definitions never lie where another user could read
    // them, and go with their folder whatever happens from here on.
    QTemporaryDir pastaPrivada;
    if (!pastaPrivada.isValid())
        throw DeliveryError(FailureText::withDetail(
            QStringLiteral("Não foi possível criar a pasta temporária das definições de exportação."),
            pastaPrivada.errorString()));
    const QString arquivoTrabalho = ArquivoTrabalho(pastaPrivada.path());
    // Built before the file exists, so that its destructor removes even a partly written copy when
    // deciphering fails. Being declared after the folder, it closes the database before the folder
    // is deleted.
    ConexaoDefinicoes definicoes(arquivoTrabalho);
    CriarCopiaTrabalho(arquivoTrabalho);
    if (!definicoes.Abrir())
        throw DeliveryError(QStringLiteral("Impossível conectar-se ao arquivo \"") + arquivoTrabalho
                            + QStringLiteral("\". Verifique os privilégios de acesso na \r") + QStringLiteral("pasta \"")
                            + m_diretorioAplicacao + QStringLiteral("\" (pasta da aplicação)\r")
                            + QStringLiteral(" e se há espaço disponível no disco."));

    // This object supplies the temporary path and the final step. GravarArquivo writes the content
    // through its own handles, so Criar and Terminar both run first.
    GravacaoSegura arquivo(NomeArquivo);
    QString erro;
    if (!arquivo.Criar(&erro) || !arquivo.Terminar(&erro))
        throw DeliveryError(erro);
    GravarArquivo(arquivo.Temporario(), definicoes.Nome(), parametros);
    // A file of that name may have appeared since the check at the start, so SubstituirArquivo is
    // taken into account again at the final step.
    if (!(SubstituirArquivo ? arquivo.Confirmar(&erro) : arquivo.ConfirmarSemSubstituir(&erro)))
        throw DeliveryError(erro);
    return true;
}

// The total counts the file header, each row and the total line itself, but not entity headings,
// count lines or extra pieces: entities of 3 and 0 rows give 1 + 3 + 0 + 1 = 5.
int TExportaArquivo::GravarArquivo(const QString &arquivo, const QString &conexaoDefinicoes,
                                   const QVariantList &parametros)
{
    int total = 1;
    QSqlQuery entidades(QSqlDatabase::database(conexaoDefinicoes, false));
    entidades.setForwardOnly(true);
    // SELECT is in brackets because the column's name is an SQL keyword.
    if (!entidades.exec(QStringLiteral("SELECT TABLENAME, [SELECT], ACAO FROM ENTIDADE_EXPORTAVEL\nORDER BY ORDEM")))
        throw ErroDefinicoes(entidades.lastError());
    const QString header = MontarHeader(conexaoDefinicoes);

    ArquivoTexto cabecalho(arquivo, ArquivoSistema::Modo::Criacao, NomeArquivo);
    cabecalho.Gravar(m_prefixo + QLatin1Char('1') + header, true);
    // Closed before the entities append through other handles; a header still in memory would not
    // yet be in the file.
    cabecalho.Fechar();

    total += GravarEntidades(arquivo, entidades, parametros);

    ArquivoTexto rodape(arquivo, ArquivoSistema::Modo::Acrescimo, NomeArquivo);
    ++total;
    rodape.Gravar(m_prefixo + QStringLiteral("9|TOTAL|") + QString::number(total), false);
    rodape.Fechar();
    return total;
}
