/*
 * Implements the program's message boxes and save-file prompt. Each function first checks one
 * process-wide DialogHooks record and, when the matching function is set, calls it instead of
 * building a QMessageBox or QFileDialog. setDialogHooks replaces that record as a whole, so it
 * affects every later call. showSaved and confirmReplace turn a path into an absolute, normalised
 * text before showing it. showFailure goes through showMessage, so the message hook applies to it
 * too, and installSpanishTranslations loads Qt's own Spanish texts once per process.
 */
#include "ui/dialogs.hpp"

#include <vector>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace pendolia::ui {

namespace {
DialogHooks& hooks()
{
    // A function-local static is built on first use, so hooks set before any window exists are
    // seen by every later call.
    static DialogHooks h;
    return h;
}
} // namespace

bool installSpanishTranslations()
{
    // Only a successful load is remembered; after a failure it stays null, so a later call tries
    // again.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    // Parented to the application object, which keeps it alive once installed; when loading fails
    // it is deleted at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

// Replaces every hook at once: a field left empty in `h` brings back the real dialog for that
// kind.
void setDialogHooks(DialogHooks h) { hooks() = std::move(h); }

void showMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    // The hook gets no parent, and nothing is shown on screen.
    if (hooks().message) {
        hooks().message(title, text, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    // Any value other than Information or Warning gives the Critical icon.
    box.setIcon(icon == MessageIcon::Information ? QMessageBox::Information
                : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                 : QMessageBox::Critical);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    if (hooks().yesNo)
        return hooks().yesNo(title, text);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Yes is the default, so Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& answers)
{
    if (hooks().choice)
        return hooks().choice(title, text, answers);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    std::vector<QPushButton*> buttons;
    for (const QString& a : answers)
        buttons.push_back(box.addButton(a, QMessageBox::ActionRole));
    // The first answer is the default and Esc picks the last. With answers {"&Guardar",
    // "&Descartar", "&Cancelar"}, Esc clicks "&Cancelar" and 2 is returned.
    if (!buttons.empty()) {
        box.setDefaultButton(buttons.front());
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // This is reached when no listed button was clicked. With an empty list it gives -1.
    return static_cast<int>(answers.size()) - 1;
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                    const QString& filter)
{
    // The hook gets the caption and suggested path but not the filter.
    if (hooks().saveFile)
        return hooks().saveFile(caption, suggestedPath);
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

void showSaved(QWidget* parent, const QString& text, const std::filesystem::path& file)
{
    std::error_code ec;
    // If the absolute path cannot be formed, the path is shown as it was given.
    std::filesystem::path full = std::filesystem::absolute(file, ec).lexically_normal();
    if (ec)
        full = file;
    const QString path = QString::fromStdString(full.string());
    const QString folder = QString::fromStdString(full.parent_path().string());
    // A text that names the file already ("EL Archivo <ruta> ha sido Grabado") is shown alone.
    const QString message = text.contains(path) ? text : text + QStringLiteral("\n") + path;
    // Under a hook, the combined text is reported with the title "Aviso" and no folder choice is
    // offered.
    if (hooks().message) {
        hooks().message(QStringLiteral("Aviso"), message, MessageIcon::Information);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Aviso"));
    box.setText(message);
    box.setIcon(QMessageBox::Information);
    QPushButton* ok = box.addButton(QStringLiteral("&Aceptar"), QMessageBox::AcceptRole);
    QPushButton* open = box.addButton(QStringLiteral("Abrir &carpeta"), QMessageBox::ActionRole);
    box.setDefaultButton(ok);
    box.exec();
    // The folder opens only when "Abrir carpeta" was pressed; the bool returned by the openFolder
    // hook is not used.
    if (box.clickedButton() == open) {
        if (hooks().openFolder)
            hooks().openFolder(folder);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
}

bool confirmReplace(QWidget* parent, const std::filesystem::path& file)
{
    std::error_code ec;
    // exists() with an error code returns false when the check itself fails, so that case also
    // counts as free to write.
    if (!std::filesystem::exists(file, ec))
        return true;
    return askYesNo(parent, QStringLiteral("Atención"),
                    QStringLiteral("El archivo %1 ya existe.\n¿Desea reemplazarlo?")
                        .arg(QString::fromStdString(std::filesystem::absolute(file, ec).lexically_normal().string())));
}

void showFailure(QWidget* parent, const QString& what, const std::exception& error)
{
    // Example: what "No se pudo grabar" and a reason "disk full" give "No se pudo grabar:\ndisk
    // full".
    showMessage(parent, QStringLiteral("Aviso"), what + QStringLiteral(":\n") + QString::fromUtf8(error.what()),
                MessageIcon::Warning);
}

} // namespace pendolia::ui
