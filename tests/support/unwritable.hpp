#pragma once
// A file or folder that the current user cannot change, for the tests of outputs and stores that
// meet one. File modes stop an ordinary user but not root, so the way depends on who runs the
// tests: for an ordinary user the write permissions are taken away; for root the file gets the
// immutable attribute (as `chattr +i` sets it) or, where its file system has none, a read-only
// bind mount over it. Everything is put back when the object dies.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace pendolia::test {

class Unwritable {
public:
    explicit Unwritable(std::filesystem::path path);
    ~Unwritable();
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    // Whether the path is now unwritable; if not, why() says why it could not be made so.
    bool on() const { return how_ != How::None; }
    const std::string& why() const { return why_; }

private:
    enum class How { None, Permissions, Immutable, ReadOnlyMount };
    void restore();
    std::filesystem::path path_;
    How how_ = How::None;
    std::filesystem::perms saved_{};
    std::string why_;
};

} // namespace pendolia::test

// Makes `path` unwritable for the rest of the scope, or skips the test saying why it cannot be.
#define MAKE_UNWRITABLE(guard, path)                                                                                   \
    ::pendolia::test::Unwritable guard(path);                                                                          \
    if (!guard.on())                                                                                                   \
    GTEST_SKIP() << guard.why()
