#include "common/early_writeback.hpp"

#include <chrono>
#include <system_error>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pendolia {

EarlyWriteback::EarlyWriteback(std::vector<std::filesystem::path> files) : files_(std::move(files))
{
#ifdef __linux__
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to spare: the syncs do all the writing, as they would anyway.
    }
#endif
}

EarlyWriteback::~EarlyWriteback()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void EarlyWriteback::run()
{
#ifdef __linux__
    std::vector<int> fds(files_.size(), -1);
    std::unique_lock<std::mutex> hold(lock_);
    while (!stop_) {
        hold.unlock();
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (fds[i] < 0)
                fds[i] = ::open(files_[i].c_str(), O_RDONLY | O_CLOEXEC);
            // Starts the writing of the pages not being written yet; returns without waiting.
            // A failure only means the later sync does all the writing, as it would anyway.
            if (fds[i] >= 0)
                (void)::sync_file_range(fds[i], 0, 0, SYNC_FILE_RANGE_WRITE);
        }
        hold.lock();
        stopped_.wait_for(hold, std::chrono::milliseconds(4), [this] { return stop_; });
    }
    hold.unlock();
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
#endif
}

} // namespace pendolia
