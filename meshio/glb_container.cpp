/*
 * Takes a GLB file apart and builds one. SplitGlb checks the header and the chunk lengths it uses
 * before it makes a view; its views point into the caller's string and last only as long as that
 * does. Both JoinGlb overloads compute the padded chunk sizes, have GlbHead write all that
 * precedes the BIN bytes, and differ in which block the finished file is built in.
 */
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

// Copies with memcpy since at need not be aligned for a 32-bit read. The word comes out in the
// host's byte order, and the caller must have checked that at + 4 lies within bytes.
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

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
std::size_t Padded(std::size_t n) { return (n + 3) / 4 * 4; }

}  // namespace

GlbChunks SplitGlb(const std::string& bytes) {
  if (bytes.size() < 20 || Word(bytes, 0) != kMagic)
    throw Error("not a binary glTF file (no glTF header)");
  if (Word(bytes, 4) != 2)
    throw Error("binary glTF version " + std::to_string(Word(bytes, 4)) + ", not 2");
  const std::uint32_t length = Word(bytes, 8);
  // A file longer than its header says is accepted; what follows length is ignored.
  if (length > bytes.size() || length < 20)
    throw Error("the header's length does not match the file");
  GlbChunks chunks;
  // 64 bits wide, so that 20 + json_length cannot wrap past a 32-bit length.
  const std::uint64_t json_length = Word(bytes, 12);
  if (Word(bytes, 16) != kJson || json_length == 0 || 20 + json_length > length) {
    throw Error("the first chunk is not a JSON chunk within the file");
  }
  chunks.json = std::string_view(bytes).substr(20, json_length);
  const std::uint64_t next = Padded(20 + json_length);
  if (next + 8 <= length) {
    const std::uint64_t bin_length = Word(bytes, next);
    // A second chunk of another type is passed over, which leaves has_bin false.
    if (Word(bytes, next + 4) == kBin) {
      if (next + 8 + bin_length > length)
        throw Error("the BIN chunk reaches past the end of the file");
      chunks.bin = std::string_view(bytes).substr(next + 8, bin_length);
      chunks.has_bin = true;
    }
  }
  return chunks;
}

namespace {

// A GLB file's header, its JSON chunk and, when has_bin, the BIN chunk's own header: all
// of the file before the BIN chunk's bytes. Throws Error when the file would pass 4 GiB.
std::string GlbHead(const std::string& json, std::uint64_t json_chunk, bool has_bin,
                    std::uint64_t bin_chunk) {
  const std::uint64_t total = 12 + 8 + json_chunk + (has_bin ? 8 + bin_chunk : 0);
  if (total > std::numeric_limits<std::uint32_t>::max())
    throw Error("the result is too large for binary glTF (4 GiB)");
  std::string out;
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
  }
  return out;
}

}  // namespace

std::string JoinGlb(const std::string& json, const std::string& bin, bool has_bin) {
  const std::uint64_t json_chunk = Padded(json.size());
  const std::uint64_t bin_chunk = has_bin ? Padded(bin.size()) : 0;
  std::string out = GlbHead(json, json_chunk, has_bin, bin_chunk);
  out.reserve(static_cast<std::size_t>(out.size() + bin_chunk));
  if (has_bin) {
    out += bin;
    out.append(bin_chunk - bin.size(), '\0');
  }
  return out;
}

std::string JoinGlb(const std::string& json, std::string&& bin, bool has_bin) {
  const std::uint64_t json_chunk = Padded(json.size());
  const std::uint64_t bin_chunk = has_bin ? Padded(bin.size()) : 0;
  const std::string head = GlbHead(json, json_chunk, has_bin, bin_chunk);
  // Growing bin would allocate a second block beside the first, so the copying overload takes
  // over; bin is a named reference here and thus selects the const overload.
  if (!has_bin || bin.capacity() < head.size() + bin_chunk) return JoinGlb(json, bin, has_bin);
  // Within the block's capacity both the padding and the head go in place.
  bin.append(bin_chunk - bin.size(), '\0');
  bin.insert(0, head);
  return std::move(bin);
}

}  // namespace meshio
