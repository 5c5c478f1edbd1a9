#pragma once
// "Motivos": the explanation of one ring in a dialog: every prize-list result with the reason it
// counts or not, the verdict, and buttons to print it or save it as a PDF file. Opening it runs
// the chain of "Empezar" without writing anything, so the lists and work tables stay as they are.
#include <QDialog>

#include "explain/explanation.hpp"

class QLabel;
class QPushButton;
class QTreeView;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

class TextTableModel;

class ExplainDialog : public QDialog {
    Q_OBJECT
public:
    ExplainDialog(Session& session, explain::Explanation explanation, QWidget* parent = nullptr);

    const explain::Explanation& explanation() const { return explanation_; }
    TextTableModel* model() const { return model_; }
    QTreeView* list() const { return list_; }
    QLabel* verdictLabel() const { return verdict_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }

public slots:
    void printExplanation();
    void saveAsPdf();

private:
    Session& session_;
    explain::Explanation explanation_;
    TextTableModel* model_ = nullptr;
    QTreeView* list_ = nullptr;
    QLabel* verdict_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
};

// Explains the request's ring and shows the dialog modally. A failure (a missing race database,
// no ring) is shown to the operator ("Aviso") and no dialog opens.
void showExplanationDialog(QWidget* parent, Session& session, const explain::ExplainRequest& request);

} // namespace pendolia::ui
