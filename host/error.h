// Failures that orvu reports to the user: the message is the whole report. main turns one,
// like a meshio::Error of the mesh files, into exit code 1.
#pragma once

#include <stdexcept>
#include <string>

namespace orvu {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace orvu
