#pragma once
// Numbers in the text boxes of the windows.
#include <optional>
#include <string>

#include <QString>

namespace pendolia::ui {

// The number value of a box: the decimal number at the start of its text. The boxes show
// numbers with the system's decimal sign, so that sign is read as well as "." (otherwise a
// 12,5 shown by the window would be stored back as 12).
double boxNumber(const QString& text);

// A number as a box shows it: shortest plain form, the system's decimal sign.
QString numberText(double value);
// The same for a stored field; nullopt gives nullopt.
std::optional<QString> numberText(const std::optional<double>& value);

} // namespace pendolia::ui

class QLineEdit;

namespace pendolia::ui {

// At most `maxChars` characters can be typed into the box; unlike QLineEdit's maxLength, a
// longer value put there by the window is kept whole (and can still be shortened), so that a
// stored value is never cut just by being shown.
void limitTyping(QLineEdit* box, int maxChars);

} // namespace pendolia::ui
