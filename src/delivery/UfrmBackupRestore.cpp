/*
 * Lets the user name a file and then runs TBackupRestore on it, in the direction fixed by the mode
 * given at construction. In backup mode the first show proposes a name, while in restore mode the
 * field starts empty. Typing, pasting and the file chooser all end in the same edit field, which
 * strips quotation marks and is read when Confirmar starts the work. The copy runs synchronously
 * inside Confirmar and reports back through two callbacks that drive the progress bar.
 */
#include "UfrmBackupRestore.h"

#include "BackupRestore.h"
#include "interaction/Presenter.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace {
const QString FiltroBackup = QStringLiteral("Arquivo de backup (*.bkp);;All files (*.*)");
}

TfrmBackupRestore::TfrmBackupRestore(TModoBackupRestore modo, Connection &conexao, const QString &arquivoBanco,
                                     const QString &prefixoNome, const QString &pastaInicial, QWidget *parent)
    : TfrmModDialogo(parent), m_modo(modo), m_conexao(conexao), m_arquivoBanco(arquivoBanco),
      m_prefixoNome(prefixoNome), m_pastaInicial(pastaInicial)
{
    const bool backup = modo == TModoBackupRestore::Backup;
    setObjectName(QStringLiteral("frmBackupRestore"));
    setWindowTitle(backup ? QStringLiteral("Criação de uma cópia de segurança - Backup")
                          : QStringLiteral("Recuperar uma cópia de segurança - Restore"));
    imgDialogo->setPixmap(style()->standardIcon(backup ? QStyle::SP_DialogSaveButton : QStyle::SP_DialogOpenButton)
                              .pixmap(48, 48));

    auto *grade = new QGridLayout(pnlFundo);
    lblNomeArquivo = new QLabel(QStringLiteral("Nome do arquivo de backup"), pnlFundo);
    lblNomeArquivo->setObjectName(QStringLiteral("lblNomeArquivo"));
    edtNomeArquivo = new QLineEdit(pnlFundo);
    edtNomeArquivo->setObjectName(QStringLiteral("edtNomeArquivo"));
    edtNomeArquivo->setMinimumWidth(380);
    lblNomeArquivo->setBuddy(edtNomeArquivo);
    spbProcurar = new QToolButton(pnlFundo);
    spbProcurar->setObjectName(QStringLiteral("spbProcurar"));
    spbProcurar->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    pgbProgresso = new QProgressBar(pnlFundo);
    pgbProgresso->setObjectName(QStringLiteral("pgbProgresso"));
    // The scale is in percent because Confirmar passes the reported percentage to the bar
    // unchanged.
    pgbProgresso->setRange(0, 100);
    pgbProgresso->setValue(0);
    pgbProgresso->hide();

    grade->addWidget(lblNomeArquivo, 0, 0, 1, 2);
    grade->addWidget(edtNomeArquivo, 1, 0);
    grade->addWidget(spbProcurar, 1, 1);
    grade->addWidget(pgbProgresso, 2, 0, 1, 2);
    grade->setRowStretch(3, 1);

    connect(spbProcurar, &QToolButton::clicked, this, &TfrmBackupRestore::Procurar);
    connect(edtNomeArquivo, &QLineEdit::textChanged, this, &TfrmBackupRestore::RemoverAspas);
}

void TfrmBackupRestore::showEvent(QShowEvent *event)
{
    // The flag limits the proposal to the first show, so a name the user has typed survives if the
    // window is hidden and shown again. The time in the name is that of the first show, not of
    // construction.
    if (m_modo == TModoBackupRestore::Backup && !m_nomePadraoPreenchido) {
        edtNomeArquivo->setText(TBackupRestore::NomePadrao(m_pastaInicial, m_prefixoNome, QDateTime::currentDateTime()));
        m_nomePadraoPreenchido = true;
    }
    TfrmModDialogo::showEvent(event);
}

void TfrmBackupRestore::RemoverAspas(const QString &texto)
{
    // setText emits textChanged and so enters this slot again; the test ends the recursion,
    // because the second pass finds no quotation mark. A pasted "C:\copia.bkp" with its quotes
    // becomes C:\copia.bkp.
    if (texto.contains(QLatin1Char('"')))
        edtNomeArquivo->setText(QString(texto).remove(QLatin1Char('"')));
}

void TfrmBackupRestore::Procurar()
{
    // The backup asks itself before it writes over a file.
    const FileDialogRequest pedido{windowTitle(), m_pastaInicial, FiltroBackup, QStringLiteral("bkp"), false};
    const std::optional<QString> arquivo = m_modo == TModoBackupRestore::Backup ? presenter().saveFileName(pedido)
                                                                                : presenter().openFileName(pedido);
    // Without a chosen file the name already in the field stays.
    if (arquivo)
        edtNomeArquivo->setText(*arquivo);
}

void TfrmBackupRestore::Confirmar()
{
    // The window closes once the work is over, whatever its outcome.
    setResult(QDialog::Accepted);
    struct Fechamento
    {
        // The destructor does the closing so that it also happens when Backup or Restore throws.
        // As the object is declared before copia and ampulheta, it is destroyed after them, and
        // accept runs when both are already gone.
        TfrmBackupRestore *janela;
        ~Fechamento()
        {
            janela->pgbProgresso->setValue(0);
            janela->accept();
        }
    } fechamento{this};

    TBackupRestore copia(m_conexao, m_arquivoBanco);
    copia.ExibirProgresso = [this](bool visivel) { pgbProgresso->setVisible(visivel); };
    copia.Progresso = [this](int percentual) {
        // The work occupies this thread, so the bar is repainted only if pending events are
        // processed here.
        pgbProgresso->setValue(percentual);
        presenter().processEvents();
    };
    const BusyCursor ampulheta;
    if (m_modo == TModoBackupRestore::Backup)
        copia.Backup(edtNomeArquivo->text());
    else
        copia.Restore(edtNomeArquivo->text());
}
