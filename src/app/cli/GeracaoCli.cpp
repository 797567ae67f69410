/*
 * Does the work common to the generation commands, from reading options to printing the errors the
 * checks find. LerOpcoes has to run before Abrir, which hands the folder it read to the data
 * module. Criticar needs an Abrir that succeeded, since it works through m_dm. Progress is drawn
 * on standard error and error lines go to standard output, so the two can be redirected apart.
 */
#include "GeracaoCli.h"

#include "ConsolePresenter.h"
#include "EscolhaFases.h"
#include "SessaoCli.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmExportacao.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"

#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// One line on standard error rewritten in place, only on a terminal, at
// most every tenth of a second.
class ProgressoTerminal
{
public:
    ProgressoTerminal() : m_ativo(isatty(fileno(stderr)) != 0) { m_relogio.start(); }
    ~ProgressoTerminal() { Limpar(); }

    // texto() gives the line, asked for only when it is printed.
    template <class Texto>
    void Mostrar(const Texto &texto)
    {
        // The first call prints at once because m_mostrado is still false. Later calls are dropped
        // until 100 ms have passed: with calls at 0, 40 and 120 ms, those at 0 and 120 are
        // printed.
        if (!m_ativo || (m_mostrado && m_relogio.elapsed() < 100))
            return;
        std::fprintf(stderr, "\r%s\x1b[K", qUtf8Printable(texto()));
        std::fflush(stderr);
        m_mostrado = true;
        m_relogio.restart();
    }

    void Limpar()
    {
        // Writes nothing unless a line is on screen, so the destructor can follow an explicit
        // Limpar without effect.
        if (!m_ativo || !m_mostrado)
            return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        m_mostrado = false;
    }

private:
    bool m_ativo;
    bool m_mostrado = false;
    QElapsedTimer m_relogio;
};

} // namespace

GeracaoCli::GeracaoCli(ContextoCli &contexto_) : contexto(contexto_) {}

GeracaoCli::~GeracaoCli()
{
    // The data module was built on the session's connection, so it goes first, while that
    // connection still exists.
    m_dm.reset();
    m_sessao.reset();
}

bool GeracaoCli::LerOpcoes(bool pastaPermitida)
{
    QStringList argumentos = contexto.argumentos;
    bool faseLida = false;
    bool pastaLida = false;
    while (!argumentos.isEmpty()) {
        const QString opcao = argumentos.takeFirst();
        // Each option takes a value. In "--fase 2 --pasta" the last name finds the list empty,
        // which is wrong usage.
        if (argumentos.isEmpty())
            return false;
        const QString valor = argumentos.takeFirst();
        // A repeated option fails this test and ends in the final branch, so "--fase 1 --fase 2"
        // is refused instead of the last one winning.
        if (opcao == QLatin1String("--fase") && !faseLida) {
            bool numero = false;
            m_fase = valor.toInt(&numero);
            if (!numero || m_fase < 1 || m_fase > 3)
                return false;
            faseLida = true;
        } else if (opcao == QLatin1String("--pasta") && pastaPermitida && !pastaLida && !valor.isEmpty()) {
            m_pasta = valor;
            pastaLida = true;
        } else {
            return false;
        }
    }
    return true;
}

bool GeracaoCli::Abrir()
{
    m_sessao = std::make_unique<SessaoCli>(contexto);
    if (!m_sessao->Abrir())
        return false;
    try {
        m_dm = std::make_unique<TdmExportacao>(m_sessao->conexao,
                                               RegrasGeracao{*dmLookup, *dmPlanoAntigo, *dmEstabSaude, *dmControle});
    } catch (const std::exception &erro) {
        contexto.console.errorBox(errorMessage(erro));
        return false;
    }
    m_dm->DefinirPasta(m_pasta);
    return true;
}

EscolhaFases GeracaoCli::Fases() const
{
    // Phases add up: 3 ticks phase 2 and then phase 3, while 1 ticks nothing beyond what the flags
    // passed here give.
    EscolhaFases fases(dmControle->ArquivoGerado(2), dmControle->ArquivoGerado(3));
    if (m_fase >= 2)
        fases.MarcarFase2(true);
    if (m_fase >= 3)
        fases.MarcarFase3(true);
    return fases;
}

bool GeracaoCli::Criticar(const EscolhaFases &fases)
{
    ListaErros erros;
    bool aprovado = false;
    {
        ProgressoTerminal progresso;
        m_dm->ProgressoCritica = [&progresso](bool visivel, const QString &etapa, const QString &atividade, int posicao,
                                              int total) {
            if (visivel)
                progresso.Mostrar([&] { return TdmExportacao::TextoProgressoCritica(etapa, atividade, posicao, total); });
            else
                progresso.Limpar();
        };
        aprovado = m_dm->Criticar(fases, erros);
        m_dm->ProgressoCritica = nullptr;
    }
    int numero = 0;
    for (const QString &linha : erros)
        std::fprintf(stdout, "%d\t%s\n", ++numero, qUtf8Printable(linha.trimmed().left(400)));
    std::fflush(stdout);
    // An error that stopped the checks comes after what they found before it.
    if (!aprovado && !m_dm->FalhaInesperada().isEmpty())
        contexto.console.errorBox(m_dm->FalhaInesperada());
    return aprovado;
}
