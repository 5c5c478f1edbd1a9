#pragma once
// The progress line of pendolia-cli: on a terminal, long work shows what it is doing on one line of
// stderr that is rewritten in place and erased when the work ends.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

#include "common/progress.hpp"

namespace pendolia::cli {

class ProgressLine {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `width`: the terminal's columns; the line is cut to fit (a wrapped line cannot be rewritten).
    // Updates of the same stage come at most once per `interval`; a new stage shows at once.
    explicit ProgressLine(std::ostream& err, std::size_t width = 80,
                          std::chrono::milliseconds interval = std::chrono::milliseconds(100),
                          Clock clock = [] { return std::chrono::steady_clock::now(); });
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(const ProgressStep& step);
    // Erases the line, if one is shown, so that what follows starts on a clean line.
    void finish();

    // The text of a step: "Leyendo pal07.mdb", "Leyendo pal07.mdb: 12288", "Escribiendo: 3 de 4".
    static std::string text(const ProgressStep& step);

private:
    std::ostream& err_;
    std::size_t width_;
    std::chrono::milliseconds interval_;
    Clock clock_;
    std::string stage_;
    std::chrono::steady_clock::time_point last_{};
    bool shown_ = false;
};

} // namespace pendolia::cli
