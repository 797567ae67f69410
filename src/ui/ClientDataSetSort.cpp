/*
 * Keeps a single sort index on the dataset and reads the current direction back from it, so no
 * other state records the order. OrdenarGrid finds the dataset and field behind a column, marks
 * its title and leaves the index to OrdenarPorCampo.
 */
#include "ClientDataSetSort.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"

QString NomeIndiceOrdenacao(const QString &campo)
{
    return (QStringLiteral("Idx") + campo).left(30);
}

namespace {

// The plain data field of an open dataset that orders it, or null.
const Field *CampoOrdenavel(const ClientDataSet &dataSet, const QString &campo)
{
    const Field *field = campo.trimmed().isEmpty() ? nullptr : dataSet.findField(campo);
    return field && field->kind() == FieldKind::Data && dataSet.isActive() ? field : nullptr;
}

} // namespace

void OrdenarPorCampo(ClientDataSet &dataSet, const QString &campo)
{
    const Field *field = CampoOrdenavel(dataSet, campo);
    if (!field)
        return;
    const QString nome = NomeIndiceOrdenacao(field->fieldName());
    const IndexDef *atual = dataSet.findIndex(nome);
    // Must be read before the loop below deletes the index. No index or a descending one gives
    // ascending; an ascending one gives descending.
    const bool descendente = atual && !atual->options.testFlag(IndexOption::Descending);

    for (const QString &indice : dataSet.indexNames()) {
        const QString maiusculo = indice.toUpper();
        // The dataset's two built-in orders are not deleted.
        if (maiusculo != ClientDataSet::DefaultOrder && maiusculo != ClientDataSet::ChangeIndex)
            dataSet.deleteIndex(indice);
    }
    IndexOptions opcoes = IndexOption::CaseInsensitive;
    if (descendente)
        opcoes |= IndexOption::Descending;
    dataSet.addIndex(nome, field->fieldName(), opcoes);
    dataSet.setIndexName(nome);
}

void OrdenarGrid(DataGrid &grid, int coluna)
{
    DataGridModel *modelo = grid.gridModel();
    if (!modelo)
        return;
    ClientDataSet *dataSet = modelo->dataSource() ? modelo->dataSource()->dataSet() : nullptr;
    // Checked before the title changes, so a column that cannot be sorted leaves the bold where it
    // was.
    if (!dataSet || !CampoOrdenavel(*dataSet, modelo->fieldNameAt(coluna)))
        return;
    modelo->setBoldColumn(coluna);
    OrdenarPorCampo(*dataSet, modelo->fieldNameAt(coluna));
}
