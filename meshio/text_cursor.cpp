/*
 * Cuts a text into tokens and converts them to numbers, moving one position forward only. Tokens
 * are views into the text, not copies. Two line counts are kept: one follows the position, the
 * other is set with each token and is the one that error messages use. The number readers take a
 * token, require all of it to parse, and otherwise throw.
 */
#include "meshio/text_cursor.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>

#include "meshio/error.h"

namespace meshio {
namespace {

// The newline is left out because SkipBlanks must count it or stop at it. With '\r' as a blank, CR
// LF files read the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

template <class T>
bool ParseWhole(std::string_view token, T& value) {
  // Neither from_chars accepts a leading plus. A lone "+" becomes empty and is refused below.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return false;
  const char* end = token.data() + token.size();
  if constexpr (std::is_floating_point_v<T>) {
    const auto [ptr, ec] = fast_float::from_chars(token.data(), end, value);
    // A decimal too large for the type comes back infinite and one too small comes back
    // zero: both out of range, as "inf" and "0.0" are not.
    const bool overflow =
        std::isinf(value) && token.find_first_of("0123456789") != std::string_view::npos;
    // Only digits before the exponent count: "1e-400" has a 1 there and is refused, while "0e5" is
    // a true zero.
    const bool underflow =
        value == 0 && token.substr(0, token.find_first_of("eE")).find_first_of("123456789") !=
                          std::string_view::npos;
    return ec == std::errc() && ptr == end && !overflow && !underflow;
  } else {
    // Parsing stops at the first character that is not part of an integer, so "12.0" fails the
    // test against end.
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    return ec == std::errc() && ptr == end;
  }
}

}  // namespace

bool ParseNumber(std::string_view token, double& value) { return ParseWhole(token, value); }
bool ParseNumber(std::string_view token, float& value) { return ParseWhole(token, value); }
bool ParseInteger(std::string_view token, std::int64_t& value) { return ParseWhole(token, value); }

TextCursor::TextCursor(std::string_view text, std::string file, char comment)
    : text_(text), file_(std::move(file)), comment_(comment) {}

// A comment is skipped up to its newline but not past it, so the next round counts that newline
// or, when lines are not crossed, stops there.
void TextCursor::SkipBlanks(bool cross_lines) {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (IsBlank(c)) {
      ++pos_;
    } else if (comment_ != '\0' && c == comment_) {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    } else if (c == '\n' && cross_lines) {
      ++pos_;
      ++line_;
    } else {
      return;
    }
  }
}

std::string_view TextCursor::Token() {
  SkipBlanks(true);
  return TokenOnLine();
}

std::string_view TextCursor::TokenOnLine() {
  SkipBlanks(false);
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '\n' &&
         !(comment_ != '\0' && text_[pos_] == comment_)) {
    ++pos_;
  }
  // Set for an empty token too, so a failure at the end of the text names the line where the text
  // ran out.
  token_line_ = line_;
  return text_.substr(start, pos_ - start);
}

void TextCursor::SkipLine() {
  while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  // The last line may have no newline; the position then stays at the end and no line is counted.
  if (pos_ < text_.size()) {
    ++pos_;
    ++line_;
  }
}

bool TextCursor::AtEnd() {
  SkipBlanks(true);
  return pos_ >= text_.size();
}

void TextCursor::FailExpected(std::string_view token, const char* what, const char* where) const {
  // Fail does not return, so the second message is reached only with a token to quote.
  if (token.empty()) Fail(std::string(where) + " ends where " + what + " was expected");
  Fail("expected " + std::string(what) + ", found \"" + std::string(token) + "\"");
}

double TextCursor::Number(const char* what) {
  const std::string_view token = Token();
  double value;
  if (!ParseNumber(token, value)) FailExpected(token, what, "file");
  return value;
}

float TextCursor::Float(const char* what) {
  const std::string_view token = Token();
  // Parsed directly as a float, so the float range applies: "1e39" is refused here but accepted by
  // Number.
  float value;
  if (!ParseNumber(token, value)) FailExpected(token, what, "file");
  return value;
}

std::int64_t TextCursor::Integer(const char* what) {
  const std::string_view token = Token();
  std::int64_t value;
  if (!ParseInteger(token, value)) FailExpected(token, what, "file");
  return value;
}

double TextCursor::NumberOnLine(const char* what) {
  // Does not move on to the next line, so a missing value is reported instead of being taken from
  // there.
  const std::string_view token = TokenOnLine();
  double value;
  if (!ParseNumber(token, value)) FailExpected(token, what, "line");
  return value;
}

void TextCursor::Fail(const std::string& what) const { FileError(file_, token_line_, what); }

}  // namespace meshio
