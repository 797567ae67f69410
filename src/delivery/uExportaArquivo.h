#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>

class Connection;
class DeliveryError;
class QSqlError;
class PreparedStatement;
class QSqlQuery;

// How FormatarValor writes a column, from the column's declared type.
enum class TTipoValor { Texto, Inteiro, Fracionario, Data, Outro };

// The writer of one entity: runs its SELECT on the program's database and
// appends its header line, one record per row and its count line.
class TTabela
{
public:
    // Opens the query at once; value i of the list goes to the i-th
    // parameter of the statement.
    TTabela(Connection &connection, const QVariantList &parametros, const QString &nomeTabela,
            const QString &select, const QString &acao);
    ~TTabela();
    TTabela(const TTabela &) = delete;
    TTabela &operator=(const TTabela &) = delete;

    // Appends the entity's lines to the file (named `nome` in messages); the
    // number of rows written.
    int GravarEntidade(const QString &arquivo, const QString &nome, const QString &prefixo);

    static QString FormatarValor(const QVariant &valor, TTipoValor tipo);
    static TTipoValor TipoDeclarado(const QString &tipoDeclarado);
    // The record line as it goes into the file: whole, or cut into fragment lines.
    static QStringList LinhasRegistro(const QString &linha, const QString &prefixo);

    static constexpr int TamanhoMaximoLinha = 1950;
    static constexpr int TamanhoPrimeiroFragmento = 1933;

private:
    // The engine's refusal of the entity's SELECT, named for the user.
    DeliveryError ErroConsulta(const QString &detalhe) const;
    // Appends the current row's value of a column in Windows-1252.
    void AcrescentarValor(std::string &registro, int coluna) const;
    // The current row's value of a column as FormatarValor writes it.
    QString ValorFormatado(int coluna) const;
    // The current row's record as text, for one that must be cut into fragments.
    QString RegistroTexto(const QString &prefixo) const;

    QString m_nomeTabela;
    QString m_acao;
    std::unique_ptr<PreparedStatement> m_comando;
    QList<TTipoValor> m_tipos;
    QList<bool> m_declarado;
};

// Writes the submission file: deciphers the export definitions into a
// working copy in a folder only this user can read, writes the file header,
// each entity in order and the total under a temporary name beside the file,
// and gives the file its name only once it is whole.
class TExportaArquivo
{
public:
    // diretorioAplicacao: the folder of the definitions file, the program's
    // own by default; it ends in a separator.
    explicit TExportaArquivo(const QString &diretorioAplicacao = QString());

    ::Connection *Connection = nullptr;
    QString HeaderArquivo;
    QString NomeArquivo;
    // A file already under NomeArquivo is replaced; when not, the run is
    // refused and that file left alone.
    bool SubstituirArquivo = true;

    // At most 2 characters after trimming.
    void setPrefixo(const QString &prefixo);
    QString Prefixo() const { return m_prefixo; }
    // A bare file name, looked for in the application folder.
    void setNomeArquivoExptDefs(const QString &nome);
    QString NomeArquivoExptDefs() const { return m_nomeArquivoExptDefs; }

    QString DiretorioAplicacao() const { return m_diretorioAplicacao; }

    // True, or an error with its message.
    bool Executar(const QVariantList &parametros);

    static inline const QString TagVersao = QStringLiteral("<<VERSAO_EXPTDEFS>>");

private:
    // The deciphered copy's path in the private folder given.
    QString ArquivoTrabalho(const QString &pastaPrivada) const;
    void CriarCopiaTrabalho(const QString &arquivoTrabalho);
    int GravarArquivo(const QString &arquivo, const QString &conexaoDefinicoes, const QVariantList &parametros);
    DeliveryError ErroDefinicoes(const QSqlError &erro) const;
    QString MontarHeader(const QString &conexaoDefinicoes) const;
    int GravarEntidades(const QString &arquivo, QSqlQuery &definicoes, const QVariantList &parametros);

    QString m_diretorioAplicacao;
    QString m_prefixo;
    QString m_nomeArquivoExptDefs;
};
