#pragma once
// The race-database reader's child process: libmdb reads in a forked child that sends what it
// reads through a pipe, so that a crash or a hang on a damaged file becomes RaceDbError "la base
// de datos ... está dañada" and the program goes on.
//
// The child writes frames: kind (1 byte), payload length (4 bytes), payload. Kinds: 'I' what
// open() learns (the table names), 'R' one row (its values), 'P' the child is still reading (its
// heartbeat), 'E' a RaceDbError message, 'D' done. Both ends are the same program on the same
// machine: numbers go in native byte order.
//
// Frames are gathered and written in large pieces, but never held longer than the heartbeat's
// pace: a long scan that keeps few rows or none (a ring filter over a big season, a slow folder)
// must still be heard by the parent well within its silence limit (jetReadTimeout).
#include <sys/types.h>

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/value.hpp"

namespace pendolia::jet {

// How a value is tagged in a row frame.
enum : unsigned char { kNull = 0, kText = 1, kNumber = 2, kDate = 3 };

// The child's end: frames gathered and sent to the parent.
class ChildSink {
public:
    explicit ChildSink(int fd);

    void begin(char kind)
    {
        frame_ = buf_.size();
        buf_.push_back(kind);
        buf_.append(4, '\0');
    }
    void end();
    // Called while the child works, with how far the work is (`done` of `total` units; 0 of 0
    // when that is not known): once the pace is due, what is gathered goes out with a 'P' that
    // tells it, whether or not rows were sent meanwhile.
    void heartbeat(std::uint64_t done = 0, std::uint64_t total = 0)
    {
        done_ = done;
        total_ = total;
        if (paceDue())
            flushPaced();
    }
    // The same, told at once whatever the pace (the first count, before any row).
    void heartbeatNow(std::uint64_t done, std::uint64_t total)
    {
        done_ = done;
        total_ = total;
        flushPaced();
    }
    void frame(char kind, std::string_view payload = {})
    {
        begin(kind);
        putBytes(payload.data(), payload.size());
        end();
    }
    void putU8(unsigned char v) { buf_.push_back(static_cast<char>(v)); }
    void putU32(std::uint32_t v) { putBytes(&v, 4); }
    void putBytes(const void* p, std::size_t n) { buf_.append(static_cast<const char*>(p), n); }
    void putText(std::string_view text)
    {
        putU32(static_cast<std::uint32_t>(text.size()));
        putBytes(text.data(), text.size());
    }
    void putValue(const Value& v);
    // Writes what is gathered; a parent that is gone ends the child.
    void flush();

private:
    // Writes the length of the frame begun last.
    void close();
    // flush(), after a 'P' that tells how far the work is.
    void flushPaced();
    // Whether the pace is due. Asked for every row: the coarse clock (a few milliseconds fine,
    // far below the pace) is read without a system call and costs a fraction of the precise one.
    bool paceDue() const { return coarseNow() >= due_; }
    static std::chrono::nanoseconds coarseNow()
    {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    static constexpr std::size_t kFlushAt = 1 << 16;
    int fd_;
    std::chrono::nanoseconds pace_;
    std::chrono::nanoseconds due_;
    std::string buf_;
    std::size_t frame_ = 0;
    std::uint64_t done_ = 0, total_ = 0; // as last told to heartbeat()
};

// The parent's end: the child's frames, with its silence bounded and its end collected.
class ChildSource {
public:
    ChildSource(pid_t pid, int fd, std::string shownPath, std::string what);
    ~ChildSource();
    ChildSource(const ChildSource&) = delete;
    ChildSource& operator=(const ChildSource&) = delete;

    struct Frame {
        char kind;
        const char* data;
        std::size_t size;
    };

    // The next frame; its payload stays valid until the next call. A child that ends without
    // saying so, or stays silent too long, read a damaged file. An 'E' frame is thrown as
    // RaceDbError.
    Frame next();

    // For reading on a thread of its own (readOnThreads): once `fd` is readable, next() stops
    // waiting and throws WaitStopped.
    void stopWhenReadable(int fd) { stopFd_ = fd; }
    struct WaitStopped {};

private:
    void ensure(std::size_t n);
    void compact();  // moves what is not yet taken to the start of the buffer
    void readOnce(); // one read of what the pipe holds (at least a byte); damaged when it ends
    void reap();

    pid_t pid_;
    int fd_;
    std::string shownPath_;
    std::string what_; // "su catálogo", "la tabla coldeta": what was being read
    std::vector<char> buf_;
    std::size_t begin_ = 0, end_ = 0;
    int stopFd_ = -1;
};

// Runs `body` in a forked child that sends its results through `ChildSink`; the parent reads them
// from the returned source. Whatever the child meets (a RaceDbError, any other failure, a crash,
// a hang) reaches the parent as RaceDbError naming the file.
std::unique_ptr<ChildSource> startChild(const std::string& shownPath, const std::string& what,
                                        const std::function<void(ChildSink&)>& body);

// Reads several children at the same time, each on a thread of its own, so that their reading,
// and what `frame` does with their rows, runs in parallel: `frame` gets each frame of child i
// other than 'E', in the order child i sent them (the last, 'D', once the child has finished), on
// child i's thread, so what it does for
// different children must touch separate data. Returns the failure of each child (null: it
// finished). Reading stops early once a child has failed and every child before it in the list
// has finished: the failure a reading one after the other would meet first is then known.
// `meanwhile` runs on the calling thread about every 50 ms until all have ended; what it throws
// stops every child and is rethrown once all threads have ended, as is a failure of `frame`.
std::vector<std::exception_ptr> readOnThreads(const std::vector<ChildSource*>& children,
                                              const std::function<void(std::size_t, const ChildSource::Frame&)>& frame,
                                              const std::function<void()>& meanwhile);

// The payload of a frame as the child encoded it.
class FrameReader {
public:
    FrameReader(const ChildSource::Frame& f) : p_(f.data), end_(f.data + f.size) {}
    bool atEnd() const { return p_ == end_; }
    unsigned char u8()
    {
        need(1);
        return static_cast<unsigned char>(*p_++);
    }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        bytes(&v, 4);
        return v;
    }
    std::uint64_t u64()
    {
        std::uint64_t v = 0;
        bytes(&v, 8);
        return v;
    }
    std::string text()
    {
        const std::uint32_t n = u32();
        need(n);
        std::string s(p_, n);
        p_ += n;
        return s;
    }
    Value value()
    {
        switch (u8()) {
        case kNull:
            return Value::null();
        case kNumber: {
            double d = 0;
            bytes(&d, sizeof d);
            return Value(d);
        }
        case kDate: {
            std::int32_t parts[6];
            bytes(parts, sizeof parts);
            return Value(DateTime{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]});
        }
        case kText:
            return Value(text());
        default:
            throw std::logic_error("frame");
        }
    }

private:
    void need(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - p_) < n)
            throw std::logic_error("frame");
    }
    void bytes(void* out, std::size_t n)
    {
        need(n);
        std::memcpy(out, p_, n);
        p_ += n;
    }
    const char* p_;
    const char* end_;
};

} // namespace pendolia::jet
