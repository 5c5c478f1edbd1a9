#include "ui/dialogs.hpp"

#include <QFileDialog>
#include <QMessageBox>

namespace pendolia::ui {

namespace {
DialogHooks& hooks()
{
    static DialogHooks h;
    return h;
}
} // namespace

void setDialogHooks(DialogHooks h) { hooks() = std::move(h); }

void showMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon)
{
    if (hooks().message) {
        hooks().message(title, text, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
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
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                    const QString& filter)
{
    if (hooks().saveFile)
        return hooks().saveFile(caption, suggestedPath);
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

void showFailure(QWidget* parent, const QString& what, const std::exception& error)
{
    showMessage(parent, QStringLiteral("Aviso"), what + QStringLiteral(":\n") + QString::fromUtf8(error.what()),
                MessageIcon::Warning);
}

} // namespace pendolia::ui
