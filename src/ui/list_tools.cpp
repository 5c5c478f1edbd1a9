#include "ui/list_tools.hpp"

#include <exception>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeView>

#include "data/session.hpp"
#include "common/table_export.hpp"
#include "ui/dialogs.hpp"
#include "ui/enter_as_tab.hpp"
#include "ui/text_table.hpp"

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
    box_->setProperty(kKeepsEnter, true);
    label->setBuddy(box_);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(box_);
    connect(box_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    auto* next = new QShortcut(QKeySequence(QKeySequence::FindNext), box_);
    next->setContext(Qt::WidgetShortcut);
    connect(next, &QShortcut::activated, this, [this] { findNext(); });
    auto* find = new QShortcut(QKeySequence(QKeySequence::Find), parent->window());
    connect(find, &QShortcut::activated, this, [this] {
        if (isEnabled()) {
            box_->setFocus(Qt::ShortcutFocusReason);
            box_->selectAll();
        }
    });
}

bool RingFinder::findNext()
{
    const std::string ring = box_->text().trimmed().toStdString();
    if (ring.empty())
        return false;
    const int r = findRow(view_, column_, ring, selectedRow(view_));
    if (r < 0) {
        showMessage(window(), QStringLiteral("Aviso"),
                    QStringLiteral("No hay ninguna paloma con la anilla %1 en la lista.").arg(box_->text().trimmed()));
        return false;
    }
    selectRow(view_, r);
    return true;
}

void exportList(QWidget* parent, Session& session, QTreeView* view, const QString& title,
                const QString& suggestedName, const std::vector<std::string>& headings)
{
    if (listModel(view)->rows() == 0) {
        showMessage(parent, QStringLiteral("Aviso"), QStringLiteral("La lista está vacía: no hay nada que exportar."));
        return;
    }
    const QString suggested =
        QString::fromStdString((session.dataDir() / (suggestedName.toStdString() + ".xlsx")).string());
    QString chosen = askSaveFile(parent, QStringLiteral("Exportar %1").arg(title), suggested,
                                 QStringLiteral("Libro de hoja de cálculo (*.xlsx);;Texto CSV separado por ; (*.csv)"));
    if (chosen.isEmpty())
        return;
    const bool csv = chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!csv && !chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".xlsx");
    const std::filesystem::path file(chosen.toStdString());
    try {
        const ExportTable table = shownTable(view, title.toStdString(), headings);
        if (csv)
            writeCsvFile(table, file);
        else
            writeXlsxFile(table, file);
    } catch (const std::exception& e) {
        showFailure(parent, QStringLiteral("No se pudo exportar la lista"), e);
        return;
    }
    showSaved(parent, QStringLiteral("La lista se ha guardado en:"), file);
}

} // namespace pendolia::ui
