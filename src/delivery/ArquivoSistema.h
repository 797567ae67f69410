#pragma once

#include "FalhaSistema.h"

#include <QByteArray>
#include <QString>

// A file used through the system's own calls, so that every failure carries
// the cause the system gave (see FalhaSistema); the file is closed when the
// object goes away.
class ArquivoSistema
{
public:
    enum class Modo {
        Leitura,
        Criacao,          // created, or emptied when it exists
        CriacaoExclusiva, // created; fails when the name is taken
        Acrescimo,        // written at its end, created when missing
    };

    ArquivoSistema() = default;
    ~ArquivoSistema();
    ArquivoSistema(const ArquivoSistema &) = delete;
    ArquivoSistema &operator=(const ArquivoSistema &) = delete;

    // nome: how messages name the file; its path when empty. Only while closed.
    bool Abrir(const QString &caminho, Modo modo, QString *erro, const QString &nome = QString());
    // The number of bytes read, 0 at the end, -1 on failure.
    qint64 Ler(char *destino, qint64 maximo, QString *erro);
    bool Gravar(const char *dados, qint64 tamanho, QString *erro);
    bool Gravar(const QByteArray &dados, QString *erro) { return Gravar(dados.constData(), dados.size(), erro); }
    // Waits until what was written is on the disk.
    bool Sincronizar(QString *erro);
    bool Fechar(QString *erro);

    bool Aberto() const { return m_descritor >= 0; }
    // The system error number of the last failure.
    int UltimoErro() const { return m_ultimoErro; }

private:
    bool Falhar(FalhaSistema::Operacao operacao, QString *erro);

    int m_descritor = -1;
    int m_ultimoErro = 0;
    QString m_nome;
};
