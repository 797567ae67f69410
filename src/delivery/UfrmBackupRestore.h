#pragma once

#include "ModDialogo.h"

class Connection;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

enum class TModoBackupRestore { Backup, Restore };

// Makes a compressed copy of the database file, or puts one back in its place.
class TfrmBackupRestore : public TfrmModDialogo
{
    Q_OBJECT

public:
    // arquivoBanco: full path of the live database; pastaInicial: where the
    // file chooser starts and the default backup name lies, ending in a separator.
    TfrmBackupRestore(TModoBackupRestore modo, Connection &conexao, const QString &arquivoBanco,
                      const QString &prefixoNome, const QString &pastaInicial, QWidget *parent = nullptr);

    TModoBackupRestore Modo() const { return m_modo; }

    QLabel *lblNomeArquivo = nullptr;
    QLineEdit *edtNomeArquivo = nullptr;
    QToolButton *spbProcurar = nullptr;
    QProgressBar *pgbProgresso = nullptr;

protected:
    void Confirmar() override;
    void showEvent(QShowEvent *event) override;

private:
    void Procurar();
    void RemoverAspas(const QString &texto);

    TModoBackupRestore m_modo;
    Connection &m_conexao;
    QString m_arquivoBanco;
    QString m_prefixoNome;
    QString m_pastaInicial;
    bool m_nomePadraoPreenchido = false;
};
