#pragma once

#include <QString>
#include <functional>

// The standard CRC-32 (as in ZIP and PNG) of a whole file, read in 16 KB
// blocks, with progress events in percent.
class TCrc32
{
public:
    QString Crc32FileName;
    // When set, a missing file is reported to the user.
    bool WindowOnError = false;
    // 0 to 100; 0 sends no progress events.
    int ProgressStep = 0;
    std::function<void(int percentual)> OnProgress;

    // 0 for a missing file.
    quint32 Calcular();
    // Eight upper-case hexadecimal digits, most significant byte first.
    QString CalcularTexto();

    static constexpr qint64 TamanhoBloco = 16 * 1024;
};
