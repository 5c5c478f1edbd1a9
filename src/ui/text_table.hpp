#pragma once
// The report-style lists of the windows: a model of text rows (one std::string per cell) shown
// by a QTreeView through a sorting proxy. Only the visible rows are ever turned into Qt text, so a
// list of 100,000 pigeons stays responsive. A click on a heading sorts by that column (numbers as
// numbers, dates as dates; a second click reverses; the model's own order is the start), Ctrl+C
// copies the selected rows with the headings as tab-separated text.
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include "common/table_export.hpp"

class QTreeView;
class QWidget;

namespace pendolia::ui {

struct ListColumn {
    QString heading;
    int widthPixels = 80;
    Qt::Alignment align = Qt::AlignLeft;
    CellKind kind = CellKind::Text; // how the column sorts and exports
};

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::vector<std::string>;

    explicit TextTableModel(std::vector<ListColumn> columns, QObject* parent = nullptr);

    void clear();
    void appendRows(std::vector<Row> rows);
    void setRows(std::vector<Row> rows);

    int rows() const { return static_cast<int>(rows_.size()); }
    const Row& row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
    // Cell text (UTF-8); empty for a cell the row does not have.
    std::string cell(int r, int column) const;
    const std::vector<ListColumn>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ListColumn> columns_;
    std::vector<Row> rows_;
};

// Orders the rows of a TextTableModel by the kind of the sorted column: numbers, dates and times
// by value (cells that are not one come first, by text), texts by code point; ties keep the
// model's order.
class ListSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ListSortProxy(TextTableModel* source, QObject* parent = nullptr);
    TextTableModel* table() const { return table_; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TextTableModel* table_;
};

// A list view in report style over `model` (through a ListSortProxy), column widths and
// alignments from the model's columns. Rows are selected whole; Ctrl+C copies them.
QTreeView* makeListView(TextTableModel* model, const QString& objectName, QWidget* parent);

// The model behind a list view made by makeListView.
TextTableModel* listModel(const QTreeView* view);

// Model row of the current row of the selection (the row the operator last chose), or -1. Row
// numbers here are always those of the model, whatever the order shown.
int selectedRow(const QTreeView* view);
// Selects model row `r` (and makes it current), scrolled into view; -1 clears the selection.
void selectRow(QTreeView* view, int r);
// Model rows in the order shown.
std::vector<int> shownRows(const QTreeView* view);

// The selected rows (in the order shown) with the headings first, as tab-separated lines.
QString selectedRowsText(const QTreeView* view);

// The list as shown (order of the screen), for a spreadsheet. `headings` replace the list's own
// where given (a heading the screen shortens).
ExportTable shownTable(const QTreeView* view, const std::string& title,
                       const std::vector<std::string>& headings = {});
// The same without its rows: title, headings, kinds and decimal sign.
ExportTable shownTableHead(const QTreeView* view, const std::string& title,
                           const std::vector<std::string>& headings = {});

// The next model row after model row `after` (in the order shown, wrapping round; -1 starts at
// the top) whose cell in `column` is `ring` (blanks around disregarded), else the first whose
// cell starts with it; -1 when none.
int findRow(const QTreeView* view, int column, const std::string& ring, int after);

} // namespace pendolia::ui
