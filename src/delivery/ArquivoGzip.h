#pragma once

#include <QString>
#include <functional>
#include <optional>

class GravacaoSegura;

// gzip files (RFC 1952) of one file, written and read with zlib.
namespace ArquivoGzip {

struct Cabecalho
{
    bool temNome = false;
    QString nome;
};

// The header of a gzip file; nothing when the file is not gzip: another
// signature or method, a reserved flag, shorter than its header, or a field
// that runs past the end. Throws DeliveryError when the file cannot be read.
std::optional<Cabecalho> LerCabecalho(const QString &arquivo);

// Compresses origem into destino at level 6 with the default strategy; the
// header names the file `nome` (without folder) and nothing else. The new
// file takes destino's place only once it is whole and on the disk; on
// failure destino is as it was and erro says why.
bool Compactar(const QString &origem, const QString &nome, const QString &destino, QString *erro);

// Expands the first member of a gzip file into saida, checking its CRC and
// length. progresso receives each whole percent of the input read. An
// expansion that would pass `limite` bytes stops there and fails.
bool Expandir(const QString &origem, GravacaoSegura &saida, const std::function<void(int)> &progresso, qint64 limite,
              QString *erro);

}
