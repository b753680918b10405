#pragma once
// Windows command lines: a program receives one text and its C runtime splits it into
// arguments. Built portably so the quoting can be tested anywhere.

#include <span>
#include <string>
#include <string_view>

namespace tavrin::command_line {

// One argument in the form the Microsoft C runtime reads back unchanged.
std::string quote_argument(std::string_view arg);

// Each argument quoted, separated by single spaces.
std::string join_arguments(std::span<const std::string> args);

}  // namespace tavrin::command_line
