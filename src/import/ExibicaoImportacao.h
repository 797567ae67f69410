#pragma once

#include "RotinasDUNO.h"

#include <QString>

// What an import attempt shows while it runs and when it ends: the import
// window's labels, bar and error list, or duno-cli's terminal line and its
// numbered lines. The attempt calls these hooks and never touches a widget;
// a hook left as it is shows nothing.
class ExibicaoImportacao
{
public:
    virtual ~ExibicaoImportacao() = default;

    // The reading: "Lendo arquivo .DUX" with the number of lines read so far,
    // told after every line (blank ones included), then ended.
    virtual void IniciarLeitura() {}
    virtual void LinhasLidas(int linhasLidas) { (void)linhasLidas; }
    virtual void EncerrarLeitura() {}

    // The loading of the staging tables: its message and the number of lines
    // to go through, then the line reached and its percentage ("###%").
    virtual void IniciarCarga(const QString &mensagem, int total) { (void)mensagem, (void)total; }
    virtual void ProgressoCarga(int posicao, const QString &porcentagem) { (void)posicao, (void)porcentagem; }
    virtual void EncerrarCarga() {}

    // The bar of the checks and of the writing: shown from its first to its
    // last position or hidden, then advanced once per record with the text
    // of BarraImportacao::Avancar.
    virtual void PrepararProgresso(bool visivel, int primeiro, int ultimo) { (void)visivel, (void)primeiro, (void)ultimo; }
    virtual void MostrarProgresso(int total, const QString &prefixo) { (void)total, (void)prefixo; }

    // The picture shown while collected network links are written.
    virtual void MostrarGravando(bool visivel) { (void)visivel; }

    // Called as soon as the phase's attempt is over, before its outcome is
    // told: the window clears its file-name field.
    virtual void ImportacaoEncerrada() {}

    // The error list of the attempt, once the outcome was told: its title and
    // its lines in order (numbered from 1 by whoever shows them). Only called
    // when there is a line.
    virtual void ExibirErros(const QString &titulo, const ListaErros &linhas) = 0;
};

// The position of the import's bar and the text shown for it, kept alike by
// the window and the command line: "Importando 12 de 340     ".
class BarraImportacao
{
public:
    void Preparar(int primeiro, int ultimo)
    {
        m_minimo = primeiro;
        m_maximo = ultimo;
        m_posicao = primeiro;
    }
    // The text for the current position, then one step on.
    QString Avancar(int total, const QString &prefixo)
    {
        const QString texto = prefixo + QString::number(m_posicao) + QStringLiteral(" de ") + QString::number(total)
                              + QStringLiteral("     ");
        ++m_posicao;
        return texto;
    }
    int Minimo() const { return m_minimo; }
    int Maximo() const { return m_maximo; }
    int Posicao() const { return m_posicao; }

private:
    int m_minimo = 0;
    int m_maximo = 0;
    int m_posicao = 0;
};
