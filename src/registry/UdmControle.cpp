/*
 * Reads and writes the S/N flags that TB_CONTROLE keeps for each phase. Both directions start with
 * LocalizarFase, which reloads the table and leaves the cursor on the phase's row, the row that
 * the field access after it works on. Marcar posts the change in memory, applies it to the
 * database and takes it back when either step fails.
 */
#include "UdmControle.h"

#include "UDmConexao.h"
#include "data/DataSetError.h"
#include "data/Field.h"
#include "db/DbError.h"
#include "interaction/MyMessageDlg.h"

TdmControle *dmControle = nullptr;

TdmControle::TdmControle(TDmConexao &conexao) : dspControle(conexao.ADOConnection)
{
    dspControle.setSql(QStringLiteral("SELECT * FROM TB_CONTROLE"));
    cdsControle.setProvider(&dspControle);
    cdsControle.open();
}

bool TdmControle::LocalizarFase(int fase)
{
    if (cdsControle.isActive())
        cdsControle.refresh();
    else
        cdsControle.open();
    if (cdsControle.locate(QStringLiteral("id_tipo_info"), fase))
        return true;
    MyMessageDlg(QStringLiteral("A fase ") + QString::number(fase) + QStringLiteral(" não está cadastrada na tabela de controle"),
                 MsgDlgType::Error, MsgDlgBtn::Ok);
    return false;
}

bool TdmControle::Sinalizado(int fase, const QString &campo)
{
    // A phase that is not in the table reads as false, after the message, and so does any text
    // other than "S".
    return LocalizarFase(fase) && cdsControle.fieldByName(campo).asString() == QLatin1String("S");
}

bool TdmControle::FaseCriticada(int fase)
{
    return Sinalizado(fase, QStringLiteral("lg_info_criticar"));
}

bool TdmControle::ArquivoGerado(int fase)
{
    return Sinalizado(fase, QStringLiteral("lg_gerar_arq"));
}

bool TdmControle::Marcar(int fase, const QString &campo, bool valor)
{
    // Emptied first, so that a failure text from an earlier call does not outlast a successful
    // write.
    m_ultimaFalha.clear();
    if (!LocalizarFase(fase))
        return false;
    // Keeps the database's reason for refusing the row; applyUpdates then reports a count other
    // than 0 and the change is taken back below.
    cdsControle.onReconcileError = [this](const UpdateError &recusa) {
        m_ultimaFalha = recusa.message;
        return ReconcileAction::Skip;
    };
    try {
        cdsControle.edit();
        cdsControle.fieldByName(campo).setValue(valor ? QStringLiteral("S") : QStringLiteral("N"));
        cdsControle.post();
        if (cdsControle.applyUpdates(0) == 0)
            return true;
    } catch (const DbError &erro) {
        m_ultimaFalha = erro.message();
    } catch (const DataSetError &erro) {
        m_ultimaFalha = erro.message();
    }
    // Not written: the flags in memory stay what the database holds, so
    // that the next reading of them starts clean.
    cdsControle.cancel();
    // cancel drops an edit that was never posted; this drops one that was posted but not applied.
    cdsControle.cancelUpdates();
    return false;
}

bool TdmControle::MarcarFaseCriticada(int fase, bool valor)
{
    return Marcar(fase, QStringLiteral("lg_info_criticar"), valor);
}

bool TdmControle::MarcarArquivoGerado(int fase, bool valor)
{
    return Marcar(fase, QStringLiteral("lg_gerar_arq"), valor);
}
