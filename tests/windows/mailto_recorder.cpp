// Stands in for the mail program in the window tests: the shell runs it with the address
// it was asked to open, and it appends that argument as one line to mailto.log beside it.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string log(path, n);
  log = log.substr(0, log.find_last_of("\\/") + 1) + "mailto.log";
  std::FILE* out = std::fopen(log.c_str(), "a");
  if (out == nullptr) return 1;
  std::fprintf(out, "%s\n", argc > 1 ? argv[1] : "");
  return std::fclose(out) == 0 ? 0 : 1;
}
