#pragma once
// What every list of the windows offers besides sorting and copying (text_table.hpp): a find box
// that jumps to a ring, and "Exportar" to a spreadsheet file.
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "common/table_export.hpp"
#include "ui/work_runner.hpp"

class QLineEdit;
class QTreeView;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

class TextTableModel;

// "Buscar anilla" and its box. Enter (or F3) in the box selects the next row of `view` whose
// column `column` holds the ring typed (the whole ring first, then a part of it) and scrolls it
// into view; Ctrl+F anywhere in the window puts the focus in the box.
class RingFinder : public QWidget {
    Q_OBJECT
public:
    RingFinder(QTreeView* view, int column, QWidget* parent);
    QLineEdit* box() const { return box_; }
    // Jumps to the next match after the selected row; false (and a short notice) when none.
    bool findNext();

private:
    QTreeView* view_;
    int column_;
    QLineEdit* box_;
};

// "Exportar": the list as shown (sorted as on screen) saved as a workbook (.xlsx, typed cells) or
// CSV (.csv). It goes in three steps, so that a long list is written on a window's worker thread:
// askListExport asks on the window's thread, writeListExport writes on any thread, and
// showListExported tells the operator.
struct ListExport {
    std::filesystem::path file;
    bool csv = false;
    ExportTable table; // without rows: writeListExport copies them
    const TextTableModel* model = nullptr;
    std::vector<int> order; // model rows in the order shown
};

// Asks for the file (`suggestedName` without extension, in the data folder); nullopt when the
// operator cancels or the list is empty (then said in a message).
std::optional<ListExport> askListExport(QWidget* parent, Session& session, QTreeView* view, const QString& title,
                                        const QString& suggestedName, const std::vector<std::string>& headings = {});
// Writes the file (checked, so that a failure leaves an earlier file as it was), reporting its
// steps. The list must not change meanwhile.
void writeListExport(const ListExport& request);
// The end: the full path and an offer to open its folder, or the failure (`error`, none when the
// file was written; a cancel says nothing).
void showListExported(QWidget* parent, const ListExport& request, const std::exception_ptr& error);

// The three steps: asks, then writes on the window's worker thread through `work` (on the
// calling thread without one) and tells the end.
void exportList(QWidget* parent, Session& session, QTreeView* view, const QString& title, const QString& suggestedName,
                const std::vector<std::string>& headings, const WindowWork& work);

} // namespace pendolia::ui
