/*
 * Draws a page-model document on a paged Qt device. Every line is first placed in character cells
 * of a fixed-pitch font, measuring its width. The widest line over all pages then sets one scale
 * for the whole document. Pages are then painted, with overflowing lines continued on extra
 * sheets. The PDF and printer entry points set up A4 on their device and wrap any RenderError with
 * the file or printer name.
 */
#include "render/page_renderer.hpp"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <system_error>
#include <utility>

#include "common/patterns.hpp"

namespace fs = std::filesystem;

namespace pendolia {

namespace {

// Case-insensitive check against the installed families.
bool hasFamily(const QString& family)
{
    const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

// The fonts of one document on one device, with the width of one character cell.
class FontSet {
public:
    // The device is used only for font metrics; FontSet does not own it.
    FontSet(QString family, QPaintDevice* device) : family_(std::move(family)), device_(device) {}

    struct Entry {
        QFont font;
        double cell = 0;   // advance of one character
        double ascent = 0;
    };

    // Cached per (size, bold). Entries live in a std::map, whose nodes never move, so the pointers
    // PlacedText keeps to them stay valid while the set lives.
    const Entry& get(double pointSize, bool bold)
    {
        const auto key = std::make_pair(pointSize, bold);
        auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second;
        QFont font(family_);
        font.setPointSizeF(pointSize);
        font.setBold(bold);
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF metrics(font, device_);
        // The advance of '0' is taken as the width of every character, which holds for a
        // fixed-pitch font.
        Entry entry{font, metrics.horizontalAdvance(QChar(u'0')), metrics.ascent()};
        return cache_.emplace(key, std::move(entry)).first->second;
    }

private:
    QString family_;
    QPaintDevice* device_;
    std::map<std::pair<double, bool>, Entry> cache_;
};

// x is in unscaled device units from the line's start.
struct PlacedText {
    double x = 0; // from the start of the line
    const FontSet::Entry* font = nullptr;
    QString text;
};

struct PlacedLine {
    std::vector<PlacedText> items;
    double width = 0;
    double height = 0; // device units
    double ascent = 0;
    bool centred = false;
};

// Sets the items of a line one after the other; "n blanks" and "move to column n" count cells of
// the item's own font, so a column means the same place whatever came before it.
PlacedLine placeLine(const PageLine& line, FontSet& fonts, double dpiY)
{
    PlacedLine placed;
    placed.centred = line.centred;
    double size = line.pointSize;
    double x = 0;
    // The ascent starts from the line's own size so the baseline is at least that deep, then grows
    // with larger steps.
    placed.ascent = fonts.get(line.pointSize, false).ascent;
    for (const PageStep& step : line.steps) {
        const FontSet::Entry& font = fonts.get(step.pointSize, step.bold);
        size = std::max(size, step.pointSize);
        placed.ascent = std::max(placed.ascent, font.ascent);
        switch (step.kind) {
        case PageStep::Kind::Text:
            placed.items.push_back({x, &font, QString::fromStdString(step.text)});
            // The advance is counted in characters times the cell, not measured from the text.
            x += static_cast<double>(textLength(step.text)) * font.cell;
            break;
        case PageStep::Kind::Blanks:
            x += std::max(0, step.count) * font.cell;
            break;
        case PageStep::Kind::Column:
            // Column n starts n - 1 cells in and never moves x back: with a cell of 10 units,
            // column 11 sets x to at least 100.
            x = std::max(x, std::max(0, step.count - 1) * font.cell);
            break;
        }
    }
    placed.width = x;
    // Twips are 1/1440 inch: 240 twips at 1200 dpi is 200 device units.
    placed.height = lineHeightTwips(size) * dpiY / 1440.0;
    return placed;
}

} // namespace

void ensureGuiApplication(bool offscreen)
{
    // An existing application is used only if it is a QGuiApplication, since fonts need one.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (!qobject_cast<QGuiApplication*>(app))
            throw RenderError("para imprimir hace falta una aplicación gráfica de Qt");
        return;
    }
    // "offscreen" is chosen only while QT_QPA_PLATFORM is unset, so an explicit platform wins.
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if ((offscreen || noDisplay) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because Qt keeps using argc and argv for the application's whole life.
    static int argc = 1;
    static char name[] = "pendolia";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt's own globals must not outlive it at exit.
    new QGuiApplication(argc, argv);
}

std::string renderFontFamily(const std::string& wanted)
{
    ensureGuiApplication();
    // An empty wanted family is skipped; "Courier New" may be tried twice, which is harmless.
    for (const QString& family : {QString::fromStdString(wanted), QStringLiteral("Courier New"),
                                 QStringLiteral("Liberation Mono")}) {
        if (!family.isEmpty() && hasFamily(family))
            return family.toStdString();
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
}

void renderToDevice(const PageDocument& document, QPagedPaintDevice& device, const PageMargins& margins)
{
    ensureGuiApplication();
    const QString family = QString::fromStdString(renderFontFamily(document.fontFamily));
    // Margins in inches times the logical DPI give device units.
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    const double left = margins.left * dpiX;
    const double top = margins.top * dpiY;
    const double usableWidth = device.width() - (margins.left + margins.right) * dpiX;
    const double usableHeight = device.height() - (margins.top + margins.bottom) * dpiY;
    if (usableWidth <= 0 || usableHeight <= 0)
        throw RenderError("la página es demasiado pequeña para sus márgenes");

    FontSet fonts(family, &device);
    std::vector<std::vector<PlacedLine>> pages;
    double widest = 0;
    for (const Page& page : document.pages) {
        auto& placed = pages.emplace_back();
        for (const PageLine& line : page.lines) {
            placed.push_back(placeLine(line, fonts, dpiY));
            widest = std::max(widest, placed.back().width);
        }
    }
    // A line wider than the paper shrinks the whole document, so nothing is cut off and every
    // page keeps the same scale.
    const double scale = widest > usableWidth ? usableWidth / widest : 1.0;
    // Painting happens under painter.scale, so the usable area is divided by the scale to get it
    // in placement units. Usable 9000 with widest 10000 gives scale 0.9 and width 10000.
    const double width = usableWidth / scale;
    const double bottom = usableHeight / scale;

    QPainter painter;
    if (!painter.begin(&device))
        throw RenderError("no se pudo empezar a imprimir en el dispositivo");
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    // Each sheet resets the transform so the translate and scale do not pile up from sheet to
    // sheet.
    const auto startSheet = [&] {
        painter.resetTransform();
        painter.translate(left, top);
        painter.scale(scale, scale);
    };
    bool firstSheet = true;
    for (const auto& page : pages) {
        // The device begins on its first sheet, so only later document pages call newPage.
        if (!firstSheet && !device.newPage()) {
            painter.end();
            throw RenderError("no se pudo empezar una página nueva");
        }
        firstSheet = false;
        startSheet();
        double y = 0;
        for (const PlacedLine& line : page) {
            // What does not fit goes on to the next sheet, as a printer would do it.
            if (y > 0 && y + line.height > bottom) {
                if (!device.newPage()) {
                    painter.end();
                    throw RenderError("no se pudo empezar una página nueva");
                }
                startSheet();
                y = 0;
            }
            // A centred line wider than the space starts at the left edge.
            const double x0 = line.centred ? std::max(0.0, (width - line.width) / 2) : 0.0;
            for (const PlacedText& item : line.items) {
                painter.setFont(item.font->font);
                // drawText takes the baseline point, so adding the line's ascent puts its tallest
                // glyph's top at y.
                painter.drawText(QPointF(x0 + item.x, y + line.ascent), item.text);
            }
            y += line.height;
        }
    }
    if (!painter.end())
        throw RenderError("no se pudo terminar la impresión");
}

void renderToPdf(const PageDocument& document, const fs::path& file, const PageMargins& margins)
{
    ensureGuiApplication();
    std::random_device random;
    // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    // The temporary file sits in the target's folder, hidden by the leading dot with a random
    // number in its name, so the final rename stays in one folder.
    const fs::path temp = file.parent_path() / ("." + file.filename().string() + "." + std::to_string(random()) + ".tmp");
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    std::error_code ec;
    try {
        {
            // The writer's block ends before the file is checked and renamed.
            QPdfWriter writer(QString::fromStdString(temp.string()));
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            // At 1200 dpi the margins and line heights come out in fine device units.
            writer.setResolution(1200);
            writer.setTitle(QString::fromStdString(document.title));
            writer.setCreator(QStringLiteral("Pendolia"));
            renderToDevice(document, writer, margins);
        }
        // A missing or empty temporary file counts as a failed drawing.
        if (!fs::exists(temp, ec) || fs::file_size(temp, ec) == 0)
            throw RenderError("no se ha escrito nada");
        // The finished file replaces the target only here, so a failure before this leaves an
        // earlier target file untouched.
        fs::rename(temp, file, ec);
        if (ec)
            throw RenderError(ec.message());
    } catch (const RenderError& e) {
        // The temporary file is removed, with any error from the removal ignored, and the error is
        // thrown again naming the target file.
        fs::remove(temp, ec);
        throw RenderError("no se pudo grabar el archivo PDF " + file.string() + ": " + e.what());
    }
}

void renderToPrinter(const PageDocument& document, QPrinter& printer, const PageMargins& margins)
{
    ensureGuiApplication();
    // Full page puts the device origin at the paper's corner, so only PageMargins places the
    // layout.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QString::fromStdString(document.title));
    try {
        renderToDevice(document, printer, margins);
    } catch (const RenderError& e) {
        // The message names the printer the document was sent to.
        throw RenderError("no se pudo imprimir en " + printer.printerName().toStdString() + ": " + e.what());
    }
}

bool printerAvailable()
{
    // Needs the GUI application before Qt can list printers.
    ensureGuiApplication();
    return !QPrinterInfo::availablePrinters().isEmpty();
}

} // namespace pendolia
