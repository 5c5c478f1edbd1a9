#pragma once
// What every list of the windows offers besides sorting and copying (text_table.hpp): a find box
// that jumps to a ring, and "Exportar" to a spreadsheet file.
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

class QLineEdit;
class QTreeView;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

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

// Asks for a file and saves the list as shown (sorted as on screen) as a workbook (.xlsx, typed
// cells) or CSV (.csv); `suggestedName` without extension. The message names the full path and
// offers to open its folder; a failure is a message and the earlier file stays.
void exportList(QWidget* parent, Session& session, QTreeView* view, const QString& title,
                const QString& suggestedName, const std::vector<std::string>& headings = {});

} // namespace pendolia::ui
