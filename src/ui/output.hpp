#pragma once
// Printed pages from the windows: to the system printer, or, when no printer is installed, to a
// PDF file the operator chooses.
#include <optional>

#include <QString>

#include "common/page_model.hpp"

class QWidget;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

// Prints `page`; every failure is shown to the operator ("Aviso") and the window goes on.
// `pdfName` is the file name suggested when the page goes to a PDF file.
void printPage(QWidget* parent, Session& session, const PageDocument& page, const QString& pdfName);

// Tests pin whether a printer is there (nullopt: ask the system).
void setPrinterAvailableOverride(std::optional<bool> available);

} // namespace pendolia::ui
