#pragma once

#include <QString>

class ClientDataSet;
class DataGrid;

// Sorting a list by one column, as a click on its title does: the first
// click orders ascending, the next one descending, and so on; one order is
// active at a time.

// The name of the index that orders by the field: "Idx" and the field's
// name, cut to 30 characters.
QString NomeIndiceOrdenacao(const QString &campo);

// Orders the dataset by the field, toggling the direction. Nothing happens
// for a blank name, a field that is not a plain data field (lookup or
// calculated) or a closed dataset.
void OrdenarPorCampo(ClientDataSet &dataSet, const QString &campo);

// Shows the column's title in bold and the others in normal weight, and
// orders the grid's dataset by the column's field.
void OrdenarGrid(DataGrid &grid, int coluna);
