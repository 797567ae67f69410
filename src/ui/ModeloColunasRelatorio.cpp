/*
 * Presents the report's column settings as an editable table of three columns, with no copy of the
 * data: each read and write goes to the data set behind the DataSource. Signals from that source
 * become model resets, row updates and currentRowChanged, so the view can follow the current
 * record. Edits pass from the delegate's editors through setData to write, while the check column
 * is changed only through Alternar.
 */
#include "ModeloColunasRelatorio.h"

#include "TratamentoErros.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QLineEdit>
#include <QSpinBox>

namespace {

const QString Selecionado = QStringLiteral("Selecionado");
const QString Campo = QStringLiteral("Campo");
// Inside the model class, Tamanho is the column's enumerator and hides this name, so members write
// ::Tamanho when they mean the field.
const QString Tamanho = QStringLiteral("Tamanho");

} // namespace

ModeloColunasRelatorio::ModeloColunasRelatorio(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &DataSource::dataSetChanged, this, &ModeloColunasRelatorio::reset);
    connect(source, &DataSource::dataSetScrolled, this, [this] {
        ClientDataSet *ds = dataSet();
        emit currentRowChanged(ds ? ds->recNo() - 1 : -1);
    });
    connect(source, &DataSource::recordChanged, this, [this] {
        ClientDataSet *ds = dataSet();
        // The whole row is announced, from column 0 to Tamanho, since the signal does not tell
        // which field changed. Without a current record there is no row to announce.
        if (ds && ds->recNo() > 0)
            emit dataChanged(index(ds->recNo() - 1, 0), index(ds->recNo() - 1, Tamanho));
    });
}

// Gives null for a closed data set as well as for a missing one, so callers need a single test
// before using it.
ClientDataSet *ModeloColunasRelatorio::dataSet() const
{
    ClientDataSet *ds = m_source ? m_source->dataSet() : nullptr;
    return ds && ds->isActive() ? ds : nullptr;
}

void ModeloColunasRelatorio::reset()
{
    // The data has already changed when the signal arrives, so nothing stands between the two
    // calls. A reset makes views drop their current index, which is why the current row is
    // announced again afterwards.
    beginResetModel();
    endResetModel();
    ClientDataSet *ds = dataSet();
    emit currentRowChanged(ds ? ds->recNo() - 1 : -1);
}

int ModeloColunasRelatorio::rowCount(const QModelIndex &parent) const
{
    const ClientDataSet *ds = dataSet();
    // Cells have no children, so a valid parent gives zero, as table models must.
    return parent.isValid() || !ds ? 0 : ds->recordCount();
}

int ModeloColunasRelatorio::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ModeloColunasRelatorio::data(const QModelIndex &index, int role) const
{
    ClientDataSet *ds = dataSet();
    if (!ds || !index.isValid() || index.row() >= ds->recordCount())
        return {};
    // The row is read through a bookmark rather than with setRecNo, so painting the table does not
    // move the current record.
    const Bookmark row = ds->bookmarkAt(index.row());
    switch (index.column()) {
    case Imprime:
        if (role == Qt::CheckStateRole)
            return ds->valueAt(row, ds->fieldByName(Selecionado).index()).toBool() ? Qt::Checked : Qt::Unchecked;
        break;
    case Titulo:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return ds->valueAt(row, ds->fieldByName(Campo).index());
        break;
    case Tamanho:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return ds->valueAt(row, ds->fieldByName(::Tamanho).index());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

// Callers must have checked that the data set is active and the row exists. Row 4 becomes record
// 5, and the current record stays there afterwards. The value can only be set between edit and
// post.
void ModeloColunasRelatorio::write(int row, const QString &fieldName, const QVariant &value)
{
    ClientDataSet *ds = dataSet();
    ds->setRecNo(row + 1);
    ds->edit();
    ds->fieldByName(fieldName).setValue(value);
    ds->post();
}

bool ModeloColunasRelatorio::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ClientDataSet *ds = dataSet();
    if (!ds || role != Qt::EditRole || !index.isValid() || index.column() == Imprime)
        return false;
    // Text that is not a number converts to 0 and is refused here too.
    if (index.column() == Tamanho && value.toInt() < 1)
        return false;
    if (index.column() == Titulo && value.toString().size() > EditorColunasRelatorio::TamanhoTitulo)
        return false;
    // What the table refuses is shown here: nothing may cross the view's own code.
    return ExecutarTratandoErros([&] {
        write(index.row(), index.column() == Titulo ? Campo : ::Tamanho, value);
        return true;
    });
}

// Flips the mark of one row; a row out of range is ignored. Unlike setData, it does not catch an
// error raised by write, so that reaches the caller.
void ModeloColunasRelatorio::Alternar(int row)
{
    ClientDataSet *ds = dataSet();
    if (!ds || row < 0 || row >= ds->recordCount())
        return;
    write(row, Selecionado, !ds->valueAt(ds->bookmarkAt(row), ds->fieldByName(Selecionado).index()).toBool());
}

Qt::ItemFlags ModeloColunasRelatorio::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The check column has neither the editable nor the user-checkable flag, so the view does not
    // change it by itself; its clicks have to be routed to Alternar.
    return index.column() == Imprime ? flags : flags | Qt::ItemIsEditable;
}

QVariant ModeloColunasRelatorio::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Imprime: return QStringLiteral("imprime");
    case Titulo: return QStringLiteral("título da coluna");
    case Tamanho: return QStringLiteral("tamanho");
    }
    return {};
}

// The editors hold the user to the limits setData enforces, so a refusal is rare while typing. The
// upper limit of 999 exists only in the spin box: setData accepts larger sizes from other callers.
QWidget *EditorColunasRelatorio::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    if (index.column() == ModeloColunasRelatorio::Titulo) {
        auto *editor = new QLineEdit(parent);
        editor->setMaxLength(TamanhoTitulo);
        return editor;
    }
    if (index.column() == ModeloColunasRelatorio::Tamanho) {
        auto *editor = new QSpinBox(parent);
        editor->setRange(1, 999);
        return editor;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}
