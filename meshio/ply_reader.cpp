/*
 * Turns the bytes of a PLY file into a Mesh. The text header is parsed into elements and
 * properties, its counts are bounded by the file's size, and the body then goes through one reader
 * that works over either a token source or a byte source. Both sources keep a single position that
 * moves forward, so elements are read in header order, and data the mesh has no use for is still
 * read through. Binary vertices and faces first take a quick path that decodes whole records; the
 * general path continues from the element where that stopped. The last steps check for leftover
 * data, drop normals that do not match the vertices and limit the triangle count.
 */
#include "meshio/ply_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "meshio/error.h"
#include "meshio/fan.h"
#include "meshio/progress_report.h"
#include "meshio/text_cursor.h"

namespace meshio {
namespace {

// A new value needs a case in WithType, which would otherwise treat it as a double, and a look at
// IsIntegral, which counts all but the two float types as integral.
enum class Type { kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kFloat32, kFloat64 };
enum class Format { kAscii, kLittle, kBig };

// count_type has a meaning only when is_list is set; value_type is then the type of the entries,
// not of the whole property.
struct Property {
  std::string name;
  bool is_list = false;
  Type count_type = Type::kUInt8;
  Type value_type = Type::kFloat32;
};

// The order of props is the order of the values in each record of the body, and Roles refers to
// properties by their index here.
struct Element {
  std::string name;
  std::int64_t count = 0;
  std::vector<Property> props;
};

struct Header {
  Format format = Format::kAscii;
  std::vector<Element> elements;
  std::size_t body = 0;  // offset of the first byte after end_header
};

// Both spellings of a type give the same value, so "uchar" and "uint8" are both kUInt8. An unknown
// or empty name gives nullopt, and the caller words the error.
std::optional<Type> TypeNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Type> kNames[] = {
      {"char", Type::kInt8},      {"int8", Type::kInt8},       {"uchar", Type::kUInt8},
      {"uint8", Type::kUInt8},    {"short", Type::kInt16},     {"int16", Type::kInt16},
      {"ushort", Type::kUInt16},  {"uint16", Type::kUInt16},   {"int", Type::kInt32},
      {"int32", Type::kInt32},    {"uint", Type::kUInt32},     {"uint32", Type::kUInt32},
      {"float", Type::kFloat32},  {"float32", Type::kFloat32}, {"double", Type::kFloat64},
      {"float64", Type::kFloat64}};
  for (const auto& [n, t] : kNames) {
    if (n == name) return t;
  }
  return std::nullopt;
}

// The one switch over the types: visit(T{}) with the C++ type of t.
template <class Visit>
auto WithType(Type t, Visit visit) {
  // The return type is deduced, so visit must return the same type for each of the eight. Double
  // sits after the switch so that every path ends in a return.
  switch (t) {
    case Type::kInt8:
      return visit(std::int8_t{});
    case Type::kUInt8:
      return visit(std::uint8_t{});
    case Type::kInt16:
      return visit(std::int16_t{});
    case Type::kUInt16:
      return visit(std::uint16_t{});
    case Type::kInt32:
      return visit(std::int32_t{});
    case Type::kUInt32:
      return visit(std::uint32_t{});
    case Type::kFloat32:
      return visit(float{});
    case Type::kFloat64:
      break;
  }
  return visit(double{});
}

// The visitor's argument only carries the type; its value is ignored. This is the size in a binary
// body, for example 2 for kInt16.
std::size_t SizeOf(Type t) {
  return WithType(t, []<class T>(T) { return sizeof(T); });
}

bool IsIntegral(Type t) { return t != Type::kFloat32 && t != Type::kFloat64; }

// The range of an integral type, for checking ASCII values.
std::pair<double, double> RangeOf(Type t) {
  // A double holds the limits of the 32-bit types exactly, so kUInt32 gives 0 and 4294967295
  // without rounding.
  return WithType(t, []<class T>(T) {
    return std::pair<double, double>{std::numeric_limits<T>::lowest(),
                                     std::numeric_limits<T>::max()};
  });
}

// Copies byte by byte because p may have any alignment: a one-byte property can put the next float
// at an odd address. With swap, the bytes 00 00 01 02 become 02 01 00 00, which a little-endian
// host reads as the 32-bit integer 258.
template <class T>
T LoadAs(const char* p, bool swap) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, p, sizeof raw);
  if (swap) std::reverse(raw, raw + sizeof raw);
  T v;
  std::memcpy(&v, raw, sizeof v);
  return v;
}

// A binary value at p as a double.
double Load(Type t, const char* p, bool swap) {
  // Nothing is lost here: a double holds every value of the 32-bit integers and of float.
  return WithType(t, [&]<class T>(T) { return static_cast<double>(LoadAs<T>(p, swap)); });
}

// An integral binary value at p, widened without a trip through double.
std::int64_t LoadInteger(Type t, const char* p, bool swap) {
  // The 64-bit result keeps the sign question simple for callers: an int32 of -1 stays negative,
  // and a uint32 of 4294967295 stays positive instead of wrapping to -1.
  return WithType(t, [&]<class T>(T) -> std::int64_t {
    if constexpr (std::is_integral_v<T>) {
      return LoadAs<T>(p, swap);
    } else {
      return LoadAs<std::uint32_t>(p, swap);  // never asked: list entries are integral
    }
  });
}

// Reads the header and leaves c at the first byte of the body.
Header ReadHeader(TextCursor& c) {
  if (c.TokenOnLine() != "ply") c.Fail("not a PLY file (it does not start with \"ply\")");
  c.SkipLine();
  Header h;
  bool has_format = false;
  // One header line per turn. The loop ends at end_header or with a failure.
  for (;;) {
    if (c.AtEnd()) c.Fail("the header has no end_header");
    const std::string_view key = c.Token();
    if (key == "end_header") {
      // Skips just this line and no blanks after it, because a binary body may begin with bytes
      // that look like white space.
      c.SkipLine();
      break;
    }
    // These lines hold free text, so they must leave the loop turn before the check for unexpected
    // words below.
    if (key == "comment" || key == "obj_info") {
      c.SkipLine();
      continue;
    }
    if (key == "format") {
      const std::string_view f = c.TokenOnLine();
      if (f == "ascii")
        h.format = Format::kAscii;
      else if (f == "binary_little_endian")
        h.format = Format::kLittle;
      else if (f == "binary_big_endian")
        h.format = Format::kBig;
      else
        c.Fail("unknown format \"" + std::string(f) + "\"");
      if (c.TokenOnLine() != "1.0") c.Fail("unsupported PLY version");
      has_format = true;
    } else if (key == "element") {
      Element e;
      e.name = std::string(c.TokenOnLine());
      const std::string_view n = c.TokenOnLine();
      // Refusing negative counts here lets the later code cast e.count to unsigned types.
      if (e.name.empty() || !ParseInteger(n, e.count) || e.count < 0) {
        c.Fail("an element needs a name and a count");
      }
      h.elements.push_back(std::move(e));
    } else if (key == "property") {
      // A property belongs to the element line above it, so back() below needs at least one
      // element.
      if (h.elements.empty()) c.Fail("a property before any element");
      Property p;
      std::string_view t = c.TokenOnLine();
      if (t == "list") {
        p.is_list = true;
        // For "property list uchar int vertex_indices", count_type becomes kUInt8 and value_type
        // kInt32. The count type must be integral because it gives a length; the entries may have
        // any type.
        const auto ct = TypeNamed(c.TokenOnLine());
        if (!ct || !IsIntegral(*ct)) c.Fail("a list needs an integral count type");
        p.count_type = *ct;
        t = c.TokenOnLine();
      }
      const auto vt = TypeNamed(t);
      if (!vt) c.Fail("unknown property type \"" + std::string(t) + "\"");
      p.value_type = *vt;
      p.name = std::string(c.TokenOnLine());
      if (p.name.empty()) c.Fail("a property needs a name");
      h.elements.back().props.push_back(std::move(p));
    } else {
      c.Fail("unknown header line \"" + std::string(key) + "\"");
    }
    // A line with too many words, such as "property float x y", stops here instead of having its
    // tail ignored.
    if (!c.TokenOnLine().empty()) c.Fail("unexpected words at the end of the header line");
    c.SkipLine();
  }
  // Without this check a file with no format line would be read as ASCII, the default of Header.
  if (!has_format) c.Fail("the header has no format line");
  h.body = c.offset();
  return h;
}

// The fewest bytes an element can take, to bound each header count by the file's size.
std::uint64_t MinimumBytes(const Element& e, Format f) {
  // A list counts as empty, so in binary only its length field is added. Three floats give 12
  // bytes, and a face with a uchar-counted list gives 1.
  std::uint64_t n = 0;
  for (const Property& p : e.props) {
    // ASCII: a digit and a separator per value.
    n += f == Format::kAscii ? 2 : SizeOf(p.is_list ? p.count_type : p.value_type);
  }
  return n;
}

void CheckCountsAgainstSize(const Header& h, std::size_t file_size, const std::string& file) {
  // The extra 1 is for the last ASCII value, which needs no separator after it. The body "1 2 3"
  // has 5 bytes, so 6 are available, just what one element of three properties needs.
  const std::uint64_t available = file_size - h.body + 1;
  std::uint64_t needed = 0;
  for (const Element& e : h.elements) {
    const std::uint64_t each = MinimumBytes(e, h.format);
    // Dividing instead of multiplying keeps a huge count from overflowing. Each accepted element
    // leaves needed at or below available, so the subtraction cannot wrap. Elements without
    // properties need no bytes and are not bounded here.
    if (each > 0 && static_cast<std::uint64_t>(e.count) > (available - needed) / each) {
      FileError(file, 0,
                "the header announces " + std::to_string(e.count) + " " + e.name +
                    " elements, more than the file's " + std::to_string(file_size) +
                    " bytes can hold");
    }
    needed += each * static_cast<std::uint64_t>(e.count);
  }
}

std::string Quoted(std::string_view token) {
  std::string text = "\"";
  text += token;
  return text += "\"";
}

// Values of an ASCII body, one token each.
class AsciiSource {
 public:
  // Shares the cursor that read the header, so the first token is the first one of the body.
  AsciiSource(TextCursor& c) : c_(c) {}
  // Nothing to remember: failures go through the cursor, which knows its own place in the text.
  void At(const Element&, std::int64_t) {}
  double Value(Type t) {
    const std::string_view token = c_.Token();
    if (token.empty()) c_.Fail("the file ends inside an element");
    // Integral types are parsed as integers and then held to the range of the declared type, so
    // 256 is refused for a uchar although it would fit the int64.
    if (IsIntegral(t)) {
      std::int64_t v;
      const auto [lo, hi] = RangeOf(t);
      if (!ParseInteger(token, v) || v < lo || v > hi) {
        c_.Fail(Quoted(token) + " is not a value of the property's type");
      }
      return static_cast<double>(v);
    }
    double v;
    if (!ParseNumber(token, v)) c_.Fail(Quoted(token) + " is not a number");
    return v;
  }
  [[noreturn]] void Fail(const std::string& what) { c_.Fail(what); }
  void Finish() {
    if (!c_.AtEnd()) {
      c_.Token();
      c_.Fail("unexpected data after the last element");
    }
  }
  std::size_t offset() const { return c_.offset(); }

 private:
  TextCursor& c_;
};

// Values of a binary body, in the file's byte order.
class BinarySource {
 public:
  // swap is true when the file's byte order differs from the host's. The bytes and the file name
  // are referred to, not copied, so both must outlive this object.
  BinarySource(std::string_view bytes, std::size_t start, bool swap, const std::string& file)
      : bytes_(bytes), pos_(start), swap_(swap), file_(file) {}
  // Called before the values of an element are read, so that Fail can name it. It keeps a pointer,
  // so e must stay alive while this source is in use.
  void At(const Element& e, std::int64_t index) {
    element_ = &e;
    index_ = index;
  }
  double Value(Type t) {
    const std::size_t n = SizeOf(t);
    // pos_ never passes the end, so the subtraction cannot wrap, whereas a sum compared with the
    // size might overflow.
    if (bytes_.size() - pos_ < n) Fail("the file ends inside this element");
    const double v = Load(t, bytes_.data() + pos_, swap_);
    pos_ += n;
    return v;
  }
  // Before the first element (a fault of the header's counts) there is no element to name.
  [[noreturn]] void Fail(const std::string& what) {
    if (element_ == nullptr) FileError(file_, 0, what);
    FileError(file_, 0, element_->name + " " + std::to_string(index_) + ": " + what);
  }
  // Line ends and blanks after the last element are let through. pos_ does not move during the
  // scan, so the number in the message covers the blanks too: a newline followed by two other
  // bytes is reported as 3 bytes.
  void Finish() {
    for (std::size_t i = pos_; i < bytes_.size(); ++i) {
      const char c = bytes_[i];
      if (c != '\n' && c != '\r' && c != ' ') {
        FileError(file_, 0,
                  std::to_string(bytes_.size() - pos_) +
                      " bytes of unexpected data after the last element");
      }
    }
  }
  std::size_t offset() const { return pos_; }

  // For the quick path over whole elements: the bytes left, and moving past those it read.
  const char* Cursor() const { return bytes_.data() + pos_; }
  std::size_t Left() const { return bytes_.size() - pos_; }
  // Does no check of its own: the caller must have compared n with Left() first, as Value relies
  // on pos_ staying within the bytes.
  void Advance(std::size_t n) { pos_ += n; }
  bool swap() const { return swap_; }

 private:
  std::string_view bytes_;
  std::size_t pos_;
  bool swap_;
  const std::string& file_;
  const Element* element_ = nullptr;
  std::int64_t index_ = 0;
};

// Where each property of an element goes; -1 for properties that are read and dropped.
struct Roles {
  // Each number is an index into Element::props. Since no property has index -1, comparisons with
  // an absent role simply never match.
  int x = -1, y = -1, z = -1, nx = -1, ny = -1, nz = -1;
  int indices = -1, colors = -1;
};

// The first match in file order wins, not the first in names. The list flag must agree as well, so
// a scalar called vertex_indices is not taken for the list.
int Find(const Element& e, std::initializer_list<std::string_view> names, bool list) {
  for (std::size_t i = 0; i < e.props.size(); ++i) {
    for (std::string_view n : names) {
      if (e.props[i].name == n && e.props[i].is_list == list) return static_cast<int>(i);
    }
  }
  return -1;
}

// Where a vertex element keeps x, y, z, nx, ny, nz in each of its records.
struct VertexLayout {
  // The whole record, with the properties that are dropped.
  std::size_t stride;
  // In the order x, y, z, nx, ny, nz. Without normals the last three entries are fillers, which
  // the copy loops do not touch because nv is null.
  std::size_t offsets[6];
  Type types[6];
  bool normals;
};

// Usable only when all the values copied have type T. With the type and the swap fixed at compile
// time, the loop has no switch per value. The caller guarantees n whole records at p and room for
// n at v, and at nv unless it is null.
template <class T, bool kSwap>
void CopyVertices(const VertexLayout& l, const char* p, std::int64_t n, Vertex* v, Vertex* nv) {
  for (std::int64_t i = 0; i < n; ++i, p += l.stride) {
    v[i] = {LoadAs<T>(p + l.offsets[0], kSwap), LoadAs<T>(p + l.offsets[1], kSwap),
            LoadAs<T>(p + l.offsets[2], kSwap)};
    if (nv != nullptr) {
      nv[i] = {LoadAs<T>(p + l.offsets[3], kSwap), LoadAs<T>(p + l.offsets[4], kSwap),
               LoadAs<T>(p + l.offsets[5], kSwap)};
    }
  }
}

// The same loop for mixed types, swapped bytes and the less common types; Load picks the type anew
// for each value.
void CopyVerticesAnyType(const VertexLayout& l, const char* p, std::int64_t n, bool swap, Vertex* v,
                         Vertex* nv) {
  for (std::int64_t i = 0; i < n; ++i, p += l.stride) {
    v[i] = {Load(l.types[0], p + l.offsets[0], swap), Load(l.types[1], p + l.offsets[1], swap),
            Load(l.types[2], p + l.offsets[2], swap)};
    if (nv != nullptr) {
      nv[i] = {Load(l.types[3], p + l.offsets[3], swap), Load(l.types[4], p + l.offsets[4], swap),
               Load(l.types[5], p + l.offsets[5], swap)};
    }
  }
}

// Reads elements from Source into the mesh. Source needs At, Value, Fail and offset; the quick
// path also uses members that only BinarySource has. The source, mesh and progress are held by
// reference and must outlive the reader.
template <class Source>
class BodyReader {
 public:
  BodyReader(Source& src, Mesh& mesh, std::int64_t vertex_count, std::size_t size,
             const Progress& progress)
      : src_(src), mesh_(mesh), vertex_count_(vertex_count), size_(size), progress_(progress) {
    Report(0);
  }

  void Read(const Element& e) {
    Roles r;
    // The roles are settled before the test for empty props, so a vertex, face or tristrips
    // element lacking its required properties fails even when its count is 0.
    if (e.name == "vertex") r = VertexRoles(e);
    if (e.name == "face") r.indices = Required(e, {"vertex_indices", "vertex_index"});
    if (e.name == "tristrips") {
      r.indices = Required(e, {"vertex_indices", "vertex_index"});
      r.colors = Find(e, {"strip_color"}, true);
    }
    // Without properties an element takes no bytes, and its count is bounded by nothing.
    if (e.props.empty()) return;
    // Strips from earlier elements come before this index, so the colors read here go to this
    // element's own strips.
    const std::size_t first_strip = mesh_.strips.size();
    std::vector<float> colors;
    std::int64_t i = 0;
    // Has to be if constexpr: the quick functions call Cursor, Left and Advance, which AsciiSource
    // lacks, so an ordinary if would not compile. i then holds the elements already done, and the
    // loop below goes on from there.
    if constexpr (std::is_same_v<Source, BinarySource>) {
      if (e.name == "vertex") i = QuickVertices(e, r);
      if (e.name == "face") i = QuickFaces(e, r);
    }
    for (; i < e.count; ++i) {
      src_.At(e, i);
      ReadOne(e, r, colors);
      Report(src_.offset());
    }
    // Waits for the last record, because the number of strips is not known until all the lists
    // have been split.
    if (r.colors >= 0) AssignColors(first_strip, colors);
  }

 private:
  Roles VertexRoles(const Element& e) {
    Roles r;
    r.x = Find(e, {"x"}, false);
    r.y = Find(e, {"y"}, false);
    r.z = Find(e, {"z"}, false);
    if (r.x < 0 || r.y < 0 || r.z < 0) Fail(e, "the vertex element has no x, y and z");
    r.nx = Find(e, {"nx"}, false);
    r.ny = Find(e, {"ny"}, false);
    r.nz = Find(e, {"nz"}, false);
    // Normals need all three components; with one missing, the others are read and dropped.
    if (r.nx < 0 || r.ny < 0 || r.nz < 0) r.nx = r.ny = r.nz = -1;
    // The count was checked against the file's size before, so a false header cannot ask for an
    // unbounded amount here.
    mesh_.vertices.reserve(static_cast<std::size_t>(e.count));
    if (r.nx >= 0) mesh_.normals.reserve(static_cast<std::size_t>(e.count));
    return r;
  }

  static constexpr std::int64_t kReportStep = 1 << 16;  // elements between progress reports

  // The binary quick path: whole elements straight from the bytes while they are plainly
  // well-formed. It stops before the first element that is not (too few bytes left, a
  // list, a bad index), which the general path then reads and reports as it always has.
  // Returns the elements read.
  std::int64_t QuickVertices(const Element& e, const Roles& r) {
    std::size_t stride = 0;
    for (const Property& p : e.props) {
      // A list makes the record length vary, so there is no fixed stride. Returning 0 leaves every
      // vertex to the general path.
      if (p.is_list) return 0;
      stride += SizeOf(p.value_type);
    }
    // Adds up the sizes of the properties before the role. With float x, y, z and a uchar after
    // them, z is at 8 and the stride is 13.
    auto offset_of = [&](int role) {
      std::size_t at = 0;
      for (int p = 0; p < role; ++p) at += SizeOf(e.props[static_cast<std::size_t>(p)].value_type);
      return at;
    };
    auto type_of = [&](int role) { return e.props[static_cast<std::size_t>(role)].value_type; };
    const std::size_t ox = offset_of(r.x), oy = offset_of(r.y), oz = offset_of(r.z);
    const Type tx = type_of(r.x), ty = type_of(r.y), tz = type_of(r.z);
    // Normals only while every vertex so far has one; ReadPly drops them otherwise.
    const bool normals = r.nx >= 0 && mesh_.normals.size() == mesh_.vertices.size();
    const std::size_t onx = normals ? offset_of(r.nx) : 0, ony = normals ? offset_of(r.ny) : 0,
                      onz = normals ? offset_of(r.nz) : 0;
    // The filler type is tx, so that without normals the test for one common type depends on x, y
    // and z alone.
    const Type tnx = normals ? type_of(r.nx) : tx, tny = normals ? type_of(r.ny) : tx,
               tnz = normals ? type_of(r.nz) : tx;
    // Only whole records that fit are taken. With a stride of 12, 30 bytes left and a count of 3,
    // n is 2, and the general path then meets the cut-off third vertex and reports it.
    const auto n = std::min<std::int64_t>(
        e.count, static_cast<std::int64_t>(src_.Left() / std::max<std::size_t>(stride, 1)));
    const std::size_t at = mesh_.vertices.size();
    // Sized up front because the copy loops write through pointers; the vectors must not grow
    // again until those loops are done.
    mesh_.vertices.resize(at + static_cast<std::size_t>(n));
    if (normals) mesh_.normals.resize(at + static_cast<std::size_t>(n));
    const VertexLayout layout{
        stride, {ox, oy, oz, onx, ony, onz}, {tx, ty, tz, tnx, tny, tnz}, normals};
    Vertex* v = mesh_.vertices.data() + at;
    Vertex* nv = normals ? mesh_.normals.data() + at : nullptr;
    // The usual files hold one type for all six values: a loop of its own for each.
    const bool same = std::all_of(layout.types, layout.types + 6, [&](Type t) { return t == tx; });
    const bool swap = src_.swap();
    // Works in blocks so that progress can be reported in between: 150000 vertices go as 65536,
    // 65536 and 18928.
    for (std::int64_t done = 0; done < n; done += kReportStep) {
      const std::int64_t step = std::min(kReportStep, n - done);
      const char* p = src_.Cursor() + static_cast<std::size_t>(done) * stride;
      if (same && tx == Type::kFloat64 && !swap)
        CopyVertices<double, false>(layout, p, step, v + done, nv ? nv + done : nullptr);
      else if (same && tx == Type::kFloat32 && !swap)
        CopyVertices<float, false>(layout, p, step, v + done, nv ? nv + done : nullptr);
      else
        CopyVerticesAnyType(layout, p, step, swap, v + done, nv ? nv + done : nullptr);
      // The source advances once, after the loop, so the position has to be worked out here.
      Report(src_.offset() + static_cast<std::size_t>(done + step) * stride);
    }
    src_.Advance(static_cast<std::size_t>(n) * stride);
    return n;
  }

  // Faces whose only list is vertex_indices with integral entries.
  std::int64_t QuickFaces(const Element& e, const Roles& r) {
    // The bytes of scalar properties on either side of the index list. A uchar before it and a
    // float after it give 1 and 4.
    std::size_t before = 0, after = 0;
    for (std::size_t p = 0; p < e.props.size(); ++p) {
      const Property& prop = e.props[p];
      if (static_cast<int>(p) == r.indices) continue;
      if (prop.is_list) return 0;
      (static_cast<int>(p) < r.indices ? before : after) += SizeOf(prop.value_type);
    }
    const Property& list = e.props[static_cast<std::size_t>(r.indices)];
    // Floating-point indices go to the general path, where Index tests that each is a whole
    // number.
    if (!IsIntegral(list.value_type)) return 0;
    const bool swap = src_.swap();
    // A result of 0 is an answer too: the typed loop ran and stopped at the first face. Only
    // nullopt, for a pair of types without a loop of its own, leads to the loop below.
    if (const auto quick = QuickFacesTyped(list, before, after, e.count, swap)) return *quick;
    const std::size_t count_size = SizeOf(list.count_type), entry = SizeOf(list.value_type);
    std::int64_t i = 0;
    for (; i < e.count; ++i) {
      const char* p = src_.Cursor();
      const std::size_t left = src_.Left();
      if (left < before + count_size) break;
      const std::int64_t corners = LoadInteger(list.count_type, p + before, swap);
      const std::size_t room = left - before - count_size;
      // The order matters. Corners below 3, negative ones included, go first so that the cast is
      // sound, and room < after goes before the subtraction. Dividing avoids an overflow: with
      // room 20, after 4 and entries of 4 bytes, up to 4 corners fit.
      if (corners < 3 || room < after ||
          static_cast<std::uint64_t>(corners) > (room - after) / entry)
        break;
      const char* at = p + before + count_size;
      // Leaves before Advance, so the source still stands at the start of this face for the
      // general path.
      if (!QuickFace(list.value_type, at, static_cast<std::size_t>(corners), entry, swap)) break;
      src_.Advance(before + count_size + static_cast<std::size_t>(corners) * entry + after);
      if (i % kReportStep == 0) Report(src_.offset());
    }
    return i;
  }

  // The usual list types, each with a loop of its own; none for the others.
  std::optional<std::int64_t> QuickFacesTyped(const Property& list, std::size_t before,
                                              std::size_t after, std::int64_t count, bool swap) {
    // C is the type of the list's length. The swap flag is turned into a template argument here,
    // once per element instead of once per value.
    auto with_index = [&]<class C>(C) -> std::optional<std::int64_t> {
      if (list.value_type == Type::kInt32) {
        return swap ? QuickFacesOf<C, std::int32_t, true>(before, after, count)
                    : QuickFacesOf<C, std::int32_t, false>(before, after, count);
      }
      if (list.value_type == Type::kUInt32) {
        return swap ? QuickFacesOf<C, std::uint32_t, true>(before, after, count)
                    : QuickFacesOf<C, std::uint32_t, false>(before, after, count);
      }
      return std::nullopt;
    };
    if (list.count_type == Type::kUInt8) return with_index(std::uint8_t{});
    if (list.count_type == Type::kInt32) return with_index(std::int32_t{});
    if (list.count_type == Type::kUInt32) return with_index(std::uint32_t{});
    return std::nullopt;
  }

  // The loop of QuickFaces with its types fixed at compile time. It moves its own pointer p and
  // advances the source once at the end, so src_.offset() stays at the first face meanwhile.
  template <class C, class I, bool kSwap>
  std::int64_t QuickFacesOf(std::size_t before, std::size_t after, std::int64_t count) {
    const char* const start = src_.Cursor();
    const char* p = start;
    const char* const end = start + src_.Left();
    std::int64_t i = 0;
    for (; i < count; ++i) {
      if (static_cast<std::size_t>(end - p) < before + sizeof(C)) break;
      const auto corners = static_cast<std::int64_t>(LoadAs<C>(p + before, kSwap));
      const char* at = p + before + sizeof(C);
      const auto room = static_cast<std::size_t>(end - at);
      if (corners < 3 || room < after ||
          static_cast<std::uint64_t>(corners) > (room - after) / sizeof(I))
        break;
      const auto m = static_cast<std::size_t>(corners);
      auto index = [&](std::size_t k) {
        return static_cast<std::int64_t>(LoadAs<I>(at + k * sizeof(I), kSwap));
      };
      // All indices are tested before the fan is added, so a face with a bad one leaves no
      // triangles behind. They are compared as int64, and because vertex_count_ fits an int32, the
      // narrowing below loses nothing.
      bool named = true;
      for (std::size_t k = 0; k < m; ++k) named &= index(k) >= 0 && index(k) < vertex_count_;
      if (!named) break;
      AppendFan(mesh_.triangles, m,
                [&](std::size_t k) { return static_cast<std::int32_t>(index(k)); });
      p = at + m * sizeof(I) + after;
      if (i % kReportStep == 0) Report(src_.offset() + static_cast<std::size_t>(p - start));
    }
    // p moves only after a face has been added, so after a break it points at the first face not
    // read.
    src_.Advance(static_cast<std::size_t>(p - start));
    return i;
  }

  // The fan of one face, added only when every index names a vertex.
  bool QuickFace(Type type, const char* at, std::size_t corners, std::size_t entry, bool swap) {
    // A full pass of checks first, because the general path reads a refused face again and must
    // not find part of it in the mesh.
    for (std::size_t k = 0; k < corners; ++k) {
      const std::int64_t v = LoadInteger(type, at + k * entry, swap);
      if (v < 0 || v >= vertex_count_) return false;
    }
    AppendFan(mesh_.triangles, corners, [&](std::size_t k) {
      return static_cast<std::int32_t>(LoadInteger(type, at + k * entry, swap));
    });
    return true;
  }

  int Required(const Element& e, std::initializer_list<std::string_view> names) {
    const int i = Find(e, names, true);
    if (i < 0) Fail(e, "the " + e.name + " element has no vertex_indices list");
    // One triangle per face is a starting size; a quad gives two, and the vector grows as needed.
    if (e.name == "face") mesh_.triangles.reserve(static_cast<std::size_t>(e.count));
    return i;
  }

  [[noreturn]] void Fail(const Element& e, const std::string& what) {
    // Needed because Read has not called At yet when roles are looked up; the message then names
    // the element with index 0.
    src_.At(e, 0);
    src_.Fail(what);
  }

  void ReadOne(const Element& e, const Roles& r, std::vector<float>& colors) {
    Vertex v{}, n{};
    // One buffer serves all records, so its memory is reused instead of allocated for each face.
    list_.clear();
    for (std::size_t p = 0; p < e.props.size(); ++p) {
      const Property& prop = e.props[p];
      const int role = static_cast<int>(p);
      if (prop.is_list) {
        ReadList(prop, role == r.indices ? &list_ : nullptr, role == r.colors ? &colors : nullptr);
        continue;
      }
      // Read even when no role matches, since the next property starts right after this one.
      const double value = src_.Value(prop.value_type);
      if (role == r.x) v.X = value;
      if (role == r.y) v.Y = value;
      if (role == r.z) v.Z = value;
      if (role == r.nx) n.X = value;
      if (role == r.ny) n.Y = value;
      if (role == r.nz) n.Z = value;
    }
    // r.x is set only for a vertex element, so other elements add no vertices.
    if (r.x >= 0) {
      mesh_.vertices.push_back(v);
      if (r.nx >= 0) mesh_.normals.push_back(n);
    }
    if (r.indices >= 0 && e.name == "face") AddFace();
    if (r.indices >= 0 && e.name == "tristrips") AddStrips();
  }

  void ReadList(const Property& prop, std::vector<double>* into, std::vector<float>* colors) {
    const double count = src_.Value(prop.count_type);
    // The length type may be signed, and a negative length must not reach the casts and loops
    // below.
    if (count < 0) src_.Fail("a list with a negative length");
    // Each entry takes at least one byte, so a length beyond the rest of the file is a
    // fault, not a reason to allocate.
    if (count > static_cast<double>(size_ - src_.offset()))
      src_.Fail("a list longer than the file");
    const auto n = static_cast<std::int64_t>(count);
    for (std::int64_t k = 0; k < n; ++k) {
      // With both pointers null the entries are still consumed, which is how unused lists are
      // skipped.
      const double value = src_.Value(prop.value_type);
      if (into != nullptr) into->push_back(value);
      if (colors != nullptr) colors->push_back(static_cast<float>(value));
    }
  }

  std::int32_t Index(double value) {
    // A NaN differs from its own floor and so fails the first test, and infinity fails the last.
    // What passes is a whole number from 0 to vertex_count_ - 1, which fits an int32.
    if (value != std::floor(value) || value < 0 || value >= static_cast<double>(vertex_count_)) {
      src_.Fail("vertex index " + Format(value) + " is not below the vertex count " +
                std::to_string(vertex_count_));
    }
    return static_cast<std::int32_t>(value);
  }

  // Seventeen digits tell any two doubles apart, and a whole number prints without a fraction. The
  // longest result has 24 characters, so 32 are enough. Within this class the name hides the enum
  // Format.
  static std::string Format(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }

  void AddFace() {
    if (list_.size() < 3) {
      src_.Fail("a face with " + std::to_string(list_.size()) + " vertices");
    }
    // The indices are checked while the fan is built. A bad one throws, and the unfinished mesh is
    // never returned.
    AppendFan(mesh_.triangles, list_.size(), [&](std::size_t k) { return Index(list_[k]); });
  }

  void AddStrips() {
    Strip current;
    for (double value : list_) {
      // Tested before Index, which would refuse -1. Empty runs add no strip: 0 1 2 -1 -1 3 4 5
      // gives two strips.
      if (value == -1) {
        if (!current.indices.empty()) mesh_.strips.push_back(std::move(current));
        // A moved-from strip has no state to rely on, so a fresh one starts the next run.
        current = Strip{};
        continue;
      }
      current.indices.push_back(Index(value));
    }
    if (!current.indices.empty()) mesh_.strips.push_back(std::move(current));
  }

  void AssignColors(std::size_t first_strip, const std::vector<float>& colors) {
    const std::size_t strips = mesh_.strips.size() - first_strip;
    // An exact match is required: 3 strips need 12 values, and strip s takes those from 4 * s. A
    // strip_color property whose lists are empty therefore fails as soon as there is a strip.
    if (colors.size() != 4 * strips) {
      src_.Fail("strip_color holds " + std::to_string(colors.size()) + " values for " +
                std::to_string(strips) + " strips (four per strip)");
    }
    for (std::size_t s = 0; s < strips; ++s) {
      std::copy_n(colors.begin() + static_cast<std::ptrdiff_t>(4 * s), 4,
                  mesh_.strips[first_strip + s].color);
    }
  }

  void Report(std::size_t done) const {
    if (progress_) progress_("parsing", done, size_);
  }

  Source& src_;
  Mesh& mesh_;
  // The sum over all vertex elements, not the number read so far.
  std::int64_t vertex_count_;
  // The size of the whole file, since the offsets compared with it count from the file's first
  // byte.
  std::size_t size_;
  const Progress& progress_;
  // The current record's indices, kept as doubles so that fractions and -1 survive until they are
  // checked.
  std::vector<double> list_;
};

template <class Source>
void ReadBody(Source& src, const Header& h, Mesh& mesh, std::size_t size,
              const Progress& progress) {
  // Added up before the body is read, so faces may come ahead of the vertices they use.
  std::int64_t vertex_count = 0;
  for (const Element& e : h.elements) {
    if (e.name == "vertex") vertex_count += e.count;
  }
  // Triangles and strips store indices as int32, and the casts in the reader depend on this limit.
  if (vertex_count > std::numeric_limits<std::int32_t>::max()) {
    src.Fail("more vertices than a mesh can hold");
  }
  BodyReader<Source> reader(src, mesh, vertex_count, size, progress);
  for (const Element& e : h.elements) reader.Read(e);
  src.Finish();
}

}  // namespace

Mesh ReadPly(std::string_view bytes, const std::string& file, const Progress& progress) {
  TextCursor c(bytes, file);
  const Header h = ReadHeader(c);
  CheckCountsAgainstSize(h, bytes.size(), file);
  Mesh mesh;
  if (h.format == Format::kAscii) {
    // Continues with the cursor that ReadHeader left at the body, while the binary source below
    // starts from h.body.
    AsciiSource src(c);
    ReadBody(src, h, mesh, bytes.size(), progress);
  } else {
    const bool file_big = h.format == Format::kBig;
    const bool host_big = std::endian::native == std::endian::big;
    // Bytes are reversed only if the orders differ, as for a big-endian file on a little-endian
    // host.
    BinarySource src(bytes, h.body, file_big != host_big, file);
    ReadBody(src, h, mesh, bytes.size(), progress);
  }
  // Several vertex elements, not all with normals: which normal is whose is lost, so none stay.
  if (mesh.normals.size() != mesh.vertices.size()) mesh.normals.clear();
  // Known only after reading: the header gives the number of faces, but each one's corners decide
  // how many triangles it makes.
  if (mesh.triangles.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    FileError(file, 0, "more triangles than a mesh can hold");
  }
  return mesh;
}

}  // namespace meshio
