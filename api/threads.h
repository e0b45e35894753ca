// The threads of the library's calls: the count lintavor_set_threads sets, read once by
// each call as it starts.
#pragma once

namespace lintavor::api {

// The threads a call starting now may use, 1 or more: the count last set, or the machine's
// default (engine/workers.h) for 0.
int CallThreads();

}  // namespace lintavor::api
