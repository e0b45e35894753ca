/*
 * Turns the bug form and message boxes into plain lines on the caller's stream, flushing after
 * each report so that the text is out when the call returns.
 */
#include "ui/text_report.h"

namespace lintavor {

std::string BugRequestText(const TBUGform& form, const char* address) {
  std::string text = form.Label2.Caption + form.Label3.Caption;
  const std::string& link = form.Label4.Caption;
  const std::size_t at = text.find(link);
  // Goes in after the first occurrence of the link's word; if the captions lack that word, the
  // request stays without an address.
  if (at != std::string::npos) text.insert(at + link.size(), std::string(" to ") + address);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void WriteBugReport(const TBUGform& form, std::FILE* out) {
  std::fprintf(out, "%s\n%s\n%s\n%s\n", BUGformDefinition().Caption, form.Label1.Caption.c_str(),
               form.lModule.Caption.c_str(), BugRequestText(form, ContactAddress).c_str());
  for (const std::string& line : form.mBug.Lines) std::fprintf(out, "%s\n", line.c_str());
  std::fflush(out);
}

void WriteMessageBox(const char* caption, const char* text, std::FILE* out) {
  std::fprintf(out, "%s: %s\n", caption, text);
  std::fflush(out);
}

}  // namespace lintavor
