/*
 * Ties the message presenter and the database connection to the lifetime of one object: the
 * constructor installs the presenter, then copies and connects the database, and the destructor
 * undoes this in reverse.
 */
#include "BenchJanelas.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

[[noreturn]] void falhar(const QString &message)
{
    std::fprintf(stderr, "unexpected message: %s\n", qPrintable(message));
    std::exit(1);
}

}

ModalResult PresenterBench::messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons, const QString &,
                                       const QImage &)
{
    // An unset m_esperado differs from every type, so until esperar is called any message ends the
    // run.
    if (type != m_esperado)
        falhar(message);
    m_mensagens << message;
    return ModalResult::Ok;
}

void PresenterBench::errorBox(const QString &message)
{
    falhar(message);
}

void PresenterBench::warningBox(const QString &message)
{
    falhar(message);
}

BancoEntregue::BancoEntregue()
{
    setPresenter(&m_presenter);
    const QString banco = QDir(m_pasta.path()).filePath(QStringLiteral("duno.mdb"));
    if (!QFile::copy(QStringLiteral(DUNO_DELIVERED_DATABASE), banco)) {
        std::fprintf(stderr, "cannot copy the delivered database\n");
        std::exit(1);
    }
    m_conexao = std::make_unique<TDmConexao>(m_pasta.path() + QLatin1Char('/'));
    m_conexao->Conectar();
    DmConexao = m_conexao.get();
}

BancoEntregue::~BancoEntregue()
{
    // The global pointer is cleared first so that it does not outlive the connection it refers to.
    DmConexao = nullptr;
    m_conexao.reset();
    setPresenter(nullptr);
}

}
