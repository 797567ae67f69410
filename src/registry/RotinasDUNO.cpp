#include "RotinasDUNO.h"

#include "SilentAbort.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"

namespace {
QString g_ultimaMensagemErro;
}

void AdicionarErro(ClientDataSet &registro, const QString &campo, const QString &textoLongo, ListaErros *lista,
                   const QString &linhaErro)
{
    if (lista) {
        lista->append(linhaErro.trimmed());
        return;
    }
    presenter().focusField(registro, campo);
    MyMessageDlg(textoLongo, MsgDlgType::Error, MsgDlgBtn::Ok);
    g_ultimaMensagemErro = textoLongo;
    throw SilentAbort();
}

QString UltimaMensagemErro()
{
    return g_ultimaMensagemErro;
}

void DefinirUltimaMensagemErro(const QString &texto)
{
    g_ultimaMensagemErro = texto;
}

void ApagarTodos(ClientDataSet &dataSet)
{
    dataSet.first();
    while (!dataSet.isEmpty())
        dataSet.remove();
}

namespace {

void CopiarLinhaAtual(ClientDataSet &origem, ClientDataSet &destino)
{
    destino.append();
    for (int i = 0; i < destino.fieldCount(); ++i) {
        Field &campo = destino.field(i);
        if (campo.kind() != FieldKind::Data)
            continue;
        if (campo.fieldName() == QLatin1String("id_plano_antigo") && !campo.isNull() && campo.asInteger() != 0)
            continue;
        campo.setValue(origem.fieldByName(campo.fieldName()).value());
    }
    destino.post();
}

} // namespace

void MoverRegistros(ClientDataSet &origem, ClientDataSet &destino, bool todos, QList<Bookmark> &selecionados)
{
    if (origem.isEmpty())
        return;
    BusyCursor ampulheta;
    origem.disableControls();
    try {
        if (todos) {
            selecionados.clear();
            for (int i = 0; i < origem.recordCount(); ++i)
                selecionados << origem.bookmarkAt(i);
        }
        if (selecionados.isEmpty())
            selecionados << origem.bookmark();
        for (const Bookmark linha : std::as_const(selecionados)) {
            origem.gotoBookmark(linha);
            CopiarLinhaAtual(origem, destino);
        }
        for (const Bookmark linha : std::as_const(selecionados)) {
            origem.gotoBookmark(linha);
            origem.remove();
        }
        selecionados.clear();
    } catch (...) {
        origem.enableControls();
        throw;
    }
    origem.enableControls();
}

QString ResumirTexto(const QString &texto, int n)
{
    QString resumo = texto.size() > n ? texto.left(n - 3).trimmed() + QStringLiteral("...") : texto.trimmed();
    resumo.replace(QLatin1Char('\r'), QLatin1Char(' '));
    resumo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return resumo;
}
