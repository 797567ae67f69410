#pragma once

#include "data/ClientDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Field;

// Routines the whole registry shares: reporting a failed rule, emptying a
// dataset, moving rows between two selection lists, one-line excerpts.

// An ordered list of error lines gathered by a batch check.
using ListaErros = QStringList;

// Reports a failed rule. With a list (batch): appends the line and returns.
// Without one (interactive): puts the cursor on the field's control, shows
// the long text, keeps it as UltimaMensagemErro and cancels the operation
// in progress silently (throws SilentAbort).
void AdicionarErro(ClientDataSet &registro, const QString &campo, const QString &textoLongo, ListaErros *lista,
                   const QString &linhaErro);

// The long text of the last interactive failure; the import words its own
// failures with it too.
QString UltimaMensagemErro();
void DefinirUltimaMensagemErro(const QString &texto);

// Deletes every row of the dataset.
void ApagarTodos(ClientDataSet &dataSet);

// Moves the selected rows of origem (every row when todos; the current row
// when nothing is selected) to destino, field by field by name; empties the
// selection. A destination field named exactly "id_plano_antigo" keeps a
// value it already has. All or nothing: when a row cannot be copied (a
// field the source lacks, a value or an event the destination refuses) both
// lists, their cursors and the selection stay as they were, and the error
// propagates. Only a source event that refuses to give a row away after
// earlier rows have gone leaves those earlier rows moved: a deletion in a
// dataset cannot be taken back on its own.
void MoverRegistros(ClientDataSet &origem, ClientDataSet &destino, bool todos, QList<Bookmark> &selecionados);

// The identifier a new plan, establishment or exclusion is written with:
// the one it was given in memory while no stored row has reached it, else
// `proximo`, the largest stored one plus 1. Asked inside the transaction
// that writes the row, so that two copies saving at once never write the
// same one.
QVariant IdentificadorLivre(const QVariant &atual, int proximo);

// The one-line excerpt of a long text shown in grids.
QString ResumirTexto(const QString &texto, int n);

// What the window does with the transcription's control once the clause
// type has been decided.
enum class TranscricaoClausula { Liberar, Bloquear, Manter };

// A clause's type decides its transcription: any type but 0 frees it;
// type 0 (no clause, empty included) empties it and locks it, after asking
// when there is text to lose (textoExtra adds a sentence to the question).
// Refusing brings the saved type back and leaves the text alone. tipoSalvo
// follows the type accepted.
TranscricaoClausula ConfirmarTipoClausula(Field &transcricao, Field &tipo, QVariant &tipoSalvo,
                                          const QString &textoExtra);
