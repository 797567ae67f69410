#pragma once

#include "ArquivoSistema.h"

#include <QString>

// A new file written under a temporary name in the folder of its final name
// ("NOME.parcial-XXXXXX") and renamed over it only once all of it is written
// and on the disk, so the final name always holds the old file or the whole
// new one. Whatever is not put in place is removed when the object goes
// away. The temporary file is locked for as long as it is being made, so
// that the next writing of the same name removes the temporary files of a
// run that was killed, and only those.
class GravacaoSegura
{
public:
    // destino: the final name; when it is a symbolic link, the file it points
    // to is the one replaced and the link stays.
    explicit GravacaoSegura(const QString &destino);
    ~GravacaoSegura();
    GravacaoSegura(const GravacaoSegura &) = delete;
    GravacaoSegura &operator=(const GravacaoSegura &) = delete;

    // Creates the temporary file with the permissions of the file it is to
    // replace. Messages name the file as it was given.
    bool Criar(QString *erro);
    bool Gravar(const char *dados, qint64 tamanho, QString *erro) { return m_arquivo.Gravar(dados, tamanho, erro); }
    // Writes what is pending to the disk and closes the temporary file, which
    // can then be read whole at Temporario().
    bool Terminar(QString *erro);
    // Terminates when still open, then puts the new file in place.
    bool Confirmar(QString *erro);
    // The same, but only when the final name is free: a file that appeared
    // under it meanwhile is never replaced, and erro says so.
    bool ConfirmarSemSubstituir(QString *erro);

    QString Temporario() const { return m_temporario; }

    // Removes, in the folder, the temporary files that runs which were
    // killed left for final names matching the wildcard pattern (say
    // "PA?_*.DUX"): only those nobody holds locked. Creating a temporary
    // file does it for its own final name.
    static void RemoverSobras(const QString &pasta, const QString &padrao);

private:
    bool ManterPermissoes(QString *erro);
    void Travar();

    QString m_nome;
    QString m_destino;
    QString m_temporario;
    ArquivoSistema m_arquivo;
    int m_trava = -1;
    bool m_confirmado = false;
};
