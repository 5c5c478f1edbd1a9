#pragma once
// Standard output of pendolia-cli, written with every write checked: a full disk or a closed
// device behind it ("> /dev/full") is noticed, and the first failure is kept so that the tool can
// say why instead of ending as if all had been printed.
#include <array>
#include <ostream>
#include <streambuf>

namespace pendolia::cli {

class CheckedOutputBuffer : public std::streambuf {
public:
    explicit CheckedOutputBuffer(int fd);
    ~CheckedOutputBuffer() override;
    CheckedOutputBuffer(const CheckedOutputBuffer&) = delete;
    CheckedOutputBuffer& operator=(const CheckedOutputBuffer&) = delete;

    // The system error number of the first write that failed, 0 while none has.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();
    int fd_;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_{};
};

// Flushes `out` and tells whether everything written to it arrived; when not, writes
// "pendolia-cli: no se pudo escribir en la salida estándar: <reason>" on `err`. The reason is
// known when `out` writes through a CheckedOutputBuffer.
bool outputArrived(std::ostream& out, std::ostream& err);

} // namespace pendolia::cli
