#pragma once

#include "ExibicaoImportacao.h"

#include <QElapsedTimer>
#include <QString>

// How duno-cli shows an import: its progress on standard error as one line
// rewritten in place, only when standard error is a terminal; the lines of
// its error list on standard output as "N<TAB>text", numbered from 1.
class ExibicaoTerminal : public ExibicaoImportacao
{
public:
    ExibicaoTerminal();

    void IniciarLeitura() override;
    void LinhasLidas(int linhasLidas) override;
    void EncerrarLeitura() override;
    void IniciarCarga(const QString &mensagem, int total) override;
    void ProgressoCarga(int posicao, const QString &porcentagem) override;
    void EncerrarCarga() override;
    void PrepararProgresso(bool visivel, int primeiro, int ultimo) override;
    void MostrarProgresso(int total, const QString &prefixo) override;
    void ImportacaoEncerrada() override;
    void ExibirErros(const QString &titulo, const ListaErros &linhas) override;

private:
    // Rewrites the line, at most every few tenths of a second unless told
    // to now.
    void Escrever(const QString &texto, bool agora = false);
    void Apagar();

    bool m_terminal;
    bool m_linhaEscrita = false;
    QElapsedTimer m_ultimaEscrita;
    QString m_mensagem;
    BarraImportacao m_barra;
};
