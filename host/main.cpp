// orvu: a command-line stand-in for the Orvu host. It loads a module library as the host
// does and runs it on mesh files.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "host/cli.h"
#include "host/commands.h"
#include "host/error.h"
#include "meshio/error.h"

namespace {

// "orvu help" and "orvu help COMMAND". Throws UsageError for anything else.
std::string HelpOn(const std::vector<std::string>& args) {
  using namespace orvu;
  if (args.size() > 1) throw UsageError{"help takes one command, not " + args[1]};
  // No word counts as help on help, which is the main text. main passes an empty list for -h and
  // --help, so words after those are ignored.
  const std::string command = args.empty() ? "help" : args[0];
  if (command == "run") return RunHelp();
  if (command == "setup") return SetupHelp();
  if (command == "about") return AboutHelp();
  if (command == "help") return MainHelp();
  throw UsageError{"no help on " + command + ": it is not a command"};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvu;
  // Skips the program's name and the command. Without a command the range starts at its own end
  // and is empty; a fixed 2 would start past the end.
  const std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "run") return RunCommand(args);
    if (command == "setup") return SetupCommand(args);
    if (command == "about") return AboutCommand(args);
    if (command == "--version" || command == "-V") {
      std::fputs(VersionText().c_str(), stdout);
      return kExitOk;
    }
    if (command == "help" || command == "-h" || command == "--help") {
      std::fputs(HelpOn(command == "help" ? args : std::vector<std::string>()).c_str(), stdout);
      return kExitOk;
    }
    // Thrown inside the try, so that a bad command is reported just as a bad option of a command
    // is.
    throw UsageError{command.empty() ? "no command" : "unknown command " + command};
  } catch (const UsageError& e) {
    // The one failure with its own exit code and a hint at the help; the handlers after it print
    // their message and fall through to the return at the end.
    std::fprintf(stderr,
                 "orvu: %s\n(orvu --help lists the commands, orvu COMMAND --help the options)\n",
                 e.message.c_str());
    return kExitUsage;
  } catch (const Error& e) {
    std::fprintf(stderr, "orvu: %s\n", e.what());
  } catch (const meshio::Error& e) {
    std::fprintf(stderr, "orvu: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    // bad_alloc is a std::exception too, so its handler must stand before the general one to give
    // this wording.
    std::fprintf(stderr, "orvu: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvu: %s\n", e.what());
  }
  return kExitFailure;
}
