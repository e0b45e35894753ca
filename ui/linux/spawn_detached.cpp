#include "ui/linux/spawn_detached.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lintavor {

bool SpawnDetached(const char* program, const char* argument) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The intermediate child: start the program and leave at once, so that the program is
    // handed to init, which reaps it. Only exec and _exit here: the parent may have threads.
    if (fork() == 0) {
      char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
      execvp(program, argv);
      _exit(127);
    }
    _exit(0);
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace lintavor
