#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A submission file read back by the tests: entity headers, records
// (fragments joined again), counts and the total line, with whatever does
// not fit the envelope listed in erros.

struct EntidadeLida
{
    QString acao;
    QStringList colunas;
    QList<QStringList> registros;
    int contagem = -1;
};

struct ArquivoLido
{
    QString header;
    QStringList ordem;
    QMap<QString, EntidadeLida> entidades;
    int registros = 0;
    int total = -1;
    QStringList erros;
};

ArquivoLido lerArquivo(const QByteArray &bytes);
