#pragma once

#include "UDmConexao.h"
#include "interaction/Presenter.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// What the benchmarks of windows share: a presenter for which a message is a
// failure of the run unless the benchmark expects its kind, and a copy of the
// delivered database connected as the program's connection.
namespace bench {

class PresenterBench : public Presenter
{
public:
    // Messages of this kind are kept, in order, instead of ending the run.
    void esperar(MsgDlgType tipo) { m_esperado = tipo; }
    const QStringList &mensagens() const { return m_mensagens; }

    ModalResult messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons, const QString &,
                           const QImage &) override;
    void errorBox(const QString &message) override;
    void warningBox(const QString &message) override;
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> openFileName(const FileDialogRequest &) override { return {}; }
    std::optional<QString> saveFileName(const FileDialogRequest &) override { return {}; }
    void processEvents() override {}
    void setBusy(bool) override {}
    void focusField(const ClientDataSet &, const QString &) override {}
    void openDocument(const QString &) override {}

private:
    std::optional<MsgDlgType> m_esperado;
    QStringList m_mensagens;
};

// Installed as the presenter, with the delivered database copied to a
// temporary folder and connected as DmConexao, for as long as it lives. A
// step that fails ends the run.
class BancoEntregue
{
public:
    BancoEntregue();
    ~BancoEntregue();
    BancoEntregue(const BancoEntregue &) = delete;
    BancoEntregue &operator=(const BancoEntregue &) = delete;

    TDmConexao &conexao() { return *m_conexao; }
    PresenterBench &presenter() { return m_presenter; }

private:
    PresenterBench m_presenter;
    QTemporaryDir m_pasta;
    std::unique_ptr<TDmConexao> m_conexao;
};

}
