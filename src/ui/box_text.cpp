#include "ui/box_text.hpp"

#include "common/number_text.hpp"

namespace pendolia::ui {

double boxNumber(const QString& text)
{
    std::string s = text.toStdString();
    const char sign = decimalSign();
    if (sign != '.') {
        for (char& c : s)
            if (c == sign) {
                c = '.';
                break;
            }
    }
    return numberValue(s);
}

QString numberText(double value)
{
    return QString::fromStdString(localiseDecimal(plainNumber(value), decimalSign()));
}

std::optional<QString> numberText(const std::optional<double>& value)
{
    if (!value)
        return std::nullopt;
    return numberText(*value);
}

} // namespace pendolia::ui

#include <QLineEdit>
#include <QValidator>

namespace pendolia::ui {

namespace {
// QLineEdit undoes an edit that turns acceptable input into invalid input, but lets any edit
// through while the text is already invalid; so a value put there by the window that is longer
// than the limit stays whole and can be shortened, while typing past the limit is refused.
class TypingLimit : public QValidator {
public:
    TypingLimit(QObject* parent, int maxChars) : QValidator(parent), max_(maxChars) {}
    State validate(QString& input, int&) const override
    {
        return input.size() <= max_ ? Acceptable : Invalid;
    }

private:
    int max_;
};
} // namespace

void limitTyping(QLineEdit* box, int maxChars) { box->setValidator(new TypingLimit(box, maxChars)); }

} // namespace pendolia::ui
