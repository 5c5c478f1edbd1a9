/*
 * Keeps, per thread, the innermost ProgressListener and a pointer to its sink. Each listener saves
 * the one it replaced and restores it when destroyed, so listeners nest and must end in the
 * reverse order they began. Reports reach only the innermost one.
 */
#include "common/progress.hpp"

namespace pendolia {

namespace {

thread_local ProgressListener* current = nullptr;
thread_local const ProgressSink* currentSink = nullptr;

} // namespace

void reportProgress(std::string_view stage, std::uint64_t done, std::uint64_t total)
{
    if (currentSink && *currentSink)
        (*currentSink)(ProgressStep{stage, done, total});
}

void progressPulse()
{
    if (currentSink && *currentSink)
        (*currentSink)(ProgressStep{{}, 0, 0, true});
}

bool progressWanted() { return currentSink && *currentSink; }

ProgressListener::ProgressListener(ProgressSink sink) : sink_(std::move(sink)), previous_(current)
{
    current = this;
    currentSink = &sink_;
}

ProgressListener::~ProgressListener()
{
    current = previous_;
    currentSink = previous_ ? &previous_->sink_ : nullptr;
}

} // namespace pendolia
