/*
 * Draws one status line on stderr that is rewritten in place: show prints a step's text after a
 * carriage return and an erase-to-end-of-line sequence, and drops updates of the same stage that
 * come sooner than the interval. finish, or the destructor, erases the line. The clock is passed
 * in, so the rate limit can be driven without real time.
 */
#include "cli/progress_line.hpp"

#include <ostream>

#include "common/utf8.hpp"

namespace pendolia::cli {

// A width below 2 is raised to 2, so width_ - 1 in show always leaves at least one column.
ProgressLine::ProgressLine(std::ostream& err, std::size_t width, std::chrono::milliseconds interval, Clock clock)
    : err_(err), width_(width < 2 ? 2 : width), interval_(interval), clock_(std::move(clock))
{
}

ProgressLine::~ProgressLine() { finish(); }

std::string ProgressLine::text(const ProgressStep& step)
{
    std::string t(step.stage);
    if (step.total > 0)
        t += ": " + std::to_string(step.done) + " de " + std::to_string(step.total);
    else if (step.done > 0)
        t += ": " + std::to_string(step.done);
    return t;
}

void ProgressLine::show(const ProgressStep& step)
{
    if (step.pulse)
        return; // nothing new to show
    const auto now = clock_();
    const bool newStage = !shown_ || step.stage != stage_;
    // For example, with a 100 ms interval and the last update at t=0, a step of the same stage at
    // t=40 ms is dropped and one at t=120 ms is drawn.
    if (!newStage && now - last_ < interval_)
        return;
    stage_ = std::string(step.stage);
    last_ = now;
    // One column stays free: a line that fills the last column moves the cursor on some terminals.
    std::string line = text(step);
    line.resize(utf8::offsetOf(line, width_ - 1));
    err_ << '\r' << line << "\x1b[K" << std::flush;
    shown_ = true;
}

void ProgressLine::finish()
{
    if (!shown_)
        return;
    err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

} // namespace pendolia::cli
