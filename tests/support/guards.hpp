#pragma once
// Scoped changes of process-wide settings for a test: each restores what it found when it dies,
// so a failing assertion in between does not carry the change into later tests.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/number_text.hpp"
#include "data/race_database.hpp"
#include "data/sqlite_db.hpp"

namespace pendolia::test {

// Pins the decimal sign of shown numbers ('.' or ','; 0 follows the locale).
class PinnedDecimalSign {
public:
    explicit PinnedDecimalSign(char sign) : saved_(pinnedDecimalSign()) { setDecimalSign(sign); }
    ~PinnedDecimalSign() { setDecimalSign(saved_); }
    PinnedDecimalSign(const PinnedDecimalSign&) = delete;
    PinnedDecimalSign& operator=(const PinnedDecimalSign&) = delete;

private:
    char saved_;
};

// The longest a race-database reading child may stay silent.
class JetReadTimeout {
public:
    explicit JetReadTimeout(std::chrono::milliseconds timeout) : saved_(jetReadTimeout()) { setJetReadTimeout(timeout); }
    ~JetReadTimeout() { setJetReadTimeout(saved_); }
    JetReadTimeout(const JetReadTimeout&) = delete;
    JetReadTimeout& operator=(const JetReadTimeout&) = delete;

private:
    std::chrono::milliseconds saved_;
};

// How long the settings and work databases opened meanwhile wait for another program's lock.
class StoreBusyTimeout {
public:
    explicit StoreBusyTimeout(std::chrono::milliseconds timeout) : saved_(sql::busyTimeout())
    {
        sql::setBusyTimeout(timeout);
    }
    ~StoreBusyTimeout() { sql::setBusyTimeout(saved_); }
    StoreBusyTimeout(const StoreBusyTimeout&) = delete;
    StoreBusyTimeout& operator=(const StoreBusyTimeout&) = delete;

private:
    std::chrono::milliseconds saved_;
};

// Where race databases are read (a child process or this one).
class JetReadingMode {
public:
    explicit JetReadingMode(JetReading mode) : saved_(jetReading()) { setJetReading(mode); }
    ~JetReadingMode() { setJetReading(saved_); }
    JetReadingMode(const JetReadingMode&) = delete;
    JetReadingMode& operator=(const JetReadingMode&) = delete;

private:
    JetReading saved_;
};

// An environment variable set (or, with nullopt, removed) for the guard's life.
class EnvVar {
public:
    EnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str()))
            saved_ = old;
        apply(value);
    }
    ~EnvVar() { apply(saved_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace pendolia::test
