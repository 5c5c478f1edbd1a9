#pragma once
// Printed pages from the windows: a print preview from which the operator prints (choosing the
// printer and the copies) or saves a PDF file; when no printer is installed, straight to a PDF
// file the operator chooses.
#include <functional>
#include <optional>

#include <QString>

#include "common/page_model.hpp"
#include "ui/work_runner.hpp"

class QPrintPreviewDialog;
class QWidget;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

// Prints `page`; every failure is shown to the operator ("Aviso") and the window goes on.
// `pdfName` is the file name suggested when the page goes to a PDF file. With `work`, a PDF file
// is drawn and written on the window's worker thread (a long document must not freeze the window);
// the preview and the print dialog stay on the window's thread.
void printPage(QWidget* parent, Session& session, const PageDocument& page, const QString& pdfName,
               const WindowWork& work = {});

// Asks for a PDF file and writes the page there; true when written, or, with `work`, when its
// writing has started (its end is told when it comes).
bool savePagePdf(QWidget* parent, Session& session, const PageDocument& page, const QString& pdfName,
                 const WindowWork& work = {});

// Tests pin whether a printer is there (nullopt: ask the system), and look at the preview instead
// of showing it (the hook gets the dialog, which is not shown; an empty function shows it).
void setPrinterAvailableOverride(std::optional<bool> available);
void setPreviewHook(std::function<void(QPrintPreviewDialog&)> hook);

} // namespace pendolia::ui
