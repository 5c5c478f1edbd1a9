/*
 * Implements printing and PDF saving for page documents. printPage decides whether a printer is
 * there, from the test override when set and from printerAvailable otherwise. With no printer it
 * falls back to savePagePdf; with one it opens a print preview whose paintRequested handler
 * renders the page and whose extra toolbar action saves a PDF. savePagePdf writes inline or, given
 * a WindowWork, on the worker thread, with any failure carried back in a shared exception_ptr. Two
 * function-local statics hold the test override and the preview hook, and every call shares them.
 */
#include "ui/output.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include "common/checked_write.hpp"
#include "common/output_destination.hpp"
#include "common/progress.hpp"
#include "data/session.hpp"
#include "render/page_renderer.hpp"
#include "ui/dialogs.hpp"

namespace pendolia::ui {

namespace {
// Function-local statics, set through setPrinterAvailableOverride and setPreviewHook, shared by
// every later print call.
std::optional<bool>& printerOverride()
{
    static std::optional<bool> value;
    return value;
}
std::function<void(QPrintPreviewDialog&)>& previewHook()
{
    static std::function<void(QPrintPreviewDialog&)> hook;
    return hook;
}
} // namespace

void setPrinterAvailableOverride(std::optional<bool> available) { printerOverride() = available; }
void setPreviewHook(std::function<void(QPrintPreviewDialog&)> hook) { previewHook() = std::move(hook); }

bool savePagePdf(QWidget* parent, Session& session, const PageDocument& page, const QString& pdfName,
                 const WindowWork& work)
{
    const QString suggested = QString::fromStdString((session.dataDir() / pdfName.toStdString()).string());
    const QString chosen = askSaveFile(parent, QStringLiteral("Guardar como PDF"), suggested,
                                       QStringLiteral("Documentos PDF (*.pdf)"));
    if (chosen.isEmpty())
        return false;
    const std::filesystem::path file(chosen.toStdString());
    const QString failed = QStringLiteral("No se pudo guardar el archivo PDF ") + chosen;
    if (work) {
        // The pages are drawn from a copy: the window may let go of its own meanwhile.
        auto failure = std::make_shared<std::exception_ptr>();
        work.run(
            QStringLiteral("Grabando el PDF, espere por favor. "),
            [document = page, file, failure] {
                try {
                    reportProgress("Grabando el PDF " + fullPathText(file));
                    renderToPdf(document, file);
                } catch (...) {
                    *failure = std::current_exception();
                }
            },
            [window = work.window, file, failed, failure] {
                if (!showWorkFailure(window, failed, *failure))
                    showSaved(window, qtext(savedFileMessage(file)), file);
            });
        // True here means only that the writing has started; success or failure is shown later by
        // the completion callback.
        return true;
    }
    // Inline path: only std::exception is caught, and its failure is shown before returning false.
    try {
        renderToPdf(page, file);
    } catch (const std::exception& e) {
        showFailure(parent, failed, e);
        return false;
    }
    showSaved(parent, qtext(savedFileMessage(file)), file);
    return true;
}

void printPage(QWidget* parent, Session& session, const PageDocument& page, const QString& pdfName,
               const WindowWork& work)
{
    bool printer = false;
    // If asking for the printer throws, the failure is shown and `printer` stays false, so the
    // page still goes to a PDF file.
    try {
        printer = printerOverride() ? *printerOverride() : printerAvailable();
    } catch (const std::exception& e) {
        showFailure(parent, QStringLiteral("No se pudo consultar la impresora"), e);
    }
    if (!printer) {
        showMessage(parent, QStringLiteral("Aviso"),
                    QStringLiteral("No hay ninguna impresora instalada.\nSe guardará como archivo PDF."));
        savePagePdf(parent, session, page, pdfName, work);
        return;
    }

    // The preview: the operator sees every page, then prints (choosing the printer and the
    // copies in the print dialog) or saves it as PDF.
    QPrinter device(QPrinter::HighResolution);
    device.setDocName(qtext(page.title));
    QPrintPreviewDialog preview(&device, parent);
    preview.setObjectName(QStringLiteral("VistaPrevia"));
    preview.setWindowTitle(QStringLiteral("Vista previa: %1").arg(qtext(page.title)));
    std::exception_ptr failure;
    // Rendering errors are stored instead of leaving the slot through the preview's event loop,
    // and are shown once the dialog has closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&page, &failure](QPrinter* p) {
        try {
            renderToPrinter(page, *p);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (auto* tools = preview.findChild<QToolBar*>()) {
        tools->addSeparator();
        QAction* pdf = tools->addAction(QStringLiteral("Guardar PDF"));
        pdf->setObjectName(QStringLiteral("GuardarPDF"));
        pdf->setToolTip(QStringLiteral("Guarda las páginas como archivo PDF"));
        // The references captured here stay valid because the modal preview lives only in this
        // scope; a saved or started PDF closes the preview.
        QObject::connect(pdf, &QAction::triggered, &preview, [&preview, &session, &page, &pdfName, &work] {
            if (savePagePdf(&preview, session, page, pdfName, work))
                preview.accept();
        });
    }
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // Worked example: an available area of 1920x1040 gives 900x980; a width of 800 gives 760.
        preview.resize(std::min(900, free.width() - 40), free.height() - 60);
    }
    // With a hook set, the dialog is handed over without being shown.
    if (previewHook())
        previewHook()(preview);
    else
        preview.exec();
    if (failure) {
        try {
            // The stored exception is rethrown only to read its message for the operator.
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            showFailure(parent, QStringLiteral("No se pudo imprimir"), e);
        }
    }
}

} // namespace pendolia::ui
