#pragma once
// The bash completion script of pendolia-cli, made from the commands and options the tool itself
// declares, so that it cannot miss one.
#include <string>

#include <CLI/CLI.hpp>

namespace pendolia::cli {

std::string bashCompletion(const CLI::App& app);

} // namespace pendolia::cli
