/*
 * Runs zlib's CRC-32 over a file block by block, reporting progress on the way, and can give the
 * sum as text.
 */
#include "Crc_32.h"

#include "interaction/MyMessageDlg.h"

#include <QFile>
#include <QFileInfo>
#include <zlib.h>

quint32 TCrc32::Calcular()
{
    QFile arquivo(Crc32FileName);
    if (!QFileInfo(Crc32FileName).isFile() || !arquivo.open(QIODevice::ReadOnly)) {
        if (WindowOnError)
            MyMessageDlg(QStringLiteral("File ") + Crc32FileName + QStringLiteral(" does not exist."), MsgDlgType::Error,
                         MsgDlgBtn::Abort);
        return 0;
    }

    const bool informar = ProgressStep > 0 && OnProgress;
    const qint64 tamanho = arquivo.size();
    int ultimo = 0;
    if (informar)
        OnProgress(0);

    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 lidos = 0;
    while (!arquivo.atEnd()) {
        const QByteArray bloco = arquivo.read(TamanhoBloco);
        if (bloco.isEmpty())
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bloco.constData()), static_cast<uInt>(bloco.size()));
        lidos += bloco.size();
        if (informar) {
            // 100 is held back for the single call after the loop. With a step of 10, a 64 KB file
            // reports 0, 25, 50, 75 and 100.
            const int percentual = static_cast<int>(lidos * 100 / tamanho);
            if (percentual - ultimo >= ProgressStep && percentual < 100) {
                ultimo = percentual;
                OnProgress(percentual);
            }
        }
    }
    if (informar)
        OnProgress(100);
    return static_cast<quint32>(crc);
}

// Short values are padded with zeros, so 0xABC gives "00000ABC"; a file that cannot be opened
// gives "00000000".
QString TCrc32::CalcularTexto()
{
    return QStringLiteral("%1").arg(Calcular(), 8, 16, QLatin1Char('0')).toUpper();
}
