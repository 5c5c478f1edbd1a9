/*
 * Runs libmdb reading in a forked child and carries its results to the parent over a pipe.
 * startChild forks; the child's `body` writes frames into a ChildSink, which batches them and adds
 * 'P' heartbeats on a pace derived from g_timeout. The parent takes frames through
 * ChildSource::next, which waits at most g_timeout for each piece of data and reaps the child
 * after 'D' or 'E'. readOnThreads drives several sources at once on threads, and a shared stop
 * pipe wakes every wait when the outcome is known.
 */
#include "data/jet_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "data/jet_checks.hpp"
#include "data/race_database.hpp"

namespace pendolia {

namespace {

// Read when a ChildSink is built (its pace) and at each poll in ChildSource::ensure, so a new
// value applies to sinks built, and waits begun, after setJetReadTimeout.
std::chrono::milliseconds g_timeout{20000};

// How often a busy child makes itself heard: a quarter of the silence limit, 200 ms at most.
std::chrono::steady_clock::duration heartbeatPace()
{
    const auto pace = std::min<std::chrono::milliseconds>(g_timeout / 4, std::chrono::milliseconds(200));
    return std::max<std::chrono::milliseconds>(pace, std::chrono::milliseconds(1));
}

} // namespace

void setJetReadTimeout(std::chrono::milliseconds timeout)
{
    g_timeout = timeout;
}

std::chrono::milliseconds jetReadTimeout()
{
    return g_timeout;
}

namespace jet {

ChildSink::ChildSink(int fd) : fd_(fd), pace_(heartbeatPace()), due_(coarseNow() + pace_)
{
    // Room for a full batch plus one more row, so appending rarely reallocates before flush()
    // empties the buffer.
    buf_.reserve(kFlushAt + 4096);
}

void ChildSink::close()
{
    // Counts the bytes after the frame's 5-byte header: a frame begun at 10 in a 23-byte buffer
    // holds 8 payload bytes.
    const auto length = static_cast<std::uint32_t>(buf_.size() - frame_ - 5);
    std::memcpy(buf_.data() + frame_ + 1, &length, 4);
}

void ChildSink::end()
{
    close();
    // The last frame ('D' or 'E') ends what the child says: no 'P' comes after it.
    const char kind = buf_[frame_];
    // A 'D' or 'E' frame is only flushed here once the batch is full; startChild's final flush()
    // sends it otherwise.
    if (kind != 'D' && kind != 'E' && paceDue())
        flushPaced();
    else if (buf_.size() >= kFlushAt)
        flush();
}

void ChildSink::putValue(const Value& v)
{
    if (v.isNull()) {
        putU8(kNull);
    } else if (v.isNumber()) {
        putU8(kNumber);
        const double d = *v.number();
        putBytes(&d, sizeof d);
    } else if (v.isDate()) {
        putU8(kDate);
        const DateTime t = *v.date();
        // Six native-order int32 values, 24 bytes in all, in the order FrameReader::value reads
        // them back.
        const std::int32_t parts[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        putBytes(parts, sizeof parts);
    } else {
        putU8(kText);
        putText(v.text());
    }
}

void ChildSink::flushPaced()
{
    begin('P');
    // The 'P' payload is 16 bytes: done, then total, both uint64.
    putBytes(&done_, sizeof done_);
    putBytes(&total_, sizeof total_);
    close();
    flush();
    // The next beat counts from after the write, so a slow write does not make the following one
    // due at once.
    due_ = coarseNow() + pace_;
}

void ChildSink::flush()
{
    std::size_t done = 0;
    while (done < buf_.size()) {
        const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero or a failed write (other than EINTR) means the pipe's reader has closed; _exit ends
        // the child without unwinding.
        if (n <= 0)
            _exit(0); // the reader is gone
        done += static_cast<std::size_t>(n);
    }
    buf_.clear();
}

ChildSource::ChildSource(pid_t pid, int fd, std::string shownPath, std::string what)
    : pid_(pid), fd_(fd), shownPath_(std::move(shownPath)), what_(std::move(what))
{
    // 128 KiB to begin with; ensure() enlarges it for a frame that does not fit.
    buf_.resize(1 << 17);
}

ChildSource::~ChildSource()
{
    // A positive pid means the child was never reaped (no 'D' or 'E' was read), so it is killed
    // and then waited for, leaving no zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
    ::close(fd_);
}

ChildSource::Frame ChildSource::next()
{
    ensure(5);
    const char kind = buf_[begin_];
    std::uint32_t length = 0;
    std::memcpy(&length, buf_.data() + begin_ + 1, 4);
    // The payload pointer is taken only after this second ensure, because ensure may compact and
    // move the bytes.
    ensure(5 + static_cast<std::size_t>(length));
    Frame f{kind, buf_.data() + begin_ + 5, length};
    begin_ += 5 + length;
    if (kind == 'E') {
        // The message is copied out before reap and the throw, since the payload lives in buf_.
        std::string message(f.data, f.size);
        reap();
        throw RaceDbError(message);
    }
    if (kind == 'D')
        reap();
    return f;
}

void ChildSource::ensure(std::size_t n)
{
    if (end_ - begin_ >= n)
        return;
    compact();
    // After compact begin_ is 0, so a frame larger than the buffer needs the buffer grown to n
    // before the loop can fill it.
    if (buf_.size() < n)
        buf_.resize(n);
    while (end_ < n) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(p, stopFd_ >= 0 ? 2 : 1, static_cast<int>(g_timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A full timeout with no data from the child is treated as a hang.
        if (ready == 0)
            damaged(shownPath_, "la lectura de " + what_ + " no termina");
        // A readable stop pipe wins even when the child's pipe also has data.
        if (stopFd_ >= 0 && p[1].revents != 0)
            throw WaitStopped{};
        readOnce();
    }
}

void ChildSource::compact()
{
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
}

void ChildSource::readOnce()
{
    for (;;) {
        const ssize_t got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the child closed its end without a 'D' or 'E' frame, for instance after
        // a crash.
        if (got <= 0)
            damaged(shownPath_, "no se puede leer " + what_);
        end_ += static_cast<std::size_t>(got);
        return;
    }
}

namespace {

// Whether reading several children has its outcome: every child finished well, or one failed and
// every child before it finished well (its failure is then the one a reading one after the other
// would meet first).
bool readingDecided(const std::vector<std::exception_ptr>& failure, const std::vector<char>& finished)
{
    // Example: failure {null, X, null} with finished {1, 1, 0} is decided at i = 1; if child 0
    // were still reading, it would return false at i = 0.
    for (std::size_t i = 0; i < failure.size(); ++i) {
        if (failure[i])
            return true;
        if (!finished[i])
            return false;
    }
    return true;
}

} // namespace

std::vector<std::exception_ptr> readOnThreads(const std::vector<ChildSource*>& children,
                                              const std::function<void(std::size_t, const ChildSource::Frame&)>& frame,
                                              const std::function<void()>& meanwhile)
{
    const std::size_t n = children.size();
    int stop[2];
    // The stop byte is never read, so once written it keeps stop[0] readable for every child's
    // poll.
    if (::pipe2(stop, O_CLOEXEC) != 0)
        throw RaceDbError(std::string("no se pueden leer las bases de datos: ") + std::strerror(errno));
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::exception_ptr> failure(n);
    std::vector<char> ended(n, 0);
    std::exception_ptr stopReason; // a failure of `frame` or of `meanwhile`
    bool stopped = false;
    // If the write fails, `stopped` stays false and the next pass of the loop tries again.
    auto stopAll = [&] {
        if (!stopped && ::write(stop[1], "s", 1) == 1)
            stopped = true;
    };
    std::vector<std::thread> threads;
    threads.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        children[i]->stopWhenReadable(stop[0]);
        threads.emplace_back([&, i] {
            std::exception_ptr own, ofFrame;
            try {
                for (;;) {
                    const ChildSource::Frame f = children[i]->next();
                    try {
                        frame(i, f);
                    } catch (...) {
                        // A failure of `frame` is kept apart from the child's own failure: it
                        // becomes stopReason and is rethrown to the caller, not returned in
                        // `failure`.
                        ofFrame = std::current_exception();
                        break;
                    }
                    if (f.kind == 'D')
                        break;
                }
            } catch (const ChildSource::WaitStopped&) {
                // Stopped: what this child would have said no longer counts.
            } catch (...) {
                own = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(lock);
            failure[i] = own;
            if (ofFrame && !stopReason)
                stopReason = ofFrame;
            ended[i] = 1;
            changed.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> hold(lock);
        while (std::find(ended.begin(), ended.end(), 0) != ended.end()) {
            // Once the outcome is known, this only waits for threads to end; `meanwhile` does not
            // run again.
            if (stopReason || readingDecided(failure, ended)) {
                stopAll();
                changed.wait(hold);
                continue;
            }
            changed.wait_for(hold, std::chrono::milliseconds(50));
            if (stopped)
                continue;
            // `meanwhile` runs without the lock so threads can record their ends meanwhile.
            hold.unlock();
            std::exception_ptr ofMeanwhile;
            try {
                meanwhile();
            } catch (...) {
                ofMeanwhile = std::current_exception();
            }
            hold.lock();
            if (ofMeanwhile && !stopReason)
                stopReason = ofMeanwhile;
        }
    }
    // Every thread is joined before the stop pipe is closed, since their polls use stop[0].
    for (auto& t : threads)
        t.join();
    // Cleared so a later next() on these sources does not poll a closed descriptor.
    for (auto* c : children)
        c->stopWhenReadable(-1);
    ::close(stop[0]);
    ::close(stop[1]);
    if (stopReason)
        std::rethrow_exception(stopReason);
    return failure;
}

void ChildSource::reap()
{
    if (pid_ <= 0)
        return;
    int status = 0;
    // Retries only on EINTR; the exit status is not used.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

std::unique_ptr<ChildSource> startChild(const std::string& shownPath, const std::string& what,
                                        const std::function<void(ChildSink&)>& body)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw RaceDbError("no se puede leer la base de datos " + shownPath + ": " + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw RaceDbError("no se puede leer la base de datos " + shownPath + ": " + std::strerror(error));
    }
    if (pid == 0) {
        ::close(fds[0]);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        ::signal(SIGPIPE, SIG_DFL);
        // libmdb reports damage on stdout and stderr; the parent gives one clear message instead,
        // and a command's own output (pendolia-cli --json) must not get libmdb's lines mixed in.
        const int devnull = ::open("/dev/null", O_WRONLY);
        // Without /dev/null, libmdb's output goes to the inherited stdout and stderr.
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ChildSink sink(fds[1]);
        try {
            body(sink);
            // Whatever the body throws is turned into an 'E' frame here, so the parent always gets
            // an end frame unless the child dies first.
            sink.frame('D');
        } catch (const RaceDbError& e) {
            sink.frame('E', e.what());
        } catch (const std::exception& e) {
            sink.frame('E', "la base de datos " + shownPath + " está dañada: no se puede leer " + what + " (" +
                                e.what() + ")");
        } catch (...) {
            sink.frame('E', "la base de datos " + shownPath + " está dañada: no se puede leer " + what);
        }
        sink.flush();
        // _exit skips atexit handlers and static destructors inherited from the parent.
        _exit(0);
    }
    ::close(fds[1]);
    // The parent closed its write end just before this line, so the child's exit shows as end of
    // file on fds[0].
    return std::make_unique<ChildSource>(pid, fds[0], shownPath, what);
}

} // namespace jet

} // namespace pendolia
