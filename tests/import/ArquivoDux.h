#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TempDir;

// One line of an import file, written field by field at the columns the
// file's layout gives (1-based, as the layout counts them).
class LinhaDux
{
public:
    // Columns 1-4: the record type, "PA12".
    explicit LinhaDux(const QString &tipo);

    // The value at the column, padded with blanks to the width. A value
    // longer than its field is a mistake in the test and throws.
    LinhaDux &texto(int coluna, int largura, const QString &valor);
    // The value right-aligned and zero-filled to the width.
    LinhaDux &numero(int coluna, int largura, qint64 valor);

    const QString &linha() const { return m_linha; }

private:
    QString m_linha{};
};

struct PlanoDux
{
    QString codigo{};
    QString nome = QStringLiteral("Plano de teste");
    int tipoContratacao = 1;
    int segmentacao = 2;
    int abrangencia = 1;
    int modalidade = 0; // written "00": not informed
    QString inicioComercializacao = QStringLiteral("199001");
    QString fimComercializacao = QStringLiteral("199812");
    QString reembolso = QStringLiteral("N");
    QString coparticipacao = QStringLiteral("N");
    QString franquia = QStringLiteral("N");
};

struct ExclusaoDux
{
    int sequencial = 1;
    int item = 1;
    int tipo = 1;
    int quantidade = 0;
    QString outrosItens{};
};

struct EstabelecimentoDux
{
    int idExterno = 1;
    QString cnpj{};
    QString razaoSocial = QStringLiteral("Hospital de teste");
    int municipio = 3550308;
    QString novo = QStringLiteral("S");
    QString cnes{};
    int tipo = 1000;
    QString inicioServico{};     // DDMMAAAA or blank
    QString formaContratacao{};  // "I", "D" or blank
    QString inicioContrato{};    // DDMMAAAA or blank
};

// An import file of one phase, built in the layout of its records: the
// header with the operator (the loaded operator record unless the test sets
// one), the data lines in the order added, and the trailer with counts
// taken from the lines (a test may override one, or leave header or trailer
// out). Multi-line texts are cut into 100-character pieces whose line
// numbers run on through a run of lines of one type, as a valid file
// numbers them. Written as Windows-1252 with CR LF.
class ArquivoDux
{
public:
    explicit ArquivoDux(int fase);

    ArquivoDux &operadora(const QString &registro, const QString &cnpj);
    // Replaces the header or the trailer with a line of the test's own.
    ArquivoDux &header(const QString &linha);
    ArquivoDux &trailler(const QString &linha);
    ArquivoDux &semHeader();
    ArquivoDux &semTrailler();
    // The trailer's count for the type digit, instead of the lines' count.
    ArquivoDux &quantidade(int digito, int valor);

    // Any data line, as it is.
    ArquivoDux &linha(const QString &linha);
    ArquivoDux &linha(const LinhaDux &linha) { return this->linha(linha.linha()); }

    // Phase 1.
    ArquivoDux &plano(const PlanoDux &plano);
    ArquivoDux &clausulaReajuste(int clausula, int tipoClausula, int indice, const QString &texto); // PA13
    // PA14, PA15 or PA16 (tipo "PA14").
    ArquivoDux &clausula(const QString &tipo, int clausula, int tipoClausula, const QString &texto);
    ArquivoDux &faixaEtaria(int idadeInicial, int idadeFinal, int percentualVezes100); // PA17

    // Phase 2.
    ArquivoDux &planoReferencia(int idExterno, const QString &codigo, const QString &nome); // PA22
    ArquivoDux &clausulaAssistencial(const QString &tipo, int clausula, const QString &texto); // PA23, PA24
    ArquivoDux &exclusao(const ExclusaoDux &exclusao);                                      // PA25
    ArquivoDux &outrasExclusoes(int sequencial, const QString &texto);                      // PA26
    ArquivoDux &atendimentoExcluido(int sequencial, int tipoAtendimento);                   // PA27
    ArquivoDux &especialidadeExcluida(int sequencial, int especialidade);                   // PA28
    ArquivoDux &diagnosticoExcluido(int sequencial, const QString &diagnostico);            // PA29

    // Phase 3.
    ArquivoDux &estabelecimento(const EstabelecimentoDux &estabelecimento); // PA32
    ArquivoDux &vinculo(const QString &codigoPlano, const QString &cnpj);   // PA33

    QStringList linhas() const;
    QByteArray conteudo() const;
    // Writes the file into the folder and gives its path.
    QString gravar(const TempDir &pasta, const QString &nome = QStringLiteral("arquivo.dux")) const;

private:
    QString tipo(int digito) const;
    // Adds the text's lines; coluna* are where the clause number, the line
    // number and the piece begin; campos fills the columns between.
    ArquivoDux &textoMultilinha(const QString &tipo, int clausula, int colunaNumero, int colunaTexto,
                                const QString &texto, const std::function<void(LinhaDux &)> &campos);
    QString headerPadrao() const;
    QString traillerPadrao() const;

    int m_fase;
    QString m_registro{};
    QString m_cnpj{};
    std::optional<QString> m_header;
    std::optional<QString> m_trailler;
    bool m_semHeader = false;
    bool m_semTrailler = false;
    QMap<int, int> m_quantidades;
    QStringList m_dados;
};

// The CNPJ made of the twelve characters and their two check digits.
QString CnpjComDigitos(const QString &base);
