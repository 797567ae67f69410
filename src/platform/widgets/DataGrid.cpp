#include "DataGrid.h"

#include "DataGridModel.h"
#include "SilentAbort.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "data/FieldFormat.h"
#include "interaction/Presenter.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>

namespace {

// The widest text the field shows through its mask or as a date (a CNPJ,
// "28/12/2000"), empty for fields whose values have no fixed form.
QString ValorMaisLargo(const Field &field)
{
    const FieldDef &def = field.def();
    switch (def.type) {
    case FieldType::Date:
        return displayText(QDate(2000, 12, 28), def);
    case FieldType::DateTime:
        return displayText(dateTimeValue(QDate(2000, 12, 28), QTime(23, 58, 58)), def);
    case FieldType::String:
        return def.editMask.isEmpty() ? QString() : displayText(QString(def.size, QLatin1Char('8')), def);
    default:
        return QString();
    }
}

// The windows' column widths are pixels for the smaller font of the desktop
// the operators came from, whose average character was 6 pixels wide.
constexpr double LarguraMediaOriginal = 6.0;

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_model)
            return;
        emit titleClicked(m_model->fieldNameAt(section));
        // The header moves its marker to any title clicked; the marker shows
        // the order the data has, which a column that does not sort keeps.
        if (m_model)
            showSortMarker();
    });
}

void DataGrid::setDataSource(DataSource *source)
{
    delete m_model;
    m_model = new DataGridModel(source, this);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::modelReset);
    connect(m_model, &DataGridModel::currentRowChanged, this, &DataGrid::followCursor);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::moveCursor);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::trackSelection);
    modelReset();
}

void DataGrid::setColumnPixelWidth(const QString &fieldName, int pixels)
{
    m_widths.insert(fieldName.toUpper(), pixels);
    modelReset();
}

int DataGrid::gridColumnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

QString DataGrid::columnTitle(int column) const
{
    return m_model ? m_model->headerData(column, Qt::Horizontal).toString() : QString();
}

QString DataGrid::columnFieldName(int column) const
{
    return m_model ? m_model->fieldNameAt(column) : QString();
}

bool DataGrid::isColumnVisible(int column) const
{
    return !isColumnHidden(column);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    const QString name = columnFieldName(column).toUpper();
    if (visible)
        m_hidden.remove(name);
    else
        m_hidden.insert(name);
    setColumnHidden(column, !visible);
}

void DataGrid::modelReset()
{
    m_picked.clear();
    if (!m_model)
        return;
    const int charWidth = fontMetrics().averageCharWidth();
    const double escala = qMax(1.0, charWidth / LarguraMediaOriginal);
    QFont fonteTitulo = horizontalHeader()->font();
    fonteTitulo.setBold(true); // the sorted column's title is bold
    const QFontMetrics titulos(fonteTitulo);
    // Room for the cell's margins, and in a title for the sort marker.
    const int margem = 8;
    const int margemTitulo = 2 * margem + style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Field *f = m_model->fieldAt(c);
        const int pixels = m_widths.value(f->fieldName().toUpper(), -1);
        int largura = pixels >= 0 ? qRound(pixels * escala) : qMin(f->displayWidth(), 60) * charWidth + margem;
        // Never narrower than the title or than a value of the field's form.
        largura = qMax(largura, titulos.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString())
                                    + margemTitulo);
        if (const QString maisLargo = ValorMaisLargo(*f); !maisLargo.isEmpty())
            largura = qMax(largura, fontMetrics().horizontalAdvance(maisLargo) + margem);
        setColumnWidth(c, largura);
        setColumnHidden(c, m_hidden.contains(f->fieldName().toUpper()));
    }
    showSortMarker();
}

void DataGrid::showSortMarker()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (const auto marker = m_model->sortMarker(c)) {
            // The header draws Qt's ascending order as a downward arrow; the
            // program's titles point up over an ascending column.
            horizontalHeader()->setSortIndicatorShown(true);
            horizontalHeader()->setSortIndicator(
                c, *marker == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
            return;
        }
    }
    horizontalHeader()->setSortIndicatorShown(false);
}

void DataGrid::followCursor(int row)
{
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const int column = qMax(currentIndex().column(), 0);
    if (row < 0 || m_model->columnCount() == 0) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex target = m_model->index(row, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
}

void DataGrid::moveCursor(const QModelIndex &current)
{
    ClientDataSet *ds = m_model && m_model->dataSource() ? m_model->dataSource()->dataSet() : nullptr;
    if (m_syncing || !ds || !ds->isActive() || !current.isValid() || current.row() == ds->recNo() - 1)
        return;
    try {
        ds->setRecNo(current.row() + 1);
    } catch (const SilentAbort &) {
        followCursor(ds->recNo() - 1);
    } catch (const DataSetError &e) {
        presenter().errorBox(e.message());
        followCursor(ds->recNo() - 1);
    }
}

void DataGrid::trackSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    ClientDataSet *ds = m_model->dataSource() ? m_model->dataSource()->dataSet() : nullptr;
    if (!ds || !ds->isActive())
        return;
    for (const QModelIndex &index : deselected.indexes())
        if (index.column() == 0 && !selectionModel()->isRowSelected(index.row(), QModelIndex()))
            m_picked.removeAll(ds->bookmarkAt(index.row()));
    for (const QModelIndex &index : selected.indexes())
        if (index.column() == 0 && !m_picked.contains(ds->bookmarkAt(index.row())))
            m_picked.append(ds->bookmarkAt(index.row()));
}

void DataGrid::selectAllRows()
{
    selectAll();
}

void DataGrid::clearRowSelection()
{
    clearSelection();
    m_picked.clear();
}
