// The help of a command, made from its options: the usage line lists every option, then
// each option and argument with its description, wrapped to the terminal's usual width.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace velthorn {

std::string HelpText(const CLI::App& app, const std::string& program, const std::string& summary,
                     const std::string& footer);

// `text` broken into lines of at most `width` columns at spaces, each line after `indent`
// spaces; a line break in `text` starts a new line.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width);

}  // namespace velthorn
