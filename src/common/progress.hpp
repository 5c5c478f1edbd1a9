#pragma once
// Progress of long work (reading a season, building a category, writing a race database). The
// engines report steps; whoever started the work may listen on the same thread (pendolia-cli shows
// a line on a terminal, a window its progress bar) or not at all, in which case a report costs one
// check. A listener may also stop the work: it throws WorkCancelled from a report, and the work
// unwinds as from any failure (a build's transaction rolls back, nothing is written).
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace pendolia {

struct ProgressStep {
    std::string_view stage; // what is being done, in the operator's words ("Leyendo C:\Datos\pal07.mdb")
    std::uint64_t done = 0;  // units done so far (rows, races, tables)
    std::uint64_t total = 0; // units in all; 0 when not known
    bool pulse = false;      // nothing new to show: only says the work still runs (see progressPulse)
};

// The work was stopped by whoever started it (the operator's "Cancelar").
class WorkCancelled : public std::runtime_error {
public:
    WorkCancelled() : std::runtime_error("cálculo cancelado") {}
};

using ProgressSink = std::function<void(const ProgressStep&)>;

// Hands a step to the listener of the calling thread, if there is one.
void reportProgress(std::string_view stage, std::uint64_t done = 0, std::uint64_t total = 0);

// Says the work still runs without a new step to show (a race-database reader's heartbeat while
// it passes over rows it does not keep), so that a listener can stop it there.
void progressPulse();

// True while a listener listens on this thread (to skip composing a stage text nobody reads).
bool progressWanted();

// Listens to the steps reported on this thread while it lives; an earlier listener is put back
// when it ends.
class ProgressListener {
public:
    explicit ProgressListener(ProgressSink sink);
    ~ProgressListener();
    ProgressListener(const ProgressListener&) = delete;
    ProgressListener& operator=(const ProgressListener&) = delete;

private:
    ProgressSink sink_;
    ProgressListener* previous_;
};

} // namespace pendolia
