#include "meshio/glb_container.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "meshio/error.h"

namespace meshio {
namespace {

constexpr std::uint32_t kMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kJson = 0x4E4F534A;
constexpr std::uint32_t kBin = 0x004E4942;

std::uint32_t Word(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void AppendWord(std::string& out, std::uint32_t v) {
  char raw[4];
  std::memcpy(raw, &v, 4);
  out.append(raw, 4);
}

std::size_t Padded(std::size_t n) { return (n + 3) / 4 * 4; }

}  // namespace

GlbChunks SplitGlb(const std::string& bytes) {
  if (bytes.size() < 20 || Word(bytes, 0) != kMagic)
    throw Error("not a binary glTF file (no glTF header)");
  if (Word(bytes, 4) != 2)
    throw Error("binary glTF version " + std::to_string(Word(bytes, 4)) + ", not 2");
  const std::uint32_t length = Word(bytes, 8);
  if (length > bytes.size() || length < 20)
    throw Error("the header's length does not match the file");
  GlbChunks chunks;
  const std::uint64_t json_length = Word(bytes, 12);
  if (Word(bytes, 16) != kJson || json_length == 0 || 20 + json_length > length) {
    throw Error("the first chunk is not a JSON chunk within the file");
  }
  chunks.json = std::string_view(bytes).substr(20, json_length);
  const std::uint64_t next = Padded(20 + json_length);
  if (next + 8 <= length) {
    const std::uint64_t bin_length = Word(bytes, next);
    if (Word(bytes, next + 4) == kBin) {
      if (next + 8 + bin_length > length)
        throw Error("the BIN chunk reaches past the end of the file");
      chunks.bin = std::string_view(bytes).substr(next + 8, bin_length);
      chunks.has_bin = true;
    }
  }
  return chunks;
}

std::string JoinGlb(const std::string& json, const std::string& bin, bool has_bin) {
  const std::uint64_t json_chunk = Padded(json.size());
  const std::uint64_t bin_chunk = has_bin ? Padded(bin.size()) : 0;
  const std::uint64_t total = 12 + 8 + json_chunk + (has_bin ? 8 + bin_chunk : 0);
  if (total > std::numeric_limits<std::uint32_t>::max())
    throw Error("the result is too large for binary glTF (4 GiB)");
  std::string out;
  out.reserve(static_cast<std::size_t>(total));
  AppendWord(out, kMagic);
  AppendWord(out, 2);
  AppendWord(out, static_cast<std::uint32_t>(total));
  AppendWord(out, static_cast<std::uint32_t>(json_chunk));
  AppendWord(out, kJson);
  out += json;
  out.append(json_chunk - json.size(), ' ');
  if (has_bin) {
    AppendWord(out, static_cast<std::uint32_t>(bin_chunk));
    AppendWord(out, kBin);
    out += bin;
    out.append(bin_chunk - bin.size(), '\0');
  }
  return out;
}

}  // namespace meshio
