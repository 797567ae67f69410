#include "ExibicaoTerminal.h"

#include <cstdio>
#include <unistd.h>

namespace {
// A terminal line is redrawn about five times a second, whatever the pace
// of the import.
constexpr qint64 IntervaloEscritaMs = 200;
// A line of the error list as the error list window keeps it.
constexpr int TamanhoLinhaErro = 400;
}

ExibicaoTerminal::ExibicaoTerminal() : m_terminal(::isatty(STDERR_FILENO) == 1) {}

void ExibicaoTerminal::Escrever(const QString &texto, bool agora)
{
    if (!m_terminal)
        return;
    if (!agora && m_ultimaEscrita.isValid() && m_ultimaEscrita.elapsed() < IntervaloEscritaMs)
        return;
    m_ultimaEscrita.start();
    // Back to the start of the line, the text, then the rest of the line cleared.
    std::fprintf(stderr, "\r%s\033[K", qUtf8Printable(texto.trimmed()));
    std::fflush(stderr);
    m_linhaEscrita = true;
}

void ExibicaoTerminal::Apagar()
{
    if (!m_linhaEscrita)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_linhaEscrita = false;
}

void ExibicaoTerminal::IniciarLeitura()
{
    m_mensagem = QStringLiteral("Lendo arquivo .DUX");
    Escrever(m_mensagem, true);
}

void ExibicaoTerminal::LinhasLidas(int linhasLidas)
{
    Escrever(m_mensagem + QStringLiteral("  Linhas lidas => ") + QString::number(linhasLidas));
}

void ExibicaoTerminal::EncerrarLeitura()
{
    Apagar();
}

void ExibicaoTerminal::IniciarCarga(const QString &mensagem, int)
{
    m_mensagem = mensagem;
    Escrever(m_mensagem, true);
}

void ExibicaoTerminal::ProgressoCarga(int, const QString &porcentagem)
{
    Escrever(m_mensagem + QLatin1Char(' ') + porcentagem);
}

void ExibicaoTerminal::EncerrarCarga()
{
    Apagar();
}

void ExibicaoTerminal::PrepararProgresso(bool visivel, int primeiro, int ultimo)
{
    Apagar();
    if (visivel)
        m_barra.Preparar(primeiro, ultimo);
}

void ExibicaoTerminal::MostrarProgresso(int total, const QString &prefixo)
{
    Escrever(m_barra.Avancar(total, prefixo));
}

void ExibicaoTerminal::ImportacaoEncerrada()
{
    Apagar();
}

void ExibicaoTerminal::ExibirErros(const QString &titulo, const ListaErros &linhas)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(titulo));
    std::fflush(stderr);
    int numero = 0;
    for (const QString &linha : linhas)
        std::fprintf(stdout, "%d\t%s\n", ++numero, qUtf8Printable(linha.trimmed().left(TamanhoLinhaErro)));
    std::fflush(stdout);
}
