#pragma once
// Every message box and file prompt of the windows goes through here, so that the windows stay
// usable when something fails and the tests can answer the questions instead of a person.
#include <exception>
#include <filesystem>
#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace pendolia::ui {

enum class MessageIcon { Information, Warning, Critical };

// An operator-facing message with one OK button.
void showMessage(QWidget* parent, const QString& title, const QString& text,
                 MessageIcon icon = MessageIcon::Information);

// A Yes/No question; true for Yes.
bool askYesNo(QWidget* parent, const QString& title, const QString& text);

// A question with several answers (button captions, accelerators in them); the index of the one
// chosen, the last one when the box is closed otherwise.
int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& answers);

// A save-file prompt; the chosen path, or an empty text when the operator cancels.
QString askSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                    const QString& filter);

// A file was written: `text`, then the full path unless `text` names it already; the operator may
// open the folder that holds it.
void showSaved(QWidget* parent, const QString& text, const std::filesystem::path& file);

// Before a file is replaced: true when `file` does not exist or the operator agrees to replace it.
bool confirmReplace(QWidget* parent, const std::filesystem::path& file);

// A failure of a library call: the message names what failed ("what") and the reason the
// library gave; title "Aviso". The program goes on.
void showFailure(QWidget* parent, const QString& what, const std::exception& error);

// Replacements for the dialogs above (tests). An empty function keeps the real dialog.
struct DialogHooks {
    std::function<void(const QString& title, const QString& text, MessageIcon icon)> message;
    std::function<bool(const QString& title, const QString& text)> yesNo;
    std::function<int(const QString& title, const QString& text, const QStringList& answers)> choice;
    std::function<QString(const QString& caption, const QString& suggestedPath)> saveFile;
    // The folder of a written file is to be opened (the operator chose "Abrir carpeta").
    std::function<bool(const QString& folder)> openFolder;
};
void setDialogHooks(DialogHooks hooks);

// Qt's own texts (standard buttons, file and print dialogs, the menus of text boxes) in Spanish,
// from the translations installed with Qt (Debian qt6-translations-l10n). False when they are
// not installed; the program then goes on with Qt's English.
bool installSpanishTranslations();

// Text of a UTF-8 std::string for the widgets, and back.
inline QString qtext(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string stdtext(const QString& text) { return text.toStdString(); }

} // namespace pendolia::ui
