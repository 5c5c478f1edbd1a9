#include <iostream>
#include <ostream>

#include <malloc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/cli.hpp"
#include "cli/qt_messages.hpp"
#include "cli/standard_output.hpp"

int main(int argc, char** argv)
{
    // A command runs once and ends. The memory one step of a build frees is kept for the next
    // rather than handed back to the system and taken again page by page (big tables included).
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    pendolia::cli::installQtMessageFilter(std::cerr);
    pendolia::cli::Terminal terminal;
    terminal.stderrIsTerminal = ::isatty(STDERR_FILENO) == 1;
    winsize size{};
    if (terminal.stderrIsTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        terminal.columns = size.ws_col;
    // Every write to standard output is checked; run() flushes it and fails when it did not arrive.
    pendolia::cli::CheckedOutputBuffer stdoutBuffer(STDOUT_FILENO);
    std::ostream out(&stdoutBuffer);
    return pendolia::cli::run(argc, argv, out, std::cerr, terminal);
}
