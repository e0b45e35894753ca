// orvu's command line: the commands, their options and their help texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvu {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct UsageError {
  std::string message;
};

struct Output {
  std::string path;
  std::string format;  // "ply", "obj", "gltf" or "glb"
};

struct RunOptions {
  std::string input;                // the first of inputs
  std::vector<std::string> inputs;  // more than one only with out_dir
  std::string from;                 // input format; empty: from the extension
  std::vector<Output> outputs;
  std::string out_dir;     // set: a batch over inputs, one output each in this folder
  std::string to;          // the batch's output format
  int jobs = 0;            // worker processes of a batch; 0: one per processor
  bool recursive = false;  // a batch descends into the folders it is given
  bool ascii = false;
  std::string json, png;
  int width = 1024, height = 768;
  bool check = false;
  bool check_strict = false;  // --check=strict: winding turns at inconsistent edges fail too
  bool compare = false;       // add meshoptimizer's cache-optimised list to the figures
  std::string method;         // empty, a method name or "best"
  std::optional<bool> force;  // --force / --keep-strips
  std::string module;
  bool no_gui = false, quiet = false;

  // glTF and GPU index buffers.
  bool strip_colors = false;            // glTF outputs: COLOR_0 in each strip's colour
  bool allow_8bit_indices = false;      // glTF outputs: 8-bit indices where they suffice
  std::string index_buffer = "joined";  // "joined" or "restart"
  std::string best_by;  // what --method best ranks by: "joined", "restart" or "separate"
};

struct ModuleOptions {  // setup and about
  std::string module;
  bool no_gui = false;
};

// Each throws UsageError; a request for help returns with help set.
RunOptions ParseRun(const std::vector<std::string>& args, bool& help);
ModuleOptions ParseModuleOnly(const std::vector<std::string>& args, bool& help);

// The help texts of "orvu --help" and of each command's --help.
std::string MainHelp();
std::string RunHelp();
std::string SetupHelp();
std::string AboutHelp();

}  // namespace orvu
