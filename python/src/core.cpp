// lintavor._core: the C library's calls on numpy arrays. The arrays are checked and, when the
// C library cannot read them as they are, converted here; the GIL is released for the
// conversion and the call. The Python layer (lintavor/__init__.py) resolves the method and
// checks the scalar arguments before it calls in.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "lintavor/lintavor.h"

namespace py = pybind11;

namespace {

// Binds the stripping functions of the C library to Python for numpy arrays. A bound lambda picks
// 16-bit or 32-bit indices from the array's dtype and enters a template, which checks shape and
// size, borrows or converts the indices, allocates the outputs at the library's upper bound, and
// shrinks them to what the call wrote. The library call itself runs without the GIL on raw
// pointers taken from arrays that the template still holds. Result codes and refusals become
// Python exceptions, and these are raised only after the GIL has been taken back.
[[noreturn]] void RaiseWith(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  // The constructor of error_already_set picks up the error that PyErr_SetString has just stored,
  // so the two lines must stay in this order and need the GIL.
  throw py::error_already_set();
}

// The exception a Python user expects for a result code, with the library's message.
[[noreturn]] void RaiseCode(int code) {
  const char* message = lintavor_error_message(code);
  // RaiseWith does not return, so no case falls into the next. Codes without a case of their own,
  // such as LINTAVOR_E_NULL_ARGUMENT, end as RuntimeError.
  switch (code) {
    case LINTAVOR_E_TOO_LARGE:
      RaiseWith(PyExc_OverflowError, message);
    case LINTAVOR_E_OUT_OF_MEMORY:
      RaiseWith(PyExc_MemoryError, message);
    case LINTAVOR_E_METHOD:
    case LINTAVOR_E_INDEX_COUNT:
    case LINTAVOR_E_INDEX_RANGE:
    case LINTAVOR_E_RESTART_INDEX:
    case LINTAVOR_E_CACHE_SIZE:
      RaiseWith(PyExc_ValueError, message);
    default:
      RaiseWith(PyExc_RuntimeError, message);
  }
}

// The C library's functions for one index width.
template <class Index>
struct TApi;

// The templates hand pointers to these fixed-width types straight to the C functions, without
// casts, so the types must be identical and not merely of equal size.
static_assert(std::is_same_v<std::uint32_t, unsigned int> &&
              std::is_same_v<std::uint16_t, unsigned short>);

template <>
struct TApi<std::uint32_t> {
  // Used when Python passes None. It is the largest value of the width, so it collides with a
  // vertex only when a triangle uses that very index; the library then refuses the call.
  static constexpr std::uint32_t kDefaultRestart = 0xFFFFFFFFu;
  static constexpr auto Stripify = lintavor_stripify;
  static constexpr auto Joined = lintavor_stripify_joined;
  static constexpr auto Cache = lintavor_stripify_cache;
  static constexpr auto CacheJoined = lintavor_stripify_cache_joined;
  static constexpr auto Strips = lintavor_stripify_strips;
  static constexpr auto Unstripify = lintavor_unstripify;
};

template <>
struct TApi<std::uint16_t> {
  // On a mesh that uses all 65,536 vertices this value is itself an index, and stripping with
  // restarts is refused unless another restart index is free.
  static constexpr std::uint16_t kDefaultRestart = 0xFFFFu;
  static constexpr auto Stripify = lintavor_stripify16;
  static constexpr auto Joined = lintavor_stripify_joined16;
  static constexpr auto Cache = lintavor_stripify_cache16;
  static constexpr auto CacheJoined = lintavor_stripify_cache_joined16;
  static constexpr auto Strips = lintavor_stripify_strips16;
  static constexpr auto Unstripify = lintavor_unstripify16;
};

// An index array as the C library reads it: contiguous, native, of the width it was asked
// for. Array is the caller's own array when it already was that (no copy), else the copy.
template <class Index>
struct TIndices {
  // Owns the memory that Data points into, so the struct has to outlive each use of Data,
  // including the call made without the GIL.
  py::array Array;
  const Index* Data = nullptr;
  std::size_t Count = 0;
  // The converting path fills this even unasked, and the borrowing path leaves it 0 when not
  // asked. An empty array gives 0 too, so Count has to be looked at before 0 is read as an index.
  Index Max = 0;  // the largest index; only when asked for
};

// The values of an integer array of rows x columns items with the given byte strides, as
// read into Out: the position of the first that Out cannot hold (negative or too large), or
// npos when every one fits. Max gets the largest.
template <class In, class Out>
std::size_t ConvertItems(Out* out, Out& max, const char* base, py::ssize_t rows,
                         py::ssize_t columns, py::ssize_t row_stride, py::ssize_t column_stride,
                         bool swap) {
  max = 0;
  // Flat position in row-major order, equal to r * columns + c. ReadIndices divides it back into
  // row and column for its message.
  std::size_t at = 0;
  for (py::ssize_t r = 0; r < rows; ++r) {
    const char* row = base + r * row_stride;
    for (py::ssize_t c = 0; c < columns; ++c, ++at) {
      unsigned char bytes[sizeof(In)];
      // Copied bytewise because a strided view may place an item at an address that is not aligned
      // for In.
      std::memcpy(bytes, row + c * column_stride, sizeof(In));
      if (swap) std::reverse(bytes, bytes + sizeof(In));
      In value;
      std::memcpy(&value, bytes, sizeof(In));
      if constexpr (std::is_signed_v<In>) {
        if (value < 0) return at;
      }
      // Negative values have already returned, so the cast to unsigned keeps the value and avoids
      // a comparison of mixed signs. With a 16-bit Out, 65535 passes and 65536 stops here.
      if (static_cast<std::make_unsigned_t<In>>(value) > std::numeric_limits<Out>::max()) {
        return at;
      }
      const Out index = static_cast<Out>(value);
      out[at] = index;
      max = std::max(max, index);
    }
  }
  // The largest size_t cannot be a position in an array, so it serves as the mark for success.
  return static_cast<std::size_t>(-1);
}

template <class Out>
using TConvert = std::size_t (*)(Out*, Out&, const char*, py::ssize_t, py::ssize_t, py::ssize_t,
                                 py::ssize_t, bool);

// Chooses the conversion once per array instead of once per item. Any kind but 'i' is taken as
// unsigned, so callers must run CheckIntegerDtype first; an item size without a case gives null.
template <class Out>
TConvert<Out> Converter(char kind, py::ssize_t size) {
  const bool is_signed = kind == 'i';
  switch (size) {
    case 1:
      return is_signed ? ConvertItems<std::int8_t, Out> : ConvertItems<std::uint8_t, Out>;
    case 2:
      return is_signed ? ConvertItems<std::int16_t, Out> : ConvertItems<std::uint16_t, Out>;
    case 4:
      return is_signed ? ConvertItems<std::int32_t, Out> : ConvertItems<std::uint32_t, Out>;
    case 8:
      return is_signed ? ConvertItems<std::int64_t, Out> : ConvertItems<std::uint64_t, Out>;
    default:
      return nullptr;
  }
}

// numpy marks native order '=', types without an order '|', little-endian '<' and big-endian '>'.
// On a little-endian machine '<' compares true with true and is native, while '>' compares false
// with true and is not; a big-endian machine reverses both.
bool IsNativeOrder(const py::dtype& dtype) {
  const char order = dtype.attr("byteorder").cast<std::string>()[0];
  return order == '=' || order == '|' || (order == '<') == (PY_LITTLE_ENDIAN != 0);
}

// The checked indices of an integer array of any dtype, layout and byte order, as Index.
// Which names the argument in messages.
template <class Index>
TIndices<Index> ReadIndices(const py::array& array, py::ssize_t rows, py::ssize_t columns,
                            bool want_max, const char* which) {
  TIndices<Index> result;
  result.Count = static_cast<std::size_t>(rows * columns);
  const py::dtype dtype = array.dtype();
  const bool native = IsNativeOrder(dtype);
  // Signed arrays of the same width are left out on purpose: they have to pass through the
  // conversion, which is where negative values are found.
  const bool same = dtype.kind() == 'u' && dtype.itemsize() == sizeof(Index) && native;
  if (same && (array.flags() & py::array::c_style) != 0) {
    // Takes a reference to the caller's array, which keeps its buffer alive while Data points into
    // it.
    result.Array = array;
    result.Data = static_cast<const Index*>(array.data());
    // An empty range has no largest element to dereference, so Max stays 0 for it.
    if (want_max && result.Count > 0) {
      py::gil_scoped_release release;
      result.Max = *std::max_element(result.Data, result.Data + result.Count);
    }
    return result;
  }
  const TConvert<Index> convert = Converter<Index>(dtype.kind(), dtype.itemsize());
  if (convert == nullptr) {
    RaiseWith(PyExc_TypeError, std::string(which) + " must hold integers of 1, 2, 4 or 8 bytes");
  }
  // The copy is flat whatever the source's shape, with the items in row-major order.
  py::array_t<Index> copy(static_cast<py::ssize_t>(result.Count));
  const auto* base = static_cast<const char*>(array.data());
  // A one-dimensional array is read with columns equal to 1, so its column stride of 0 is only
  // ever multiplied by 0.
  const py::ssize_t row_stride = array.ndim() > 0 ? array.strides(0) : 0;
  const py::ssize_t column_stride = array.ndim() > 1 ? array.strides(1) : 0;
  std::size_t bad;
  {
    py::gil_scoped_release release;
    bad = convert(copy.mutable_data(), result.Max, base, rows, columns, row_stride, column_stride,
                  !native);
  }
  // Stands outside the block above because building the message and raising both need the GIL.
  if (bad != static_cast<std::size_t>(-1)) {
    // Picked by its place, not through a flat copy, which a broadcast view would make huge.
    const auto place = static_cast<py::ssize_t>(bad);
    // For a two-dimensional array, flat position 7 with 3 columns is row 2, column 1.
    const py::object value = array.ndim() == 2
                                 ? array[py::make_tuple(place / columns, place % columns)]
                                 : array[py::int_(place)];
    // The comparison is made on the numpy scalar in Python, so one line serves each source dtype.
    // A value that is not negative can only have failed by being too large.
    const std::string what = value.attr("__lt__")(0).cast<bool>()
                                 ? "a negative index"
                                 : "an index past " + std::to_string(8 * sizeof(Index)) + " bits";
    RaiseWith(PyExc_ValueError, std::string(which) + " holds " + what + ": " +
                                    py::str(value).cast<std::string>() + " at flat position " +
                                    std::to_string(bad));
  }
  // The pointer is read before the move, which leaves copy empty. Moving the handle does not move
  // the buffer, so Data stays valid.
  result.Data = copy.data();
  result.Array = std::move(copy);
  return result;
}

// Boolean arrays have kind 'b' and are refused here along with floats and objects.
void CheckIntegerDtype(const py::array& array, const char* which) {
  const char kind = array.dtype().kind();
  if (kind != 'i' && kind != 'u') {
    RaiseWith(PyExc_TypeError, std::string(which) + " must be an integer array, not of dtype " +
                                   py::str(array.dtype()).cast<std::string>());
  }
}

// rows x columns of a triangle array: (n, 3) or (3n,); the library's count check for a flat
// array whose length is no multiple of three.
std::pair<py::ssize_t, py::ssize_t> TriangleShape(const py::array& triangles) {
  if (triangles.ndim() == 2 && triangles.shape(1) == 3) return {triangles.shape(0), 3};
  if (triangles.ndim() == 1) {
    if (triangles.shape(0) % 3 != 0) RaiseCode(LINTAVOR_E_INDEX_COUNT);
    // A flat array is described as 3n rows of one item, so rows * columns gives the index count in
    // either layout.
    return {triangles.shape(0), 1};
  }
  // Spells the shape as Python does: an array of four rows and two columns gives (4, 2), and a
  // scalar array gives ().
  std::string shape = "(";
  for (py::ssize_t d = 0; d < triangles.ndim(); ++d) {
    shape += (d > 0 ? ", " : "") + std::to_string(triangles.shape(d));
  }
  shape += triangles.ndim() == 1 ? ",)" : ")";
  RaiseWith(PyExc_ValueError, "triangles must have shape (n, 3) or (3n,), not " + shape);
}

// The triangles, checked against the library's size limit before any copy is made, so that
// a huge view (a broadcast array, say) is refused without touching its memory.
template <class Index>
TIndices<Index> ReadTriangles(const py::array& triangles, bool want_max) {
  // The order matters: dtype, then shape, then size, and only then ReadIndices, which may allocate
  // and touch the data.
  CheckIntegerDtype(triangles, "triangles");
  const auto [rows, columns] = TriangleShape(triangles);
  if (static_cast<std::size_t>(rows * columns) / 3 > LINTAVOR_MAX_TRIANGLES) {
    RaiseCode(LINTAVOR_E_TOO_LARGE);
  }
  return ReadIndices<Index>(triangles, rows, columns, want_max, "triangles");
}

template <class Index>
std::size_t VertexCount(const TIndices<Index>& indices, const std::optional<std::size_t>& given) {
  // A count given by the caller is passed on unchecked here, since the library tests each index
  // against it. Without one, the indices {0, 1, 9} give 10 and an empty array gives 0. The sum is
  // made in size_t so that the largest index of the width does not wrap to 0 on a 64-bit platform.
  if (given) return *given;
  return indices.Count == 0 ? 0 : std::size_t{indices.Max} + 1;
}

// The strips by method, or with cache_size the strips grown for a cache of that size.
template <class Index>
py::array Stripify(const py::array& triangles, std::optional<std::size_t> vertex_count, int method,
                   std::optional<unsigned> cache_size, bool joined,
                   std::optional<std::uint64_t> restart) {
  // The largest index is only asked for when the vertex count must be derived from it, which saves
  // a pass over the data otherwise.
  const TIndices<Index> in = ReadTriangles<Index>(triangles, !vertex_count);
  const std::size_t vertices = VertexCount(in, vertex_count);
  // The cast keeps only the low bits of Index's width, so a given restart index must already fit:
  // as 16 bits, 65543 would turn into 7.
  const Index restart_index = restart ? static_cast<Index>(*restart) : TApi<Index>::kDefaultRestart;
  py::array_t<Index> out(static_cast<py::ssize_t>(lintavor_stripify_bound(in.Count)));
  std::size_t written = 0;
  int code;
  {
    py::gil_scoped_release release;
    Index* const o = out.mutable_data();
    // A cache size selects the cache functions and method is then not read. In both branches
    // joined selects a form without cuts, to which restart_index is not passed.
    if (cache_size) {
      code = joined
                 ? TApi<Index>::CacheJoined(o, &written, in.Data, in.Count, vertices, *cache_size)
                 : TApi<Index>::Cache(o, &written, in.Data, in.Count, vertices, *cache_size,
                                      restart_index);
    } else {
      code = joined ? TApi<Index>::Joined(o, &written, in.Data, in.Count, vertices, method)
                    : TApi<Index>::Stripify(o, &written, in.Data, in.Count, vertices, method,
                                            restart_index);
    }
  }
  // The destination is only a local array, so a failed call drops it and Python sees nothing but
  // the exception.
  if (code != LINTAVOR_OK) RaiseCode(code);
  // Cuts the array from its worst-case length to the indices written. The false turns off numpy's
  // reference check.
  out.resize({static_cast<py::ssize_t>(written)}, false);
  return std::move(out);
}

template <class Index>
py::tuple Strips(const py::array& triangles, std::optional<std::size_t> vertex_count, int method,
                 std::uint64_t seed) {
  const TIndices<Index> in = ReadTriangles<Index>(triangles, !vertex_count);
  const std::size_t vertices = VertexCount(in, vertex_count);
  const auto bound = static_cast<py::ssize_t>(lintavor_strip_count_bound(in.Count));
  py::array_t<Index> strip_vertices(static_cast<py::ssize_t>(lintavor_stripify_bound(in.Count)));
  // size_t offsets written straight into an intp array: the same width on the platforms
  // numpy runs on, and numpy's type for indices.
  static_assert(sizeof(std::size_t) == sizeof(py::ssize_t));
  // One entry more than there can be strips, because the offset after the last strip closes it.
  py::array_t<py::ssize_t> offsets(bound + 1);
  py::array_t<float> colors(4 * bound);
  std::size_t strip_count = 0;
  int code;
  {
    py::gil_scoped_release release;
    code = TApi<Index>::Strips(
        strip_vertices.mutable_data(), reinterpret_cast<std::size_t*>(offsets.mutable_data()),
        colors.mutable_data(), &strip_count, in.Data, in.Count, vertices, method, seed);
  }
  if (code != LINTAVOR_OK) RaiseCode(code);
  const auto strips = static_cast<py::ssize_t>(strip_count);
  // The closing offset is the total of all strip lengths: strips of 13 and 3 indices give the
  // offsets 0, 13, 16 and keep 16 vertices. With no strips it is offsets[0], and the array becomes
  // empty.
  strip_vertices.resize({offsets.at(strips)}, false);
  offsets.resize({strips + 1}, false);
  // Turns the flat list into one row of four floats per strip while cutting it; the values keep
  // their order.
  colors.resize({strips, py::ssize_t{4}}, false);
  return py::make_tuple(strip_vertices, offsets, colors);
}

template <class Index>
py::array Unstripify(const py::array& buffer, std::optional<std::uint64_t> restart) {
  CheckIntegerDtype(buffer, "buffer");
  // Must come before shape(0) is read below, since a scalar array has no first dimension.
  if (buffer.ndim() != 1) {
    RaiseWith(PyExc_ValueError, "buffer must be one-dimensional, not of " +
                                    std::to_string(buffer.ndim()) + " dimensions");
  }
  const auto count = static_cast<std::size_t>(buffer.shape(0));
  const std::size_t bound = lintavor_unstripify_bound(count);
  // Tested before ReadIndices so that a huge view is refused without a copy. The bound saturates
  // instead of wrapping, and numpy's sizes are signed, so the output in bytes is held to
  // PTRDIFF_MAX.
  if (count > SIZE_MAX / 3 || bound > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(Index)) {
    RaiseWith(PyExc_OverflowError, "buffer is too long for a triangle list in memory");
  }
  const TIndices<Index> in = ReadIndices<Index>(buffer, buffer.shape(0), 1, false, "buffer");
  const Index restart_index = restart ? static_cast<Index>(*restart) : TApi<Index>::kDefaultRestart;
  py::array_t<Index> out(static_cast<py::ssize_t>(bound));
  std::size_t written;
  {
    py::gil_scoped_release release;
    written = TApi<Index>::Unstripify(out.mutable_data(), in.Data, in.Count, restart_index);
  }
  // Whole triangles are written, so the count divides by three. Degenerate ones are left out,
  // which is why the result may be shorter than the bound.
  out.resize({static_cast<py::ssize_t>(written / 3), py::ssize_t{3}}, false);
  return std::move(out);
}

// Byte order and layout are not looked at: a byte-swapped or strided uint16 array also takes the
// 16-bit functions, after ReadIndices has converted it. Other integer types go to the 32-bit ones,
// uint8 included.
bool IsUint16(const py::array& array) {
  return array.dtype().kind() == 'u' && array.dtype().itemsize() == 2;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The C library's calls on numpy arrays; use the functions of the lintavor package.";
  m.attr("__version__") = LINTAVOR_VERSION;
  m.attr("MAX_TRIANGLES") = LINTAVOR_MAX_TRIANGLES;
  m.attr("MAX_VERTICES") = LINTAVOR_MAX_VERTICES;
  m.attr("MAX_VERTICES16") = LINTAVOR_MAX_VERTICES16;
  m.def("set_threads", &lintavor_set_threads, py::arg("count"));
  m.attr("METHOD_VALUES") =
      py::make_tuple(py::make_tuple("RN", LINTAVOR_RN), py::make_tuple("LNRN", LINTAVOR_LNRN),
                     py::make_tuple("LS", LINTAVOR_LS), py::make_tuple("LNLN", LINTAVOR_LNLN),
                     py::make_tuple("LNLS", LINTAVOR_LNLS));
  // The messages are read from the library at import, so Python code that raises them uses the
  // same wording as RaiseCode.
  m.attr("METHOD_ERROR") = lintavor_error_message(LINTAVOR_E_METHOD);
  m.attr("TOO_LARGE_ERROR") = lintavor_error_message(LINTAVOR_E_TOO_LARGE);
  m.attr("CACHE_SIZE_ERROR") = lintavor_error_message(LINTAVOR_E_CACHE_SIZE);
  // None of the arguments has a default, so a caller passes each one, with None for an absent
  // vertex count or restart index.
  m.def(
      "stripify",
      [](const py::array& triangles, std::optional<std::size_t> vertex_count, int method,
         bool joined, std::optional<std::uint64_t> restart) {
        // The nullopt for the cache size makes Stripify choose its strips by method.
        return IsUint16(triangles) ? Stripify<std::uint16_t>(triangles, vertex_count, method,
                                                             std::nullopt, joined, restart)
                                   : Stripify<std::uint32_t>(triangles, vertex_count, method,
                                                             std::nullopt, joined, restart);
      },
      py::arg("triangles"), py::arg("vertex_count"), py::arg("method"), py::arg("joined"),
      py::arg("restart_index"));
  m.def(
      "stripify_cache",
      [](const py::array& triangles, std::optional<std::size_t> vertex_count, unsigned cache_size,
         bool joined, std::optional<std::uint64_t> restart) {
        // The 0 only fills the place of method, which Stripify does not read once a cache size is
        // present.
        return IsUint16(triangles) ? Stripify<std::uint16_t>(triangles, vertex_count, 0, cache_size,
                                                             joined, restart)
                                   : Stripify<std::uint32_t>(triangles, vertex_count, 0, cache_size,
                                                             joined, restart);
      },
      py::arg("triangles"), py::arg("vertex_count"), py::arg("cache_size"), py::arg("joined"),
      py::arg("restart_index"));
  m.def(
      "strips",
      [](const py::array& triangles, std::optional<std::size_t> vertex_count, int method,
         std::uint64_t seed) {
        return IsUint16(triangles) ? Strips<std::uint16_t>(triangles, vertex_count, method, seed)
                                   : Strips<std::uint32_t>(triangles, vertex_count, method, seed);
      },
      py::arg("triangles"), py::arg("vertex_count"), py::arg("method"), py::arg("seed"));
  m.def(
      "unstripify",
      [](const py::array& buffer, std::optional<std::uint64_t> restart) {
        return IsUint16(buffer) ? Unstripify<std::uint16_t>(buffer, restart)
                                : Unstripify<std::uint32_t>(buffer, restart);
      },
      py::arg("buffer"), py::arg("restart_index"));
}
