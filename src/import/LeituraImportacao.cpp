/*
 * Reads an import file into the shared line store and checks its structure, header and trailer.
 * LerArquivo must run first: LerLinhas stores the lines and counts them by type digit while it
 * watches the order of types and the numbering within clauses. CriticarHeader and CriticarTrailler
 * then compare the first and last stored lines with the operator's data and those counts. Problems
 * of the file's content become error lines, while a number that cannot be converted during the
 * reading is thrown to the caller.
 */
#include "LeituraImportacao.h"

#include "ErroConversao.h"
#include "ErroLeituraArquivo.h"
#include "LeitorLinhas.h"
#include "UTOperadora.h"
#include "UdmImportacao.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <optional>

namespace {

const QString TipoHeaderFase1 = QStringLiteral("PA11");

// The names the reading gives phase-1 records, by type digit.
QString NomeRegistroFase1(QChar digito)
{
    switch (digito.unicode()) {
    case '1':
        return QStringLiteral("Linha de registro de dados da Operadora (PA11)");
    case '2':
        return QStringLiteral("Linha de registro de dados econômico-financeiro do plano (PA12)");
    case '3':
        return QStringLiteral("Linha de registro de dados cláusula de reajuste do plano (PA13)");
    case '4':
        return QStringLiteral("Linha de registro de dados cláusula de impacto financeiro do plano (PA14)");
    case '5':
        return QStringLiteral("Linha de registro de dados cláusula de rescisão do plano (PA15)");
    case '6':
        return QStringLiteral("Linha de registro de dados cláusula de faixa etária do plano (PA16)");
    case '7':
        return QStringLiteral("Linha de registro de dados da faixa etária do plano (PA17)");
    case '9':
        return QStringLiteral("Linha de registro de informações de consistência do arquivo (PA19)");
    // Digits without a name here, such as 8 or 0, are shown as they stand.
    default:
        return QString(digito);
    }
}

// Where the line number of a multi-line text lies (0-based start), by record type.
int ColunaNumeroLinha(const QString &tipo)
{
    // The number is three characters wide: for PA13 it lies at indexes 21 to 23.
    if (tipo == QLatin1String("PA13"))
        return 21;
    if (tipo == QLatin1String("PA14") || tipo == QLatin1String("PA15") || tipo == QLatin1String("PA16"))
        return 20;
    if (tipo == QLatin1String("PA23") || tipo == QLatin1String("PA24") || tipo == QLatin1String("PA26"))
        return 19;
    // Tells LerLinhas that records of this type carry no line number.
    return -1;
}

// An empty text counts as blank; the limit of 0x20 is the one LeitorLinhas uses for emBranco.
bool EmBranco(const QString &texto)
{
    for (QChar c : texto)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

// Accepts ASCII digits only, where QChar::isDigit would also take digits of other scripts.
bool Digito(const QString &texto)
{
    return texto.size() == 1 && texto.at(0) >= QLatin1Char('0') && texto.at(0) <= QLatin1Char('9');
}

// For callers that report a bad number and go on; InteiroDaLinha below is for those that must
// stop.
std::optional<int> Inteiro(const QString &texto, int inicio, int tamanho)
{
    try {
        return ParteInteira(texto, inicio, tamanho);
    } catch (const ErroConversao &) {
        return std::nullopt;
    }
}

// A part of the line that must be a number and is not stops the reading;
// the conversion's text names the line.
int InteiroDaLinha(const QString &linha, int inicio, int tamanho, int numeroLinha)
{
    try {
        return ParteInteira(linha, inicio, tamanho);
    } catch (const ErroConversao &erro) {
        throw MessageError(QStringLiteral("%1, na linha %2 do arquivo").arg(erro.mensagem()).arg(numeroLinha));
    }
}

} // namespace

// Quotes inside the text are doubled because the text itself is put in quotes: D'Ávila becomes
// 'D''Ávila'.
QString LinhaErroVerificacao(const QString &texto)
{
    QString citado = texto;
    citado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("Não foi possivel realizar a verificação, pois ocorreu o seguinte erro: '") + citado
           + QLatin1Char('\'');
}

LeituraImportacao::LeituraImportacao(LinhasImportacao &cdsImportacao, ListaErros &erros)
    : m_cdsImportacao(cdsImportacao), m_erros(erros)
{
}

// Counters and stored lines start afresh, as header and trailer are checked against them. Problems
// found before an exception still reach m_erros. The result depends on this reading's problems
// alone, not on what m_erros held before.
bool LeituraImportacao::LerArquivo(int fase, const QString &nomeArquivo)
{
    m_contadores = {};
    m_cdsImportacao.clear();
    QStringList problemas;
    try {
        LerLinhas(fase, nomeArquivo, problemas);
    } catch (...) {
        m_erros.append(problemas);
        throw;
    }
    m_erros.append(problemas);
    return problemas.isEmpty();
}

void LeituraImportacao::LerLinhas(int fase, const QString &nomeArquivo, QStringList &problemas)
{
    // Longer lines are cut to this length, so L can be shorter than the line in the file.
    LeitorLinhas leitor(nomeArquivo, TdmImportacao::TamanhoLinha);
    if (!leitor.abrir() || !m_cdsImportacao.abrir(nomeArquivo)) {
        problemas.append(QStringLiteral("Não foi possível abrir o arquivo para importação."));
        return;
    }

    // In both variables -1 means that there is nothing yet to compare with. The three flags
    // further down limit their message to one per file, however many lines are wrong.
    int ultimoTipo = -1;
    int ultimoNumeroLinha = -1;
    QString tipoAnterior;
    bool traillerVisto = false;
    bool brancoRelatado = false;
    bool ordemRelatada = false;
    bool numeracaoRelatada = false;

    LinhaArquivo linha;
    for (;;) {
        try {
            if (!leitor.proxima(linha))
                return;
        } catch (const ErroLeituraArquivo &erro) {
            // Kept as a problem rather than thrown, so the text reaches the list without the
            // wrapping of LinhaErroVerificacao.
            problemas.append(erro.message());
            return;
        }
        const int numero = leitor.numeroLinha();
        if (ProgressoLeitura)
            ProgressoLeitura(numero);
        if (linha.colunaInvalida) {
            problemas.append(QStringLiteral("A linha %1 do arquivo contém um caractere inválido na coluna %2.")
                                 .arg(numero)
                                 .arg(linha.colunaInvalida));
            return;
        }
        const QString &L = linha.texto;

        // Index 2 holds the phase and index 3 the record type, so PA19 gives 19. A line too short
        // to have them is skipped here.
        if (!EmBranco(L.mid(2, 2))) {
            const int tipoFase = InteiroDaLinha(L, 2, 2, numero);
            // Phase 2 closes with type 0, phases 1 and 3 with type 9, hence 20 beside 19 and 39.
            // The flag serves only to word the blank-line message.
            if (tipoFase == 19 || tipoFase == 20 || tipoFase == 39)
                traillerVisto = true;
        }

        // Blank lines are neither stored nor counted and leave the sequence state alone. The
        // reading goes on to find more problems, but LerArquivo will return false.
        if (linha.emBranco) {
            if (!brancoRelatado) {
                brancoRelatado = true;
                problemas.append(traillerVisto
                                     ? QStringLiteral("O arquivo contém linhas em branco após a linha de trailler.")
                                     : QStringLiteral("O arquivo contém linhas em branco."));
            }
            continue;
        }

        const QString d = L.mid(3, 1);
        if (Digito(d)) {
            const int n = d.at(0).digitValue();
            // Digit 9 in phase 2 is an ordinary record and is counted apart from the trailer. In
            // phases 1 and 3 a digit 0 is counted nowhere.
            if (n >= 1 && n <= 8)
                ++m_contadores.tipo[n];
            else if (n == 9 && fase == 2)
                ++m_contadores.digito9Fase2;
            else if (n == 9 || (n == 0 && fase == 2))
                ++m_contadores.trailler;
            if (n == 0 && fase == 2)
                ultimoTipo = 0;
            // Type 2 starts a new group, so the order begins again: 2, 3, 7, 2, 3 is accepted,
            // while 2, 5, 3 is reported at the 3.
            if (n == 2)
                ultimoTipo = -1;
        }

        // Types 1 and 0 skip the checks of order and numbering.
        if (d != QLatin1String("1") && d != QLatin1String("0")) {
            // A letter, a blank or a missing fourth character ends the reading with an exception.
            if (!Digito(d)) {
                DefinirUltimaMensagemErro(QStringLiteral("Tipo de identificador de registro inválido."));
                throw MessageError(QStringLiteral("'%1' não é um valor inteiro válido, na linha %2 do arquivo")
                                       .arg(d)
                                       .arg(numero));
            }
            const int n = d.at(0).digitValue();
            if (n < ultimoTipo && !ordemRelatada) {
                problemas.append(QStringLiteral("A seqüência das linhas dos tipos de registros está incorreta."));
                ordemRelatada = true;
            }
            ultimoTipo = n;

            const QString tipo = L.left(4);
            // tipoAnterior is the start of the last stored line, so blank lines between the two do
            // not matter. The reading stops here, and later lines go unexamined.
            if (tipoAnterior == TipoHeaderFase1 && tipo != QLatin1String("PA12")) {
                problemas.append(
                    QStringLiteral("Após a linha de registro PA11 não existe a linha de registro tipo PA12."));
                return;
            }
            // Numbering is followed within a run of lines of one type; another type starts it
            // again.
            if (tipo != tipoAnterior)
                ultimoNumeroLinha = -1;

            const int coluna = ColunaNumeroLinha(tipo);
            // A type without a number column yields -1, which passes the test below and leaves
            // nothing to compare with. An unreadable number yields no value and leaves
            // ultimoNumeroLinha as it was.
            const std::optional<int> p = coluna < 0 ? std::optional<int>(-1) : Inteiro(L, coluna, 3);
            if (!p) {
                if (!numeracaoRelatada) {
                    problemas.append(
                        QStringLiteral("Número sequencial da cláusula do registro tipo %1 com valor inválido.").arg(d));
                    numeracaoRelatada = true;
                }
            } else {
                // After -1 or 0 a number passes unless it is smaller; after another number it must
                // be one higher. So 1, 2, 3 passes, and 1, 3, 4 is reported once, at the 3,
                // because the 3 becomes the new base.
                if (*p < ultimoNumeroLinha
                    || (ultimoNumeroLinha != 0 && ultimoNumeroLinha != -1 && *p != ultimoNumeroLinha + 1))
                    problemas.append(QStringLiteral("Seqüência das linhas do registro tipo %1 está incorreta.").arg(d));
                ultimoNumeroLinha = *p;
            }
        }

        const bool daFase = L.startsWith(QLatin1String("PA")) && InteiroDaLinha(L, 2, 1, numero) == fase;
        // d holds exactly one digit by now, as anything else has thrown above, so at(0) is valid.
        if (!daFase)
            problemas.append((fase == 1 ? NomeRegistroFase1(d.at(0)) : d)
                             + QStringLiteral(" - não corresponde com o tipo informado."));

        // A line of another phase is stored too; the problem just noted makes LerArquivo return
        // false, so Bloqueada stops before the header check.
        m_cdsImportacao.append(linha.posicao, linha.bytes);
        tipoAnterior = L.left(4);
    }
}

// The fields are looked at only when there is exactly one header, and it is expected to be the
// first stored line. The result tells whether m_erros holds anything at all, earlier lines
// included.
bool LeituraImportacao::CriticarHeader(int fase, const TOperadora &operadora)
{
    if (m_contadores.header() == 0) {
        m_erros.append(QStringLiteral("Arquivo sem a linha Header"));
    } else if (m_contadores.header() > 1) {
        m_erros.append(QStringLiteral("Arquivo com mais de uma linha Header"));
    } else {
        m_cdsImportacao.first();
        const QString L = m_cdsImportacao.linha();
        try {
            if (!L.startsWith(QLatin1String("PA")))
                m_erros.append(QStringLiteral("Identificação do Tipo de Arquivo inválida"));
            // A phase that is not a number throws, and the remaining header checks are skipped.
            if (ParteInteira(L, 2, 1) != fase)
                m_erros.append(QStringLiteral("Identificação do Tipo de Informações inválida"));
            if (L.mid(3, 1) != QLatin1String("1"))
                m_erros.append(QStringLiteral("Identificação do Tipo de Registro inválida"));
            // The number starts at index 4, so a line of four characters or fewer has none and
            // gets the other wording. The CNPJ, from index 10, follows the same rule.
            if (L.mid(4, 6) != operadora.Registro)
                m_erros.append(L.size() < 5 ? QStringLiteral("Número do Registro da Operadora não informado")
                                            : QStringLiteral("Número do Registro da Operadora não confere"));
            if (L.mid(10, 14) != operadora.CNPJ)
                m_erros.append(L.size() < 11 ? QStringLiteral("CNPJ da Operadora não informado")
                                             : QStringLiteral("CNPJ da Operadora não confere"));
        } catch (const ErroConversao &erro) {
            m_erros.append(erro.mensagem());
        }
    }
    return !m_erros.isEmpty();
}

// Takes the last stored line as the trailer when exactly one was counted. As with the header, the
// result speaks for the whole of m_erros, so it is also true after a header error.
bool LeituraImportacao::CriticarTrailler(int fase)
{
    if (m_contadores.trailler == 0) {
        m_erros.append(QStringLiteral("Arquivo sem a linha Trailler"));
    } else if (m_contadores.trailler > 1) {
        m_erros.append(QStringLiteral("Arquivo com mais de uma linha Trailler"));
    } else {
        m_cdsImportacao.last();
        const QString L = m_cdsImportacao.linha();
        try {
            if (!L.startsWith(QLatin1String("PA")))
                m_erros.append(QStringLiteral("Identificação do Tipo de Arquivo inválida"));
            if (ParteInteira(L, 2, 1) != fase)
                m_erros.append(QStringLiteral("Identificação do Tipo de Informações inválida"));
            if (L.mid(3, 1) != QLatin1String("9") && L.mid(3, 1) != QLatin1String("0"))
                m_erros.append(QStringLiteral("Identificação do Tipo de Registro inválida"));

            // The trailer gives one count per type from 2 up to 7, 8 or 3 for phases 1, 2 and 3.
            const int ultimoDigito = fase == 3 ? 3 : fase == 2 ? 8 : 7;
            for (int digito = 2; digito <= ultimoDigito; ++digito) {
                // Each count is nine characters wide: type 2 starts at index 4, type 3 at 13, type
                // 7 at 49.
                const std::optional<int> informada = Inteiro(L, 4 + (digito - 2) * 9, 9);
                if (!informada) {
                    const QString texto = QStringLiteral("Linha de Trailler - Quantidade de registro do tipo PA%1%2 "
                                                         "com valor inválido")
                                              .arg(L.mid(2, 1))
                                              .arg(digito);
                    DefinirUltimaMensagemErro(texto);
                    m_erros.append(LinhaErroVerificacao(texto));
                    // The first unreadable count ends the comparison; the types after it are not
                    // compared.
                    break;
                }
                if (*informada != m_contadores.tipo[digito])
                    m_erros.append(QStringLiteral("Quantidade de registros tipo \" %1\" não confere com a informada.")
                                       .arg(digito));
            }
        } catch (const ErroConversao &erro) {
            m_erros.append(LinhaErroVerificacao(erro.mensagem()));
        }
    }
    // last() moved the shared cursor, so it goes back to the first line before the records are
    // examined.
    m_cdsImportacao.first();
    return !m_erros.isEmpty();
}
