/*
 * Builds and shows the "Motivos" dialog for one ring. showExplanationDialog rejects a blank ring,
 * computes the explanation under a wait cursor and only then constructs the modal dialog. The
 * dialog keeps the explanation it was given. Its heading, table rows, verdict and printable
 * document are all derived from that one value, so the screen and the print or PDF output show the
 * same data. Window size and position are remembered under the key "Motivos".
 */
#include "ui/explain_dialog.hpp"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/output_destination.hpp"
#include "common/patterns.hpp"
#include "data/session.hpp"
#include "render/page_renderer.hpp"
#include "ui/dialogs.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"
#include "ui/window_geometry.hpp"

namespace pendolia::ui {

namespace {

// Caption and width of each column. Only "Tramo" is right-aligned. The rows from
// explain::tableRows fill these columns in this order.
std::vector<ListColumn> explanationColumns()
{
    return {{QStringLiteral("Temporada"), 70},
            {QStringLiteral("Fecha"), 80},
            {QStringLiteral("Codigo"), 70},
            {QStringLiteral("Concurso"), 150},
            {QStringLiteral("Tramo"), 45, Qt::AlignRight},
            {QStringLiteral("Motivo"), 140},
            {QStringLiteral("Detalle"), 520}};
}

// Example: ring "ES-123" gives "Motivos ES-123.pdf". The same name is passed to both printing and
// PDF saving.
QString pdfFileName(const explain::Explanation& e)
{
    return QStringLiteral("Motivos ") + qtext(e.ring) + QStringLiteral(".pdf");
}

} // namespace

ExplainDialog::ExplainDialog(Session& session, explain::Explanation explanation, QWidget* parent)
    : QDialog(parent), session_(session), explanation_(std::move(explanation))
{
    setObjectName(QStringLiteral("Motivos"));
    setWindowTitle(QStringLiteral("Motivos ") + qtext(explanation_.ring));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(qtext(explain::heading(explanation_)), this);
    title->setObjectName(QStringLiteral("Titulo"));
    layout->addWidget(title);
    auto* seasons = new QLabel(qtext("Temporadas " + explanation_.season1Year + " y " + explanation_.season2Year), this);
    layout->addWidget(seasons);

    // The model is parented to the dialog, so it is deleted with it; the rows are set once,
    // because the explanation does not change.
    model_ = new TextTableModel(explanationColumns(), this);
    model_->setRows(explain::tableRows(explanation_));
    list_ = makeListView(model_, QStringLiteral("ListaMotivos"), this);
    // Stretch 1 gives the list all extra height when the dialog is resized.
    layout->addWidget(list_, 1);

    // Word wrap lets a long verdict break into lines instead of widening the dialog.
    verdict_ = new QLabel(qtext(explain::verdictDetail(explanation_)), this);
    verdict_->setObjectName(QStringLiteral("Veredicto"));
    verdict_->setWordWrap(true);
    QFont bold = verdict_->font();
    bold.setBold(true);
    verdict_->setFont(bold);
    layout->addWidget(verdict_);

    auto* buttons = new QHBoxLayout;
    print_ = new QPushButton(QStringLiteral("&Imprimir"), this);
    pdf_ = new QPushButton(QStringLiteral("Guardar &PDF"), this);
    auto* close = new QPushButton(QStringLiteral("&Salir"), this);
    buttons->addWidget(print_);
    buttons->addWidget(pdf_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(print_, &QPushButton::clicked, this, &ExplainDialog::printExplanation);
    connect(pdf_, &QPushButton::clicked, this, &ExplainDialog::saveAsPdf);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    setSizeGripEnabled(true);
    // 1000 by 520 is used only when no geometry has been remembered under "Motivos".
    rememberGeometry(this, session_, QStringLiteral("Motivos"), QSize(1000, 520));
}

void ExplainDialog::printExplanation()
{
    // The page document is rebuilt from the stored explanation on every press.
    printPage(this, session_, explain::explanationDocument(explanation_), pdfFileName(explanation_));
}

void ExplainDialog::saveAsPdf()
{
    savePagePdf(this, session_, explain::explanationDocument(explanation_), pdfFileName(explanation_));
}

void showExplanationDialog(QWidget* parent, Session& session, const explain::ExplainRequest& request)
{
    // A ring of blanks only is refused before anything is read.
    if (trimBlanks(request.ring).empty()) {
        showMessage(parent, QStringLiteral("Aviso"), QStringLiteral("Escriba la anilla de la paloma"));
        return;
    }
    std::optional<explain::Explanation> explanation;
    // The cursor is restored on both paths before any message or dialog, so neither is shown under
    // the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The result is held in an optional so that the dialog is built outside the try. A failure
        // in its constructor is therefore not reported as a failure to read results.
        explanation = explain::explain(session, request);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        showFailure(parent, QStringLiteral("No se pudieron leer los resultados de ") + qtext(request.ring), e);
        return;
    }
    QApplication::restoreOverrideCursor();
    // exec() blocks until the dialog closes; the dialog is destroyed when this function returns.
    ExplainDialog dialog(session, std::move(*explanation), parent);
    dialog.exec();
}

} // namespace pendolia::ui
