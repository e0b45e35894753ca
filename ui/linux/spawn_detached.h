// Starting a helper program that outlives the call and is never waited for.
#pragma once

namespace lintavor {

// Runs program (looked up on PATH) with the one argument, without a shell, and returns
// at once. The program is not waited for and its exit status is not looked at; it is
// started through an intermediate child so that no zombie is left behind. Returns false
// only when that intermediate child could not be created.
bool SpawnDetached(const char* program, const char* argument);

}  // namespace lintavor
