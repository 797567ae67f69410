#pragma once

#include "data/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>

class ClientDataSet;

// The generic report wizard's column table as its grid shows it: the check
// mark "imprime", the title and the width. The title and the width are
// edited in place; the mark changes only through Alternar, which the grid
// calls when the first column is clicked.
class ModeloColunasRelatorio : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Coluna { Imprime, Titulo, Tamanho };

    explicit ModeloColunasRelatorio(DataSource *source, QObject *parent = nullptr);

    void Alternar(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The table's cursor is now on this row (-1 when there is none).
    void currentRowChanged(int row);

private:
    ClientDataSet *dataSet() const;
    void reset();
    void write(int row, const QString &fieldName, const QVariant &value);

    // A window may destroy its data source before the grid that shows it.
    QPointer<DataSource> m_source;
};

// Edits a title within the column table's 55 characters and a width of at
// least one character.
class EditorColunasRelatorio : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int TamanhoTitulo = 55;

    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};
