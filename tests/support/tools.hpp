#pragma once
// The programs and fonts outside this project that some tests compare against: pdftotext
// (poppler-utils) reads printed pages back, the mdb-tools programs read race databases back, and
// Liberation Mono (fonts-liberation) is the fixed-width font pages are printed in where Courier
// New is missing. scripts/install-deps installs them all for `make test`; a test run elsewhere
// without one skips, saying which one is missing and what to install.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace pendolia::test {

enum class Tool { Pdftotext, MdbTools, LiberationMono };

// Why the tool cannot be used here ("pdftotext is not installed (Debian package poppler-utils)"),
// or nothing when it can. Looked up once per test program.
std::optional<std::string> missingTool(Tool tool);

// Text of a PDF as `pdftotext -layout -fixed <pitch>` lays it out, one string per line, without
// the form feeds between pages. At a pitch of 6 points a character is the cell of a 10 point
// fixed-width font, so a column of the page is a column of the text.
std::vector<std::string> pdfTextLines(const std::filesystem::path& pdf, double pitch = 6);

} // namespace pendolia::test

// Skips the test, naming the missing tool, unless `tool` can be used.
#define SKIP_WITHOUT_TOOL(tool)                                                                                        \
    do {                                                                                                               \
        if (const auto missing_ = ::pendolia::test::missingTool(tool))                                                 \
            GTEST_SKIP() << *missing_;                                                                                 \
    } while (0)
