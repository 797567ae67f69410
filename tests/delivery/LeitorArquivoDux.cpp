#include "LeitorArquivoDux.h"

#include "text/Windows1252.h"

// Reads a submission file back: entity headers, records (fragments joined
// again), counts and the total line.
ArquivoLido lerArquivo(const QByteArray &bytes)
{
    ArquivoLido lido;
    if (bytes.endsWith("\r\n"))
        lido.erros << QStringLiteral("line end after the total");
    QStringList linhas = Windows1252::decode(bytes).split(QStringLiteral("\r\n"));
    if (linhas.size() < 2 || !linhas.first().startsWith(QLatin1String("PA1"))) {
        lido.erros << QStringLiteral("no file header");
        return lido;
    }
    lido.header = linhas.takeFirst().mid(3);
    const QString ultima = linhas.takeLast();
    if (!ultima.startsWith(QLatin1String("PA9|TOTAL|")))
        lido.erros << QStringLiteral("no total line");
    lido.total = ultima.mid(10).toInt();

    QString atual;
    const auto registrar = [&](const QString &dados) {
        EntidadeLida &e = lido.entidades[atual];
        const QStringList valores = dados.split(QLatin1Char('|'));
        if (valores.size() != e.colunas.size())
            lido.erros << QStringLiteral("%1: %2 values for %3 columns").arg(atual).arg(valores.size()).arg(e.colunas.size());
        e.registros << valores;
        ++lido.registros;
    };
    for (int i = 0; i < linhas.size(); ++i) {
        const QString &linha = linhas[i];
        if (linha.startsWith(QLatin1String("PA2@"))) {
            const qsizetype abre = linha.indexOf(QLatin1String(" ("));
            const qsizetype fecha = linha.indexOf(QLatin1String(") "), abre);
            atual = linha.mid(4, abre - 4);
            lido.ordem << atual;
            lido.entidades[atual].acao = linha.mid(abre + 2, fecha - abre - 2);
            lido.entidades[atual].colunas = linha.mid(fecha + 2).split(QLatin1Char('|'));
        } else if (linha.startsWith(QLatin1String("PA2#"))) {
            const QStringList partes = linha.mid(4).split(QLatin1Char('|'));
            if (partes.value(0) != atual)
                lido.erros << QStringLiteral("count of %1 inside %2").arg(partes.value(0), atual);
            lido.entidades[atual].contagem = partes.value(1).toInt();
        } else if (linha.startsWith(QLatin1String("PA3<#frac(01"))) {
            const int total = linha.mid(12, linha.indexOf(QLatin1String(")#>")) - 12).toInt();
            QString dados = linha.mid(linha.indexOf(QLatin1String(")#>")) + 3);
            for (int n = 2; n <= total; ++n) {
                const QString marca = QStringLiteral("<#frac(%1%2)#>").arg(n, 2, 10, QLatin1Char('0')).arg(total, 2, 10, QLatin1Char('0'));
                if (!linhas.value(i + 1).startsWith(marca))
                    lido.erros << QStringLiteral("missing fragment %1 of %2").arg(n).arg(total);
                dados += linhas.value(++i).mid(marca.size());
            }
            registrar(dados);
        } else if (linha.startsWith(QLatin1String("PA3"))) {
            if (linha.size() > 1950)
                lido.erros << QStringLiteral("line of %1 characters").arg(linha.size());
            registrar(linha.mid(3));
        } else {
            lido.erros << QStringLiteral("unexpected line: ") + linha.left(40);
        }
    }
    return lido;
}

