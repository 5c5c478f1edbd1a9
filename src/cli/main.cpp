#include <iostream>

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/cli.hpp"
#include "cli/qt_messages.hpp"

int main(int argc, char** argv)
{
    pendolia::cli::installQtMessageFilter(std::cerr);
    pendolia::cli::Terminal terminal;
    terminal.stderrIsTerminal = ::isatty(STDERR_FILENO) == 1;
    winsize size{};
    if (terminal.stderrIsTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        terminal.columns = size.ws_col;
    return pendolia::cli::run(argc, argv, std::cout, std::cerr, terminal);
}
