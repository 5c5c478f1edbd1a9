#pragma once
// Draws a page-model document on a printer or into a PDF file (A4), in a fixed-pitch font whose
// character width is that of "Courier New", so the columns the layouts count land on paper.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/page_model.hpp"

class QPagedPaintDevice;
class QPrinter;

namespace pendolia {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the layout starts on the paper, in inches: a printer's printable area begins about a
// quarter of an inch from the edge, and the layouts bring their own indent (10 blanks). A layout
// line wider than the space between the side margins shrinks the whole document evenly (columns
// keep their places relative to each other); a page longer than the paper goes on to a new page.
struct PageMargins {
    double left = 0.25;
    double right = 0.25;
    double top = 0.5;
    double bottom = 0.5;
};

// Fonts need a Qt GUI application object. Makes one when there is none; with `offscreen` (or
// when there is no display: neither DISPLAY nor WAYLAND_DISPLAY set) and QT_QPA_PLATFORM unset,
// it uses the "offscreen" platform. Throws RenderError when a non-GUI Qt application exists.
void ensureGuiApplication(bool offscreen = false);

// The font family drawn for the family a document asks for: that family when it is installed,
// else "Courier New", else "Liberation Mono" (its metric twin, Debian fonts-liberation), else the
// system's fixed-pitch font.
std::string renderFontFamily(const std::string& wanted = "Courier New");

// The document on any paged device (a QPrinter or a QPdfWriter set up by the caller for A4).
// Each page of the document starts a new sheet. Throws RenderError when the device cannot be
// painted on.
void renderToDevice(const PageDocument& document, QPagedPaintDevice& device, const PageMargins& margins = {});

// The document as an A4 PDF file: drawn in memory, then written as a checked write (an earlier
// file stays whole when writing fails). Throws RenderError naming the file when the document
// cannot be drawn, FileWriteError (common/checked_write.hpp) when it cannot be written.
void renderToPdf(const PageDocument& document, const std::filesystem::path& file, const PageMargins& margins = {});

// The document on a printer (A4, full page; the margins above place it). Throws RenderError.
void renderToPrinter(const PageDocument& document, QPrinter& printer, const PageMargins& margins = {});

// Whether the system has at least one printer installed.
bool printerAvailable();

} // namespace pendolia
