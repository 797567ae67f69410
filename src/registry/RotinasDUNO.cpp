#include "RotinasDUNO.h"

#include "SilentAbort.h"
#include "data/DataSource.h"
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

// Every data field of the destination is read from the source field of the
// same name, and the source must be able to give its rows away: a pair of
// lists that fails either is refused before anything moves.
void ConferirCampos(const ClientDataSet &origem, const ClientDataSet &destino)
{
    for (int i = 0; i < destino.fieldCount(); ++i)
        if (destino.field(i).kind() == FieldKind::Data)
            origem.fieldByName(destino.field(i).fieldName());
    if (origem.isReadOnly())
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(origem.name()));
}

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

// Takes the copies out of the destination again, with a copy still being
// filled: an appended row that is deleted leaves no trace in the change log.
void DesfazerCopias(ClientDataSet &destino, const QList<Bookmark> &copias, Bookmark atual)
{
    if (destino.state() != DataSetState::Browse)
        destino.cancel();
    for (auto copia = copias.crbegin(); copia != copias.crend(); ++copia) {
        destino.gotoBookmark(*copia);
        destino.remove();
    }
    if (destino.bookmarkValid(atual))
        destino.gotoBookmark(atual);
    else
        destino.first();
}

} // namespace

void MoverRegistros(ClientDataSet &origem, ClientDataSet &destino, bool todos, QList<Bookmark> &selecionados)
{
    if (origem.isEmpty())
        return;
    ConferirCampos(origem, destino);
    BusyCursor ampulheta;
    DisableControlsGuard congelaOrigem(origem);
    DisableControlsGuard congelaDestino(destino);

    QList<Bookmark> linhas = selecionados;
    if (todos) {
        linhas.clear();
        for (int i = 0; i < origem.recordCount(); ++i)
            linhas << origem.bookmarkAt(i);
    }
    if (linhas.isEmpty())
        linhas << origem.bookmark();
    const Bookmark atualOrigem = origem.bookmark();
    const Bookmark atualDestino = destino.bookmark();

    // Copies first, every one of which can be taken back; the source gives
    // its rows away only when all of them are in the destination.
    QList<Bookmark> copias;
    try {
        for (const Bookmark linha : std::as_const(linhas)) {
            origem.gotoBookmark(linha);
            CopiarLinhaAtual(origem, destino);
            copias << destino.bookmark();
        }
    } catch (...) {
        DesfazerCopias(destino, copias, atualDestino);
        origem.gotoBookmark(atualOrigem);
        throw;
    }
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        try {
            origem.gotoBookmark(linhas[i]);
            origem.remove();
        } catch (...) {
            // Rows already given away stay moved; the others go back to
            // being only in the source.
            DesfazerCopias(destino, copias.mid(i), atualDestino);
            if (origem.bookmarkValid(atualOrigem))
                origem.gotoBookmark(atualOrigem);
            throw;
        }
    }
    selecionados.clear();
}

QVariant IdentificadorLivre(const QVariant &atual, int proximo)
{
    return !atual.isNull() && atual.toInt() >= proximo ? atual : QVariant(proximo);
}

QString ResumirTexto(const QString &texto, int n)
{
    QString resumo = texto.size() > n ? texto.left(n - 3).trimmed() + QStringLiteral("...") : texto.trimmed();
    resumo.replace(QLatin1Char('\r'), QLatin1Char(' '));
    resumo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return resumo;
}

namespace {

void Gravar(Field &campo, const QVariant &valor)
{
    ClientDataSet &ds = campo.dataSet();
    if (ds.state() == DataSetState::Browse)
        ds.edit();
    campo.setValue(valor);
}

} // namespace

TranscricaoClausula ConfirmarTipoClausula(Field &transcricao, Field &tipo, QVariant &tipoSalvo,
                                          const QString &textoExtra)
{
    if (tipo.asInteger() != 0) {
        tipoSalvo = tipo.value();
        return TranscricaoClausula::Liberar;
    }
    if (!transcricao.asString().trimmed().isEmpty()
        && MyMessageDlg(QStringLiteral("Selecionando este item, a transcrição da cláusula será inteiramente apagada. \r")
                            + textoExtra + QStringLiteral("\rDeseja realmente continuar?"),
                        MsgDlgType::Error, MsgDlgBtn::Yes | MsgDlgBtn::No)
               != ModalResult::Yes) {
        Gravar(tipo, tipoSalvo);
        return TranscricaoClausula::Manter;
    }
    // Written only when there is something to empty, so that a record
    // nobody touched stays unmodified.
    if (!transcricao.isNull())
        Gravar(transcricao, QVariant());
    tipoSalvo = 0;
    return TranscricaoClausula::Bloquear;
}
