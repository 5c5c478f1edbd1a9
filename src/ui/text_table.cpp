/*
 * Keeps list rows as UTF-8 strings in TextTableModel and shows them in a QTreeView through
 * ListSortProxy, built by makeListView; a cell becomes a QString only when the view asks for its
 * display text. The free functions take the view, reach the model through listModel and map
 * between shown and model rows with toSource and fromSource, so row numbers passed in or out are
 * model rows. Sorting happens only on a heading click, and a model reset drops it. Copy, export
 * and search walk the rows in the order the proxy shows.
 */
#include "ui/text_table.hpp"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStringList>
#include <QItemSelectionModel>
#include <QTreeView>

#include "common/number_text.hpp"

namespace pendolia::ui {

TextTableModel::TextTableModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void TextTableModel::clear()
{
    // A reset, not a removal of rows, so the view and proxy drop every index and mapping at once.
    beginResetModel();
    rows_.clear();
    // Gives back the capacity of a long list instead of keeping it for the next fill.
    rows_.shrink_to_fit();
    endResetModel();
}

// Moves the rows in after the existing ones. With 10 rows held and 3 given, the view is told of
// rows 10 to 12 before they are inserted.
void TextTableModel::appendRows(std::vector<Row> rows)
{
    // beginInsertRows with last below first would announce an invalid range, so an empty batch
    // does nothing.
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

// Returns an empty string for a row out of range and for a column the row is too short to have, so
// rows of uneven length are allowed.
std::string TextTableModel::cell(int r, int column) const
{
    if (r < 0 || r >= rows())
        return {};
    const Row& rw = rows_[static_cast<std::size_t>(r)];
    if (column < 0 || column >= static_cast<int>(rw.size()))
        return {};
    return rw[static_cast<std::size_t>(column)];
}

// A flat table: any valid parent has no children, or the tree view would treat each row as
// expandable.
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
    // Vertical headings and sections outside the column list have no data.
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return columns_[static_cast<std::size_t>(section)].heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(columns_[static_cast<std::size_t>(section)].align | Qt::AlignVCenter));
    return {};
}

ListSortProxy::ListSortProxy(TextTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), table_(source)
{
    // The proxy keeps the model in table_ as a TextTableModel so lessThan can read cell text and
    // column kinds directly.
    setSourceModel(source);
    // Sorting happens on request only; new rows keep the order shown.
    setDynamicSortFilter(false);
}

namespace {

// -1, 0, 1 as a is before, level with or after b, for a column of `kind`.
int compareCells(const std::string& a, const std::string& b, CellKind kind)
{
    // The decimal sign is passed to cellNumber so that number cells are read with it.
    const char sign = decimalSign();
    auto order = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (kind) {
    case CellKind::Number: {
        // Mixed column in a Number sort: "abc" against "12" gives x empty and y set, so -1, and
        // "abc" sorts above every number.
        const auto x = cellNumber(a, sign), y = cellNumber(b, sign);
        if (x && y)
            return order(*x, *y);
        if (x || y)
            return x ? 1 : -1; // a cell that is no number comes first
        // Neither cell parses, so both fall through to the byte-wise text comparison below.
        break;
    }
    case CellKind::Date: {
        const auto x = cellDate(a), y = cellDate(b);
        if (x && y)
            return order(*x, *y);
        if (x || y)
            return x ? 1 : -1;
        break;
    }
    case CellKind::Time: {
        const auto x = cellTime(a), y = cellTime(b);
        if (x && y)
            return order(*x, *y);
        if (x || y)
            return x ? 1 : -1;
        break;
    }
    case CellKind::Text:
        break;
    }
    // Text cells and unparsable cells of the other kinds compare by std::string::compare, which
    // orders by bytes and is case-sensitive.
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

} // namespace

namespace {

// Ctrl+C on a list: the selected rows with the headings, not just the current cell.
class CopyRows : public QObject {
public:
    explicit CopyRows(QTreeView* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Both event types are needed: ShortcutOverride claims the key so no window shortcut
        // fires, then KeyPress does the copy.
        if (watched != view_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Copy))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the list takes Ctrl+C before any shortcut of the window
            return true;
        }
        const QString text = selectedRowsText(view_);
        if (!text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
        // The key is consumed even when nothing is selected, so Ctrl+C never reaches the tree
        // view's own copy.
        return true;
    }

private:
    QTreeView* view_;
};

} // namespace

bool ListSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // QSortFilterProxyModel hands lessThan source indexes, so rows here are model rows and can be
    // read with cell.
    const int column = left.column();
    const CellKind kind = table_->columns().at(static_cast<std::size_t>(column)).kind;
    const int c = compareCells(table_->cell(left.row(), column), table_->cell(right.row(), column), kind);
    if (c != 0)
        return c < 0;
    // Level rows keep the model's order whichever way the column is sorted.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

QTreeView* makeListView(TextTableModel* model, const QString& objectName, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(objectName);
    // The proxy is parented to the view, so it is deleted with it.
    auto* proxy = new ListSortProxy(model, view);
    view->setModel(proxy);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true); // constant-time layout for long lists
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    // No arrow is shown until the first heading click, because the model's own order is not a sort
    // by any column.
    header->setSortIndicatorShown(false);
    const auto& cols = model->columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c)
        view->setColumnWidth(c, cols[static_cast<std::size_t>(c)].widthPixels);
    // First click on a heading sorts up, the next one down; the selected row stays selected.
    QObject::connect(header, &QHeaderView::sectionClicked, view, [view, proxy, header](int column) {
        // Same column while ascending gives descending; any other click gives ascending. Column 2
        // ascending, click on 2: descending; then a click on 3: ascending.
        const Qt::SortOrder order = proxy->sortColumn() == column && proxy->sortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        // Taken before sorting as a model row, so it can be found again after the proxy reorders.
        const int selected = selectedRow(view);
        proxy->sort(column, order);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        if (selected >= 0)
            view->scrollTo(proxy->mapFromSource(proxy->table()->index(selected, 0)));
    });
    // A new list (model reset) starts in its own order again.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [proxy, header] {
        // Column -1 returns the proxy to the source order.
        proxy->sort(-1);
        header->setSortIndicatorShown(false);
    });
    // The filter is parented to the view and lives as long as it.
    view->installEventFilter(new CopyRows(view));
    return view;
}

TextTableModel* listModel(const QTreeView* view)
{
    // A view on a plain TextTableModel without the proxy is also accepted; any other model gives
    // null.
    if (auto* proxy = qobject_cast<ListSortProxy*>(view->model()))
        return proxy->table();
    return qobject_cast<TextTableModel*>(view->model());
}

namespace {

// Converts a shown index to a model index; with no proxy the two are the same.
QModelIndex toSource(const QTreeView* view, const QModelIndex& index)
{
    if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(view->model()))
        return proxy->mapToSource(index);
    return index;
}

QModelIndex fromSource(const QTreeView* view, const QModelIndex& index)
{
    if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(view->model()))
        return proxy->mapFromSource(index);
    return index;
}

// Strips spaces only, not tabs or newlines: "  12 " becomes "12".
std::string trimmedCell(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    return text.substr(start);
}

} // namespace

int selectedRow(const QTreeView* view)
{
    const QItemSelectionModel* sel = view->selectionModel();
    if (!sel)
        return -1;
    // The current row when it is selected (the one last chosen), else the first selected.
    const QModelIndex current = sel->currentIndex();
    // The current row counts only while it is selected, so a current row left behind after a
    // deselect is not reported.
    if (current.isValid() && sel->isRowSelected(current.row(), current.parent()))
        return toSource(view, current).row();
    const QModelIndexList rows = sel->selectedRows();
    if (!rows.isEmpty())
        return toSource(view, rows.first()).row();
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
    // Maps model row r to its shown position before selecting, so the right row lights up whatever
    // the sort.
    const QModelIndex index = fromSource(view, listModel(view)->index(r, 0));
    // Rows makes the whole line selected; ClearAndSelect drops any earlier extended selection.
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

std::vector<int> shownRows(const QTreeView* view)
{
    std::vector<int> rows;
    const QAbstractItemModel* shown = view->model();
    // The proxy's row count and order, so index i is the i-th row on screen.
    const int n = shown->rowCount();
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(toSource(view, shown->index(i, 0)).row());
    return rows;
}

QString selectedRowsText(const QTreeView* view)
{
    const TextTableModel* model = listModel(view);
    // selectedRows gives one index per fully selected row, in selection order, not screen order.
    QModelIndexList selected = view->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return {};
    // Sorting by the proxy row puts the lines in screen order.
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const int columns = static_cast<int>(model->columns().size());
    QStringList lines;
    QStringList headings;
    for (const auto& c : model->columns())
        headings << c.heading.trimmed();
    lines << headings.join(QLatin1Char('\t'));
    for (const QModelIndex& index : selected) {
        const int r = toSource(view, index).row();
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            QString cell = QString::fromStdString(trimmedCell(model->cell(r, c)));
            // Tabs and newlines inside a cell become spaces so each row stays one line with one
            // field per column.
            cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            cells << cell;
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    // Ends with a newline so the last row is complete when pasted.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

ExportTable shownTable(const QTreeView* view, const std::string& title, const std::vector<std::string>& headings)
{
    const TextTableModel* model = listModel(view);
    ExportTable table = shownTableHead(view, title, headings);
    for (int r : shownRows(view))
        table.rows.push_back(model->row(r));
    return table;
}

ExportTable shownTableHead(const QTreeView* view, const std::string& title, const std::vector<std::string>& headings)
{
    const TextTableModel* model = listModel(view);
    ExportTable table;
    table.title = title;
    table.decimalSign = decimalSign();
    for (std::size_t c = 0; c < model->columns().size(); ++c) {
        const ListColumn& col = model->columns()[c];
        // A non-empty headings list replaces the list's headings by position; columns past its end
        // keep their own, trimmed.
        table.columns.push_back(
            {c < headings.size() ? headings[c] : col.heading.trimmed().toStdString(), col.kind});
    }
    return table;
}

int findRow(const QTreeView* view, int column, const std::string& ring, int after)
{
    // An empty or all-space search text finds nothing.
    const std::string wanted = trimmedCell(ring);
    if (wanted.empty())
        return -1;
    const TextTableModel* model = listModel(view);
    const std::vector<int> rows = shownRows(view);
    const int n = static_cast<int>(rows.size());
    int start = 0;
    // Searching continues from the position after `after` on screen; if `after` is not shown the
    // search starts at the top.
    if (after >= 0)
        for (int i = 0; i < n; ++i)
            if (rows[static_cast<std::size_t>(i)] == after) {
                start = i + 1;
                break;
            }
    // A full exact pass over every shown row runs before any substring match, so an exact hit
    // anywhere beats a partial hit nearer. The second pass accepts a cell that contains the text
    // anywhere.
    for (bool exact : {true, false})
        for (int k = 0; k < n; ++k) {
            // Wraps round: shown rows [5, 2, 9] with after = 2 give start 2 and the order 9, 5, 2.
            // With no rows the loops do not run.
            const int r = rows[static_cast<std::size_t>((start + k) % n)];
            const std::string cell = trimmedCell(model->cell(r, column));
            if (exact ? cell == wanted : cell.find(wanted) != std::string::npos)
                return r;
        }
    return -1;
}

} // namespace pendolia::ui
