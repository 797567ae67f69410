/*
 * Builds a fixed-width import file in memory, one record per line, each starting with "PA", the
 * phase and a digit. The chained methods append data lines in call order, placing values by
 * 1-based column through LinhaDux. Header and trailler are made only when the lines are asked for,
 * so the trailler counts what was really added, and a test can replace, omit or miscount them. The
 * same digit means different records in different phases, so the methods called must suit the
 * phase given to the constructor.
 */
#include "ArquivoDux.h"

#include "TempDir.h"
#include "UTOperadora.h"
#include "ValidaCPFeCGC.h"
#include "text/Windows1252.h"

#include <stdexcept>

namespace {
constexpr int TamanhoPedaco = 100;
}

LinhaDux::LinhaDux(const QString &tipo)
{
    texto(1, 4, tipo);
}

// Fields may be set in any order, and a later one overwrites an earlier one in the same columns. A
// value that is too long throws instead of being cut, as a silent cut would hide a mistake in a
// test.
LinhaDux &LinhaDux::texto(int coluna, int largura, const QString &valor)
{
    if (valor.size() > largura)
        throw std::invalid_argument(
            QStringLiteral("'%1' não cabe em %2 colunas a partir da coluna %3").arg(valor).arg(largura).arg(coluna).toStdString());
    const int fim = coluna - 1 + largura;
    // The line must reach the field's end first, because QString::replace does nothing at a
    // position past the end. Column 14 with width 20 extends a 4-character line to 33.
    if (m_linha.size() < fim)
        m_linha = m_linha.leftJustified(fim, QLatin1Char(' '));
    m_linha.replace(coluna - 1, largura, valor.leftJustified(largura, QLatin1Char(' ')));
    return *this;
}

// Pads with zeros on the left: 7 in two columns gives "07", while 123 stays three characters long
// and makes texto throw.
LinhaDux &LinhaDux::numero(int coluna, int largura, qint64 valor)
{
    return texto(coluna, largura, QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0')));
}

// Takes the loaded operator's data at this moment, so the default header agrees with it; an
// operator loaded later has to be passed through operadora.
ArquivoDux::ArquivoDux(int fase) : m_fase(fase)
{
    if (const TOperadora *carregada = Operadora()) {
        m_registro = carregada->Registro;
        m_cnpj = carregada->CNPJ;
    } else {
        m_registro = QStringLiteral("123456");
        m_cnpj = CnpjComDigitos(QStringLiteral("112223330001"));
    }
}

ArquivoDux &ArquivoDux::operadora(const QString &registro, const QString &cnpj)
{
    m_registro = registro;
    m_cnpj = cnpj;
    return *this;
}

// The line is used exactly as given, with no check of type or width, and semHeader wins over it.
ArquivoDux &ArquivoDux::header(const QString &linha)
{
    m_header = linha;
    return *this;
}

ArquivoDux &ArquivoDux::trailler(const QString &linha)
{
    m_trailler = linha;
    return *this;
}

ArquivoDux &ArquivoDux::semHeader()
{
    m_semHeader = true;
    return *this;
}

ArquivoDux &ArquivoDux::semTrailler()
{
    m_semTrailler = true;
    return *this;
}

// Overrides the count of one digit in the default trailler only; it changes nothing when trailler
// supplied the whole line.
ArquivoDux &ArquivoDux::quantidade(int digito, int valor)
{
    m_quantidades.insert(digito, valor);
    return *this;
}

// Every data line enters here, so even a malformed one is counted in the trailler by its fourth
// character.
ArquivoDux &ArquivoDux::linha(const QString &linha)
{
    m_dados.append(linha);
    return *this;
}

QString ArquivoDux::tipo(int digito) const
{
    return QStringLiteral("PA%1%2").arg(m_fase).arg(digito);
}

ArquivoDux &ArquivoDux::plano(const PlanoDux &p)
{
    LinhaDux l(tipo(2));
    l.texto(14, 20, p.codigo).texto(34, 60, p.nome);
    l.numero(94, 2, p.tipoContratacao).numero(96, 2, p.segmentacao).numero(98, 2, p.abrangencia);
    l.numero(100, 2, p.modalidade);
    l.texto(102, 6, p.inicioComercializacao).texto(108, 6, p.fimComercializacao);
    l.texto(114, 1, p.reembolso).texto(115, 1, p.coparticipacao).texto(116, 1, p.franquia);
    return linha(l);
}

// Spreads a text over lines of 100 characters, repeating the clause number and the fields set by
// campos on each: 250 characters give three lines, the last padded with blanks.
ArquivoDux &ArquivoDux::textoMultilinha(const QString &tipoRegistro, int clausula, int colunaNumero, int colunaTexto,
                                        const QString &texto, const std::function<void(LinhaDux &)> &campos)
{
    int proximo = 1;
    // Numbering continues while the record type stays the same, even if the clause changes: after
    // a clause of three lines, the next one of that type starts at 004.
    if (!m_dados.isEmpty() && m_dados.last().left(4) == tipoRegistro)
        proximo = m_dados.last().mid(colunaNumero - 1, 3).toInt() + 1;
    int inicio = 0;
    // The body runs at least once, so an empty text still yields one line, and exactly 100
    // characters yield one, not two.
    do {
        LinhaDux l(tipoRegistro);
        l.numero(14, 6, clausula);
        campos(l);
        l.numero(colunaNumero, 3, proximo++);
        l.texto(colunaTexto, TamanhoPedaco, texto.mid(inicio, TamanhoPedaco));
        linha(l);
        inicio += TamanhoPedaco;
    } while (inicio < texto.size());
    return *this;
}

ArquivoDux &ArquivoDux::clausulaReajuste(int clausula, int tipoClausula, int indice, const QString &texto)
{
    return textoMultilinha(tipo(3), clausula, 22, 25, texto, [&](LinhaDux &l) {
        l.numero(20, 1, tipoClausula).numero(21, 1, indice);
    });
}

ArquivoDux &ArquivoDux::clausula(const QString &tipoRegistro, int clausula, int tipoClausula, const QString &texto)
{
    return textoMultilinha(tipoRegistro, clausula, 21, 24, texto, [&](LinhaDux &l) { l.numero(20, 1, tipoClausula); });
}

// The percentage is in hundredths, with no decimal separator: 12.5 is passed as 1250 and written
// "01250".
ArquivoDux &ArquivoDux::faixaEtaria(int idadeInicial, int idadeFinal, int percentualVezes100)
{
    return linha(LinhaDux(tipo(7)).numero(20, 2, idadeInicial).numero(22, 2, idadeFinal).numero(24, 5, percentualVezes100));
}

ArquivoDux &ArquivoDux::planoReferencia(int idExterno, const QString &codigo, const QString &nome)
{
    return linha(LinhaDux(tipo(2)).numero(5, 9, idExterno).texto(14, 20, codigo).texto(34, 60, nome));
}

ArquivoDux &ArquivoDux::clausulaAssistencial(const QString &tipoRegistro, int clausula, const QString &texto)
{
    return textoMultilinha(tipoRegistro, clausula, 20, 23, texto, [](LinhaDux &) {});
}

ArquivoDux &ArquivoDux::exclusao(const ExclusaoDux &e)
{
    return linha(LinhaDux(tipo(5))
                     .numero(14, 6, e.sequencial)
                     .numero(20, 2, e.item)
                     .numero(22, 1, e.tipo)
                     .numero(23, 3, e.quantidade)
                     .texto(26, 80, e.outrosItens));
}

// The line number ends at column 22 and the text starts at 29, so columns 23 to 28 stay blank.
ArquivoDux &ArquivoDux::outrasExclusoes(int sequencial, const QString &texto)
{
    return textoMultilinha(tipo(6), sequencial, 20, 29, texto, [](LinhaDux &) {});
}

ArquivoDux &ArquivoDux::atendimentoExcluido(int sequencial, int tipoAtendimento)
{
    return linha(LinhaDux(tipo(7)).numero(14, 6, sequencial).numero(20, 2, tipoAtendimento));
}

ArquivoDux &ArquivoDux::especialidadeExcluida(int sequencial, int especialidade)
{
    return linha(LinhaDux(tipo(8)).numero(14, 6, sequencial).numero(20, 5, especialidade));
}

ArquivoDux &ArquivoDux::diagnosticoExcluido(int sequencial, const QString &diagnostico)
{
    return linha(LinhaDux(tipo(9)).numero(14, 6, sequencial).texto(20, 3, diagnostico));
}

ArquivoDux &ArquivoDux::estabelecimento(const EstabelecimentoDux &e)
{
    LinhaDux l(tipo(2));
    l.numero(5, 9, e.idExterno).texto(14, 14, e.cnpj).texto(28, 60, e.razaoSocial).numero(88, 7, e.municipio);
    l.texto(95, 1, e.novo).texto(96, 7, e.cnes).numero(103, 4, e.tipo).texto(107, 8, e.inicioServico);
    l.texto(115, 1, e.formaContratacao).texto(116, 8, e.inicioContrato);
    return linha(l);
}

ArquivoDux &ArquivoDux::vinculo(const QString &codigoPlano, const QString &cnpj)
{
    return linha(LinhaDux(tipo(3)).texto(5, 20, codigoPlano).texto(25, 14, cnpj));
}

QString ArquivoDux::headerPadrao() const
{
    return LinhaDux(tipo(1)).texto(5, 6, m_registro).texto(11, 14, m_cnpj).linha();
}

// Phase 2 closes with digit 0, since its digit 9 is taken by diagnosticoExcluido; the other phases
// close with 9.
QString ArquivoDux::traillerPadrao() const
{
    LinhaDux l(tipo(m_fase == 2 ? 0 : 9));
    const int ultimoDigito = m_fase == 3 ? 3 : m_fase == 2 ? 8 : 7;
    for (int digito = 2; digito <= ultimoDigito; ++digito) {
        int contadas = 0;
        for (const QString &dado : m_dados)
            contadas += dado.mid(3, 1) == QString::number(digito) ? 1 : 0;
        // Nine columns per digit, starting at column 5: digit 2 fills 5 to 13, digit 3 fills 14 to
        // 22. An override of zero is honoured too.
        l.numero(5 + (digito - 2) * 9, 9, m_quantidades.value(digito, contadas));
    }
    return l.linha();
}

// value_or evaluates its argument even when a replacement is set, so an operator code too wide for
// the default header throws here unless semHeader was called.
QStringList ArquivoDux::linhas() const
{
    QStringList todas;
    if (!m_semHeader)
        todas.append(m_header.value_or(headerPadrao()));
    todas.append(m_dados);
    if (!m_semTrailler)
        todas.append(m_trailler.value_or(traillerPadrao()));
    return todas;
}

QByteArray ArquivoDux::conteudo() const
{
    return Windows1252::encodeLines(linhas());
}

QString ArquivoDux::gravar(const TempDir &pasta, const QString &nome) const
{
    return pasta.write(nome, conteudo());
}

// Expects the first 12 digits. The second check digit is calculated over 13, the first one
// included, so the order of the two steps matters.
QString CnpjComDigitos(const QString &base)
{
    const QString com13 = base + DigitoVerificador(base);
    return com13 + DigitoVerificador(com13);
}
