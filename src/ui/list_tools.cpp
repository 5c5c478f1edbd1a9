/*
 * Implements the ring finder and the three-step list export. RingFinder searches the view's ring
 * column from the selected row through findRow and selects the match. exportList calls
 * askListExport on the window's thread to fix the file, the table head, the model and the shown
 * row order, then runs writeListExport inline or through the WindowWork runner. Any exception is
 * caught into a shared exception_ptr that showListExported reads at the end. ListExport holds a
 * pointer to the model and row indices into it, so the model must stay unchanged between asking
 * and writing.
 */
#include "ui/list_tools.hpp"

#include <exception>
#include <memory>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeView>

#include "common/checked_write.hpp"
#include "common/progress.hpp"
#include "common/table_export.hpp"
#include "data/session.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/text_table.hpp"
#include "ui/work_runner.hpp"

namespace pendolia::ui {

RingFinder::RingFinder(QTreeView* view, int column, QWidget* parent) : QWidget(parent), view_(view), column_(column)
{
    setObjectName(view->objectName() + QStringLiteral("Buscar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Bus&car anilla:"), this);
    box_ = new QLineEdit(this);
    box_->setObjectName(QStringLiteral("BuscarAnilla"));
    box_->setPlaceholderText(QStringLiteral("Ctrl+F"));
    box_->setToolTip(QStringLiteral("Escriba la anilla y pulse Intro; Intro otra vez busca la siguiente"));
    box_->setFixedWidth(130);
    box_->setClearButtonEnabled(true);
    // kKeepsEnter comes from the Enter-as-Tab handling and marks this box, so that Enter here is
    // meant to reach returnPressed and run findNext.
    box_->setProperty(kKeepsEnter, true);
    label->setBuddy(box_);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(box_);
    connect(box_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    // Scoped to the box with WidgetShortcut, so F3 steps through matches only while the box has
    // the focus.
    auto* next = new QShortcut(QKeySequence(QKeySequence::FindNext), box_);
    next->setContext(Qt::WidgetShortcut);
    connect(next, &QShortcut::activated, this, [this] { findNext(); });
    // Attached to the top-level window so that Ctrl+F works from any control in it; this
    // dereferences `parent`, so a RingFinder needs a non-null parent.
    auto* find = new QShortcut(QKeySequence(QKeySequence::Find), parent->window());
    connect(find, &QShortcut::activated, this, [this] {
        // A disabled finder ignores Ctrl+F, so the focus never lands in a box that can't be used.
        if (isEnabled()) {
            box_->setFocus(Qt::ShortcutFocusReason);
            box_->selectAll();
        }
    });
}

bool RingFinder::findNext()
{
    const std::string ring = box_->text().trimmed().toStdString();
    // Blank or all-space text returns false without a message.
    if (ring.empty())
        return false;
    // The search starts from the selected row, so pressing Enter again moves to the next match; a
    // negative result means no row matched.
    const int r = findRow(view_, column_, ring, selectedRow(view_));
    if (r < 0) {
        showMessage(window(), QStringLiteral("Aviso"),
                    QStringLiteral("No hay ninguna paloma con la anilla %1 en la lista.").arg(box_->text().trimmed()));
        return false;
    }
    selectRow(view_, r);
    return true;
}

std::optional<ListExport> askListExport(QWidget* parent, Session& session, QTreeView* view, const QString& title,
                                        const QString& suggestedName, const std::vector<std::string>& headings)
{
    // An empty list is refused before the file dialog opens, so the operator is never asked for a
    // file that would hold no rows.
    if (listModel(view)->rows() == 0) {
        showMessage(parent, QStringLiteral("Aviso"), QStringLiteral("La lista está vacía: no hay nada que exportar."));
        return std::nullopt;
    }
    const QString suggested =
        QString::fromStdString((session.dataDir() / (suggestedName.toStdString() + ".xlsx")).string());
    QString chosen = askSaveFile(parent, QStringLiteral("Exportar %1").arg(title), suggested,
                                 QStringLiteral("Libro de hoja de cálculo (*.xlsx);;Texto CSV separado por ; (*.csv)"));
    if (chosen.isEmpty())
        return std::nullopt;
    ListExport request;
    // Worked example: "lista.CSV" gives csv true and is kept as typed; "datos" becomes
    // "datos.xlsx"; "lista.txt" becomes "lista.txt.xlsx".
    request.csv = chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!request.csv && !chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".xlsx");
    request.file = std::filesystem::path(chosen.toStdString());
    request.table = shownTableHead(view, title.toStdString(), headings);
    request.model = listModel(view);
    request.order = shownRows(view);
    return request;
}

void writeListExport(const ListExport& request)
{
    // The rows are copied here rather than on the window's thread: a national list has hundreds
    // of thousands.
    ExportTable table = request.table;
    const std::uint64_t total = request.order.size();
    table.rows.reserve(request.order.size());
    for (int r : request.order) {
        // Progress is reported once every 4096 rows: for 10000 rows, at 0, 4096 and 8192.
        if (table.rows.size() % 4096 == 0)
            reportProgress("Preparando la lista", table.rows.size(), total);
        table.rows.push_back(request.model->row(r));
    }
    reportProgress("Grabando " + fullPathText(request.file));
    if (request.csv)
        writeCsvFile(table, request.file);
    else
        writeXlsxFile(table, request.file);
}

void showListExported(QWidget* parent, const ListExport& request, const std::exception_ptr& error)
{
    // When showWorkFailure has reported a failure, the saved-file message is skipped.
    if (showWorkFailure(parent, QStringLiteral("No se pudo exportar la lista"), error))
        return;
    showSaved(parent, QStringLiteral("La lista se ha guardado en:"), request.file);
}

void exportList(QWidget* parent, Session& session, QTreeView* view, const QString& title, const QString& suggestedName,
                const std::vector<std::string>& headings, const WindowWork& work)
{
    std::optional<ListExport> asked = askListExport(parent, session, view, title, suggestedName, headings);
    if (!asked)
        return;
    // Shared pointers keep the request and the failure slot alive for both the job and the
    // completion callback after this function returns.
    auto request = std::make_shared<const ListExport>(std::move(*asked));
    auto failure = std::make_shared<std::exception_ptr>();
    auto job = [request, failure] {
        try {
            writeListExport(*request);
        } catch (...) {
            *failure = std::current_exception();
        }
    };
    // Without a runner the job runs on the calling thread, and the window is blocked until the
    // file is written.
    if (!work) {
        job();
        showListExported(parent, *request, *failure);
        return;
    }
    // The list stays as it is while the worker reads it: the window's controls are off.
    work.run(QStringLiteral("Exportando la lista, espere por favor. "), job,
             [window = work.window, request, failure] { showListExported(window, *request, *failure); });
}

} // namespace pendolia::ui
