/*
 * Writes three fixed-width text files of records for one operator, sized by the caller. Each
 * GerarFase function opens an Arquivo, writes a header, the body records built with Linha and a
 * trailer of counts, and returns the number of lines. The files agree through computed keys:
 * CodigoPlano and CnpjEstabelecimento give the same text for the same number, so a record can be
 * named again without a lookup. A file that cannot be written ends the process.
 */
#include "GeradorDux.h"

#include "ValidaCPFeCGC.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

constexpr int Largura = 150;

// One line of the file, filled field by field at its columns (1-based).
class Linha
{
public:
    explicit Linha(const char *tipo) : m_texto(Largura, ' ') { texto(1, 4, QString::fromLatin1(tipo)); }

    // Overwrites bytes in place, so the line stays 150 long provided the field ends by column 150.
    // Latin-1 gives one byte per character, which keeps columns aligned. Longer text is cut at
    // largura; shorter text leaves the blanks already there.
    Linha &texto(int coluna, int largura, const QString &valor)
    {
        const QByteArray bytes = valor.toLatin1().left(largura);
        m_texto.replace(coluna - 1, bytes.size(), bytes);
        return *this;
    }
    // Pads with zeros on the left: 7 in a width of 3 gives 007. The value must fit, since texto
    // would cut 1234 to 123.
    Linha &numero(int coluna, int largura, long valor)
    {
        return texto(coluna, largura, QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0')));
    }
    const QByteArray &bytes() const { return m_texto; }

private:
    QByteArray m_texto;
};

// Collects lines in memory and counts them. fechar must be the last call: it writes what is still
// buffered, and no destructor does so.
class Arquivo
{
public:
    explicit Arquivo(const QString &caminho) : m_arquivo(caminho)
    {
        if (!m_arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(caminho));
            std::exit(1);
        }
    }
    void escrever(const Linha &linha)
    {
        m_buffer += linha.bytes();
        m_buffer += "\r\n";
        ++m_linhas;
        // A line takes 152 bytes with its CRLF, so the buffer first passes 1,048,576 bytes at the
        // 6,899th line.
        if (m_buffer.size() > (1 << 20))
            descarregar();
    }
    long fechar()
    {
        descarregar();
        m_arquivo.close();
        return m_linhas;
    }

private:
    void descarregar()
    {
        if (m_arquivo.write(m_buffer) != m_buffer.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(m_arquivo.fileName()));
            std::exit(1);
        }
        m_buffer.clear();
    }

    QFile m_arquivo;
    QByteArray m_buffer;
    long m_linhas = 0;
};

Linha Header(const char *tipo, const OperadoraDux &operadora)
{
    // texto returns a reference to the temporary Linha; the move takes its bytes before the
    // temporary ends, where a plain return would copy them.
    return std::move(Linha(tipo).texto(5, 6, operadora.registro).texto(11, 14, operadora.cnpj));
}

// The text has 175 characters, so the second slice of 100 yields 75 and the rest of that field
// stays blank.
const QString Texto = QStringLiteral(
    "O valor das contraprestacoes pecuniarias sera reajustado anualmente, na data de aniversario do contrato, pela "
    "variacao do indice contratado, apurada nos doze meses anteriores.");

} // namespace

QString CodigoPlano(int n)
{
    return QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
}

QString CnpjEstabelecimento(int n)
{
    // The base is 8 digits for n and a fixed 0001, so n must not exceed 99,999,999. The second
    // check digit is computed over 13 digits that include the first, so the order of the two calls
    // matters.
    const QString base = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')) + QStringLiteral("0001");
    const QString com13 = base + DigitoVerificador(base);
    return com13 + DigitoVerificador(com13);
}

int EstabelecimentoDoVinculo(int plano, int k, int estabelecimentos)
{
    // With 500 establishments the step is 50, so plan 1 gets 8, 58 and so on to 458 for k from 1
    // to 10. These ten are distinct whenever there are at least 10 establishments; here k = 11
    // gives 8 again.
    const int passo = estabelecimentos / 10;
    return (plano * 7 + (k - 1) * passo) % estabelecimentos + 1;
}

long GerarFase1(const QString &caminho, const OperadoraDux &operadora, int planos)
{
    Arquivo arquivo(caminho);
    arquivo.escrever(Header("PA11", operadora));
    for (int p = 1; p <= planos; ++p) {
        // Remainders of p vary the four numbers between plans: plan 4 gets 02, 02, 02, 01 and plan
        // 5 gets 03, 03, 03, 02.
        arquivo.escrever(Linha("PA12")
                             .texto(14, 20, CodigoPlano(p))
                             .texto(34, 60, QStringLiteral("Plano de saude %1").arg(p))
                             .numero(94, 2, 1 + p % 3)
                             .numero(96, 2, 2 + p % 2)
                             .numero(98, 2, 1 + p % 3)
                             .numero(100, 2, 1 + p % 2)
                             .texto(102, 6, QStringLiteral("199001"))
                             .texto(108, 6, QStringLiteral("199812"))
                             .texto(114, 3, QStringLiteral("NNN")));
        for (int l = 0; l < 2; ++l)
            arquivo.escrever(Linha("PA13").numero(14, 6, 1).numero(20, 1, 1).numero(21, 1, 2).numero(22, 3, l + 1)
                                 .texto(25, 100, Texto.mid(l * 100, 100)));
        for (int l = 0; l < 3; ++l)
            arquivo.escrever(Linha("PA14").numero(14, 6, l < 2 ? 1 : 2).numero(20, 1, l < 2 ? 1 : 2)
                                 .numero(21, 3, l + 1).texto(24, 100, Texto.mid((l % 2) * 100, 100)));
        arquivo.escrever(Linha("PA15").numero(14, 6, 1).numero(20, 1, 1).numero(21, 3, 1).texto(24, 100, Texto.left(100)));
        arquivo.escrever(Linha("PA16").numero(14, 6, 1).numero(20, 1, 1).numero(21, 3, 1).texto(24, 100, Texto.left(100)));
        arquivo.escrever(Linha("PA17").numero(20, 2, 0).numero(22, 2, 58).numero(24, 5, 0));
        arquivo.escrever(Linha("PA17").numero(20, 2, 59).numero(22, 2, 99).numero(24, 5, 3000));
    }
    Linha trailler("PA19");
    // Must follow the records written in the loop above, 10 per plan in total. For 1,000 plans the
    // second count, at column 14, is 000002000.
    const long porPlano[] = {1, 2, 3, 1, 1, 2}; // digits 2 to 7
    for (int d = 0; d < 6; ++d)
        trailler.numero(5 + d * 9, 9, porPlano[d] * planos);
    arquivo.escrever(trailler);
    return arquivo.fechar();
}

long GerarFase2(const QString &caminho, const OperadoraDux &operadora, int planos)
{
    Arquivo arquivo(caminho);
    arquivo.escrever(Header("PA21", operadora));
    for (int p = 1; p <= planos; ++p) {
        // p is written with 9 digits here but with 6 in PA25 to PA29, so planos must stay within
        // 999,999.
        arquivo.escrever(Linha("PA22")
                             .numero(5, 9, p)
                             .texto(14, 20, CodigoPlano(p))
                             .texto(34, 60, QStringLiteral("Plano de saude %1").arg(p)));
        for (int l = 0; l < 2; ++l)
            arquivo.escrever(Linha("PA23").numero(14, 6, 1).numero(20, 3, l + 1).texto(23, 100, Texto.mid(l * 100, 100)));
        arquivo.escrever(Linha("PA24").numero(14, 6, 1).numero(20, 3, 1).texto(23, 100, Texto.left(100)));
        // Item 28, other items, is the one whose description is stored.
        arquivo.escrever(Linha("PA25")
                             .numero(14, 6, p)
                             .numero(20, 2, 28)
                             .numero(22, 1, 2)
                             .numero(23, 3, 3)
                             .texto(26, 80, QStringLiteral("Outros itens")));
        arquivo.escrever(Linha("PA26").numero(14, 6, p).numero(20, 3, 1).texto(29, 100, Texto.left(100)));
        arquivo.escrever(Linha("PA27").numero(14, 6, p).numero(20, 2, 2));
        arquivo.escrever(Linha("PA28").numero(14, 6, p).numero(20, 5, 6101));
        arquivo.escrever(Linha("PA29").numero(14, 6, p).texto(20, 3, QStringLiteral("A00")));
    }
    Linha trailler("PA20");
    const long porPlano[] = {1, 2, 1, 1, 1, 1, 1}; // digits 2 to 8
    for (int d = 0; d < 7; ++d)
        trailler.numero(5 + d * 9, 9, porPlano[d] * planos);
    arquivo.escrever(trailler);
    return arquivo.fechar();
}

long GerarFase3(const QString &caminho, const OperadoraDux &operadora, int estabelecimentos, int planos,
                int vinculosPorPlano)
{
    Arquivo arquivo(caminho);
    arquivo.escrever(Header("PA31", operadora));
    for (int e = 1; e <= estabelecimentos; ++e)
        arquivo.escrever(Linha("PA32")
                             .numero(5, 9, e)
                             .texto(14, 14, CnpjEstabelecimento(e))
                             .texto(28, 60, QStringLiteral("Hospital %1").arg(e))
                             .numero(88, 7, 3550308)
                             .texto(95, 1, QStringLiteral("S"))
                             .numero(103, 4, 1000));
    // Links repeat the computed CNPJ of a number from 1 to estabelecimentos, so each names an
    // establishment already written above.
    for (int p = 1; p <= planos; ++p)
        for (int k = 1; k <= vinculosPorPlano; ++k)
            arquivo.escrever(Linha("PA33").texto(5, 20, CodigoPlano(p))
                                 .texto(25, 14, CnpjEstabelecimento(EstabelecimentoDoVinculo(p, k, estabelecimentos))));
    // The cast comes before the product, so the multiplication is done in long and not in int.
    arquivo.escrever(Linha("PA39").numero(5, 9, estabelecimentos).numero(14, 9, long(planos) * vinculosPorPlano));
    return arquivo.fechar();
}

}
