#pragma once
// Writing big files to disk early: while one of these lives, the system is asked every few
// milliseconds to start writing the changed pages of some files to disk, without waiting for
// it. A sync that must come afterwards (SQLite's, making a build durable) then finds most of the
// pages written already instead of writing them all while the program waits. Nothing about what
// reaches the disk changes, only when. On systems without the means it does nothing.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace pendolia {

class EarlyWriteback {
public:
    // Files that do not exist yet are looked for again at each turn.
    explicit EarlyWriteback(std::vector<std::filesystem::path> files);
    ~EarlyWriteback(); // stops asking and waits for the thread
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;

private:
    void run();
    std::vector<std::filesystem::path> files_;
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace pendolia
