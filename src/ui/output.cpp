#include "ui/output.hpp"

#include <exception>

#include <QApplication>
#include <QPrinter>

#include "common/output_destination.hpp"
#include "data/session.hpp"
#include "render/page_renderer.hpp"
#include "ui/dialogs.hpp"

namespace pendolia::ui {

namespace {
std::optional<bool>& printerOverride()
{
    static std::optional<bool> value;
    return value;
}
} // namespace

void setPrinterAvailableOverride(std::optional<bool> available) { printerOverride() = available; }

void printPage(QWidget* parent, Session& session, const PageDocument& page, const QString& pdfName)
{
    try {
        if (printerOverride() ? *printerOverride() : printerAvailable()) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setDocName(qtext(page.title));
            QApplication::setOverrideCursor(Qt::BusyCursor);
            try {
                renderToPrinter(page, printer);
            } catch (...) {
                QApplication::restoreOverrideCursor();
                throw;
            }
            QApplication::restoreOverrideCursor();
            return;
        }
    } catch (const std::exception& e) {
        showFailure(parent, QStringLiteral("No se pudo imprimir"), e);
        return;
    }

    showMessage(parent, QStringLiteral("Aviso"),
                QStringLiteral("No hay ninguna impresora instalada.\nSe guardará como archivo PDF."));
    const QString suggested = QString::fromStdString((session.dataDir() / pdfName.toStdString()).string());
    const QString chosen = askSaveFile(parent, QStringLiteral("Guardar como PDF"), suggested,
                                       QStringLiteral("Documentos PDF (*.pdf)"));
    if (chosen.isEmpty())
        return;
    try {
        renderToPdf(page, std::filesystem::path(chosen.toStdString()));
    } catch (const std::exception& e) {
        showFailure(parent, QStringLiteral("No se pudo guardar el archivo PDF ") + chosen, e);
        return;
    }
    showMessage(parent, QStringLiteral("Aviso"),
                qtext(savedFileMessage(std::filesystem::path(chosen.toStdString()).filename().string())));
}

} // namespace pendolia::ui
