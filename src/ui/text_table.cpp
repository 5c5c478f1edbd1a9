#include "ui/text_table.hpp"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

namespace pendolia::ui {

TextTableModel::TextTableModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void TextTableModel::clear()
{
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
}

void TextTableModel::appendRows(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void TextTableModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

std::string TextTableModel::cell(int r, int column) const
{
    if (r < 0 || r >= rows())
        return {};
    const Row& rw = rows_[static_cast<std::size_t>(r)];
    if (column < 0 || column >= static_cast<int>(rw.size()))
        return {};
    return rw[static_cast<std::size_t>(column)];
}

int TextTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(cell(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(columns_[static_cast<std::size_t>(index.column())].align | Qt::AlignVCenter));
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return columns_[static_cast<std::size_t>(section)].heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(columns_[static_cast<std::size_t>(section)].align | Qt::AlignVCenter));
    return {};
}

QTreeView* makeListView(TextTableModel* model, const QString& objectName, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true); // constant-time layout for long lists
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    const auto& cols = model->columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c)
        view->setColumnWidth(c, cols[static_cast<std::size_t>(c)].widthPixels);
    return view;
}

int selectedRow(const QTreeView* view)
{
    const QItemSelectionModel* sel = view->selectionModel();
    if (!sel)
        return -1;
    const QModelIndexList rows = sel->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return -1;
}

void selectRow(QTreeView* view, int r)
{
    QItemSelectionModel* sel = view->selectionModel();
    if (!sel)
        return;
    if (r < 0) {
        sel->clearSelection();
        return;
    }
    const QModelIndex index = view->model()->index(r, 0);
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

} // namespace pendolia::ui
