#pragma once
// The report-style lists of the windows: a model of text rows (one std::string per cell) shown
// by a QTreeView. Only the visible rows are ever turned into Qt text, so a list of 100,000
// pigeons stays responsive.
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

class QTreeView;
class QWidget;

namespace pendolia::ui {

struct ListColumn {
    QString heading;
    int widthPixels = 80;
    Qt::Alignment align = Qt::AlignLeft;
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

// A list view in report style over `model`, one selected row at a time, column widths and
// alignments from the model's columns.
QTreeView* makeListView(TextTableModel* model, const QString& objectName, QWidget* parent);

// Row of the current selection, or -1.
int selectedRow(const QTreeView* view);
// Selects row `r` (and makes it current); -1 clears the selection.
void selectRow(QTreeView* view, int r);

} // namespace pendolia::ui
