// orvu's command line: the commands, their options and their help texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/batch_shard.h"
#include "host/mesh_format.h"
#include "host/stats.h"
#include "meshio/gltf_writer.h"

namespace orvu {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct UsageError {
  std::string message;
};

struct Output {
  std::string path;
  MeshFormat format = MeshFormat::kPly;  // one that orvu writes
};

struct RunOptions {
  std::string input;                // the first of inputs
  std::vector<std::string> inputs;  // more than one only with out_dir
  std::optional<MeshFormat> from;   // input format; none only with out_dir: by each extension
  std::vector<Output> outputs;
  std::string out_dir;           // set: a batch over inputs, one output each in this folder
  std::optional<MeshFormat> to;  // for -o - and the batch's outputs (ply by default with -d)
  int jobs = 0;                  // worker processes of a batch; 0: one per processor
  bool recursive = false;        // a batch descends into the folders it is given
  bool skip_existing = false;    // a batch keeps each output that is newer than its input
  Shard shard;                   // the share of a batch's inputs this run takes
  bool ascii = false;
  std::string json, png;
  int width = 1024, height = 768;
  bool check = false;
  bool check_strict = false;  // --check=strict: winding turns at inconsistent edges fail too
  bool compare = false;       // add meshoptimizer's cache-optimised list to the figures
  std::optional<std::int32_t> method;  // --method NAME: this method for this run
  bool best = false;                   // --method best: all five, the smallest result kept
  bool cache_strips = false;           // --method cache: the C library's cache strips
  unsigned cache_size = 16;            // --cache-size: the FIFO they are grown and ranked for
  std::optional<bool> force;           // --force / --keep-strips
  std::string module;
  bool no_gui = false, quiet = false;

  // glTF and GPU index buffers.
  bool strip_colors = false;        // glTF outputs: COLOR_0 in each strip's colour
  bool allow_8bit_indices = false;  // glTF outputs: 8-bit indices where they suffice
  bool always_strips = false;  // glTF outputs: strips even where the primitive's own are smaller
  meshio::GltfCompression compress = meshio::GltfCompression::kNone;  // --compress meshopt
  IndexForm index_buffer = IndexForm::kJoined;                        // joined or restart
  IndexForm best_by = IndexForm::kJoined;                             // what --method best ranks by
  bool best_by_acmr = false;  // --best-by acmr: by ACMR for the cache_size FIFO, cache strips too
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
// "orvu VERSION" and the versions of the module and the C library it is built with.
std::string VersionText();
std::string RunHelp();
std::string SetupHelp();
std::string AboutHelp();

}  // namespace orvu
