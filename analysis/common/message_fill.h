// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a message's "%s" marks in order, in one pass, so that an argument
// holding "%s" itself (a cell copied from a file) is never filled again.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tsc::analysis {

// FillMessage("%s 行目: '%s'", {"3", "abc"}) -> "3 行目: 'abc'". Marks
// beyond the arguments stay as they are.
std::string FillMessage(std::string_view format, std::initializer_list<std::string_view> args);

// A cell or file text fit to quote in a message: bytes that are not UTF-8
// are read as code page 932, control characters become "?", and more than
// 40 characters are cut with "…".
std::string QuotableText(std::string_view bytes);

}  // namespace tsc::analysis
