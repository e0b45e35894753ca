// Whitespace-separated tokens of a text file held in memory, with the line number of the
// last token for error messages. Optionally a comment character hides the rest of a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace meshio {

class TextCursor {
 public:
  // text must outlive the cursor; file names the file in messages.
  TextCursor(std::string_view text, std::string file, char comment = '\0');

  // The next token, crossing lines; empty at the end of the text.
  std::string_view Token();
  // The next token on the current line; empty when the line has no more.
  std::string_view TokenOnLine();
  // Moves past the end of the current line.
  void SkipLine();
  // True when only whitespace and comments remain.
  bool AtEnd();

  // The next token as a number; fails naming what was expected.
  double Number(const char* what);
  float Float(const char* what);
  std::int64_t Integer(const char* what);
  // The same for the rest of the current line only.
  double NumberOnLine(const char* what);

  // Throws Error "FILE: line N: what" for the line of the last token.
  [[noreturn]] void Fail(const std::string& what) const;

  long line() const { return token_line_; }
  std::size_t offset() const { return pos_; }
  std::size_t size() const { return text_.size(); }

 private:
  void SkipBlanks(bool cross_lines);
  [[noreturn]] void FailExpected(std::string_view token, const char* what, const char* where) const;

  std::string_view text_;
  std::string file_;
  char comment_;
  std::size_t pos_ = 0;
  long line_ = 1;
  long token_line_ = 1;
};

// Parses the whole of token as a number; false when it is not one. A leading '+' is allowed.
bool ParseNumber(std::string_view token, double& value);
bool ParseNumber(std::string_view token, float& value);
bool ParseInteger(std::string_view token, std::int64_t& value);

}  // namespace meshio
