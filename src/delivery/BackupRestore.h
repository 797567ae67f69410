#pragma once

#include <QString>
#include <functional>

class Connection;
class GravacaoSegura;
class QDateTime;

// Backup and restore of the whole database file, shared by the window and
// the command line: messages go through the program's message door, the
// connection is closed while the file is copied and reopened afterwards. On a
// server the backup is the same file, a snapshot of the server's rows, and a
// restore puts the file's rows in the server's place.
class TBackupRestore
{
public:
    // arquivoBanco: full path of the live database file (none on a server).
    TBackupRestore(Connection &conexao, const QString &arquivoBanco);

    // Shown while a restore expands the backup, with whole percents.
    std::function<void(bool visivel)> ExibirProgresso;
    std::function<void(int percentual)> Progresso;

    // True when the copy was made or put back.
    bool Backup(const QString &arquivoBackup);
    bool Restore(const QString &arquivoBackup);

    // "DUNO200603051407.bkp" in the given folder for 14:07 on 5 March 2006.
    static QString NomePadrao(const QString &pasta, const QString &prefixo, const QDateTime &momento);

private:
    bool Servidor() const;
    // The database's file name inside a backup: the file's, "duno.mdb" for a server.
    QString NomeNaCopia() const;
    QString DescricaoBanco() const;
    bool Compactar(const QString &arquivoBackup);
    // The backup expanded into `restaurado` (its temporary file, in `pasta`)
    // and proved to be a whole database of the program; an error box otherwise.
    bool Expandir(const QString &arquivoBackup, GravacaoSegura &restaurado, const QString &pasta);
    bool Verificar(const QString &expandido, const QString &arquivoBackup);
    bool Substituir(const QString &arquivoBackup);
    bool SubstituirNoServidor(const QString &arquivoBackup);
    void Reabrir(bool estavaAberta);
    void MostrarProgresso(bool visivel);

    Connection &m_conexao;
    QString m_arquivoBanco;
};
