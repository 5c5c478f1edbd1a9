/*
 * Buffers standard output in a 64 KiB array and hands it to the descriptor with write(2) on
 * overflow, on sync and on destruction, keeping the first error number. outputArrived flushes a
 * stream and reports that error on stderr.
 */
#include "cli/standard_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/checked_write.hpp"

namespace pendolia::cli {

CheckedOutputBuffer::CheckedOutputBuffer(int fd) : fd_(fd)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

CheckedOutputBuffer::~CheckedOutputBuffer()
{
    drain();
}

bool CheckedOutputBuffer::drain()
{
    const char* at = pbase();
    const char* end = pptr();
    // The loop is needed because write may take only part of the data; EINTR retries, and a
    // zero-byte write counts as EIO so the loop cannot spin forever.
    while (error_ == 0 && at < end) {
        const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(end - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error_ = n < 0 ? errno : EIO;
        else
            at += n;
    }
    // What could not be written is dropped: after a failure nothing more reaches the output.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

CheckedOutputBuffer::int_type CheckedOutputBuffer::overflow(int_type c)
{
    if (!drain())
        return traits_type::eof();
    // An overflow carrying EOF is a flush only: once drained it reports success and stores
    // nothing.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int CheckedOutputBuffer::sync()
{
    return drain() ? 0 : -1;
}

bool outputArrived(std::ostream& out, std::ostream& err)
{
    out.flush();
    // For any other streambuf only the stream state is checked, and no reason can be given.
    auto* checked = dynamic_cast<CheckedOutputBuffer*>(out.rdbuf());
    if (out.good() && (!checked || checked->error() == 0))
        return true;
    const int reason = checked ? checked->error() : 0;
    err << "pendolia-cli: no se pudo escribir en la salida estándar"
        << (reason != 0 ? ": " + systemErrorText(reason) : std::string()) << "\n";
    return false;
}

} // namespace pendolia::cli
