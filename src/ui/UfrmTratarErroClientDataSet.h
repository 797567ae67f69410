#pragma once

#include "ModBase.h"
#include "data/ClientDataSet.h"

#include <memory>

class QButtonGroup;
namespace Ui {
class frmTratarErroClientDataSet;
}

// Asks the user what to do with one record the database refused while the
// detail window was saving: go back and correct it, take the database's
// record, merge the user's changes over it, or give the change up.
class TfrmTratarErroClientDataSet : public TfrmModBase
{
    Q_OBJECT

public:
    // The database's message, shown as TextoErro gives it.
    explicit TfrmTratarErroClientDataSet(const QString &mensagem, QWidget *parent = nullptr);
    ~TfrmTratarErroClientDataSet() override;

    // The refusals the user knows by name get a sentence of their own, the
    // database's message kept in parentheses; any other is shown as it is.
    static QString TextoErro(const QString &mensagem);

    // The choice confirmed with OK; closed any other way, "Retornar a tela
    // anterior" (Abort).
    ReconcileAction AcaoEscolhida() const;

private:
    std::unique_ptr<Ui::frmTratarErroClientDataSet> ui;
    QButtonGroup *m_opcoes = nullptr;
};
