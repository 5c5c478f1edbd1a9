#pragma once
// One field value read from a database: Null, text, number or date/time; Null is kept apart
// from the empty text.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/date_time.hpp"

namespace pendolia {

class Value {
public:
    Value() = default;
    Value(std::string text) : v_(std::move(text)) {}
    Value(const char* text) : v_(std::string(text)) {}
    Value(double number) : v_(number) {}
    Value(DateTime date) : v_(date) {}
    static Value null() { return {}; }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    // A stored text equal to `text` (a number or date never is), without copying it.
    bool isText(std::string_view text) const
    {
        const auto* stored = std::get_if<std::string>(&v_);
        return stored && *stored == text;
    }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isDate() const { return std::holds_alternative<DateTime>(v_); }

    // The value as a text, the one conversion every text field uses: Null -> "", number ->
    // plainNumber(), date -> shortDate() (DD/MM/YYYY[ HH:MM:SS]).
    std::string text() const&;
    // The same, taking a stored text instead of copying it (the value is left with an empty text).
    std::string text() &&;
    // Number: Null -> nullopt; number as is; text -> numberValue() of it (an empty or non-numeric
    // text gives nullopt, not 0, so that a damaged field never counts as a real 0);
    // date -> Jet days.
    std::optional<double> number() const;
    // Date: a date value, or a text in ISO or DD/MM/YYYY form; otherwise nullopt.
    std::optional<DateTime> date() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::string, double, DateTime> v_;
};

} // namespace pendolia
