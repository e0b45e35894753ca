/*
 * Turns an accessor into a tightly packed copy of its elements. ReadAccessor fixes the element's
 * layout from its type, fills the bytes with zeros or through CopyElements, then lets ApplySparse
 * overwrite single elements. CopyElements takes each view from ViewBytes, and both throw when a
 * range does not fit. Raw finds a number by the same matrix layout rules that sized the element,
 * and Value scales it, so ColumnStride and ComponentOffset have to change together.
 */
#include "meshio/gltf_accessor.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "meshio/error.h"

namespace meshio {

// tinygltf also knows INT and DOUBLE, which glTF 2.0 does not allow.
std::size_t ComponentSize(int component_type) {
  if (component_type == TINYGLTF_COMPONENT_TYPE_INT ||
      component_type == TINYGLTF_COMPONENT_TYPE_DOUBLE)
    return 0;
  // tinygltf answers -1 for a code it does not know; as std::size_t that would be a huge size, so
  // it becomes 0, which ReadAccessor refuses.
  return static_cast<std::size_t>(
      std::max(0, tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(component_type))));
}

std::size_t VectorComponents(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4") return 4;
  return 0;
}

namespace {

// Rows of a matrix type, 0 for the others.
std::size_t MatrixRows(int type) {
  switch (type) {
    case TINYGLTF_TYPE_MAT2:
      return 2;
    case TINYGLTF_TYPE_MAT3:
      return 3;
    case TINYGLTF_TYPE_MAT4:
      return 4;
    default:
      return 0;
  }
}

std::size_t Components(int type) {
  return static_cast<std::size_t>(
      std::max(0, tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type))));
}

// Matrix columns start on 4-byte boundaries, so small components leave gaps.
std::size_t ColumnStride(int type, std::size_t component_size) {
  // A MAT3 of bytes has 3-byte columns, each taking (3 + 3) / 4 * 4 = 4 bytes. For types that are
  // not matrices rows is 0 and so is the result.
  const std::size_t rows = MatrixRows(type);
  return (rows * component_size + 3) / 4 * 4;
}

std::size_t ComponentOffset(const AccessorData& a, std::size_t c) {
  const std::size_t size = ComponentSize(a.component_type);
  const std::size_t rows = MatrixRows(a.type);
  if (rows == 0) return c * size;
  // Components are numbered column by column. For a MAT3 of bytes c = 4 is column 1, row 1: 1 * 4
  // + 1 = 5.
  return c / rows * ColumnStride(a.type, size) + c % rows * size;
}

// Whether [offset, offset + length) lies within size, without overflow.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// The bytes of a buffer view, checked against its buffer.
const std::uint8_t* ViewBytes(const tinygltf::Model& model, int view_index, std::size_t& length,
                              std::size_t& stride) {
  if (view_index < 0 || static_cast<std::size_t>(view_index) >= model.bufferViews.size()) {
    throw Error("buffer view " + std::to_string(view_index) + " does not exist");
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(view_index)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
    throw Error("buffer view " + std::to_string(view_index) + " names no buffer");
  }
  const std::vector<unsigned char>& data =
      model.buffers[static_cast<std::size_t>(view.buffer)].data;
  if (!Within(view.byteOffset, view.byteLength, data.size())) {
    throw Error("buffer view " + std::to_string(view_index) +
                " reaches past the end of its buffer");
  }
  length = view.byteLength;
  stride = view.byteStride;
  return data.data() + view.byteOffset;
}

// Copies count elements of size bytes from view, starting at offset, stride apart
// (0: packed), into out.
void CopyElements(const tinygltf::Model& model, int view_index, std::size_t offset,
                  std::size_t count, std::size_t size, std::uint8_t* out, const std::string& what) {
  std::size_t length = 0, stride = 0;
  const std::uint8_t* bytes = ViewBytes(model, view_index, length, stride);
  if (stride == 0) stride = size;
  if (stride < size) throw Error(what + ": its buffer view's stride is shorter than an element");
  if (count == 0) return;
  // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at stride
  // 16 span 16 * 2 + 12 = 44. The product may have wrapped, which the division in the next test
  // finds.
  const std::uint64_t span = static_cast<std::uint64_t>(stride) * (count - 1) + size;
  if (count - 1 > std::numeric_limits<std::uint64_t>::max() / stride ||
      !Within(offset, span, length)) {
    throw Error(what + " reaches past the end of its buffer view");
  }
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(out + i * size, bytes + offset + i * stride, size);
}

// size is 1, 2 or 4, as ApplySparse lets only the unsigned integer types through; the caller keeps
// i within the array.
std::uint32_t SparseIndex(const std::vector<std::uint8_t>& bytes, std::size_t i, std::size_t size) {
  switch (size) {
    case 1:
      return bytes[i];
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, bytes.data() + 2 * i, 2);
      return v;
    }
    default: {
      std::uint32_t v;
      std::memcpy(&v, bytes.data() + 4 * i, 4);
      return v;
    }
  }
}

// Replaces single elements of a, whose bytes must already hold the base values or zeros. Indices
// and values are first copied out through CopyElements, so both get its bounds checks.
void ApplySparse(const tinygltf::Model& model, const tinygltf::Accessor& accessor, AccessorData& a,
                 const std::string& what) {
  const auto& sparse = accessor.sparse;
  if (sparse.count <= 0 || static_cast<std::size_t>(sparse.count) > a.count) {
    throw Error(what + ": its sparse count is not between 1 and its count");
  }
  const auto n = static_cast<std::size_t>(sparse.count);
  const std::size_t index_size = ComponentSize(sparse.indices.componentType);
  // Among the known types only unsigned byte, short and int remain after this; ComponentSize gives
  // 0 for signed INT and for DOUBLE.
  if (index_size == 0 || sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
      sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_SHORT ||
      sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
    throw Error(what + ": its sparse indices are not unsigned integers");
  }
  if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0) {
    throw Error(what + ": a sparse offset is negative");
  }
  std::vector<std::uint8_t> indices(n * index_size);
  CopyElements(model, sparse.indices.bufferView,
               static_cast<std::size_t>(sparse.indices.byteOffset), n, index_size, indices.data(),
               what + "'s sparse indices");
  std::vector<std::uint8_t> values(n * a.element_size);
  CopyElements(model, sparse.values.bufferView, static_cast<std::size_t>(sparse.values.byteOffset),
               n, a.element_size, values.data(), what + "'s sparse values");
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t i = SparseIndex(indices, k, index_size);
    // Without this test the memcpy would write outside a.bytes. When an index occurs twice, the
    // later value stays.
    if (i >= a.count) throw Error(what + ": a sparse index is past its count");
    std::memcpy(a.bytes.data() + static_cast<std::size_t>(i) * a.element_size,
                values.data() + k * a.element_size, a.element_size);
  }
}

}  // namespace

double AccessorData::Raw(std::size_t i, std::size_t c) const {
  // Neither i nor c is checked: they must be below count and components. The memcpy calls below
  // read a number without treating the byte array as another type.
  const std::uint8_t* p = bytes.data() + i * element_size + ComponentOffset(*this, c);
  switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
      return static_cast<std::int8_t>(*p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return *p;
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    // Float is what remains, since ReadAccessor lets no other component type through.
    default: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

double AccessorData::Value(std::size_t i, std::size_t c) const {
  const double v = Raw(i, c);
  if (!normalized) return v;
  switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
      // The signed range has one more negative value: -128 / 127 is about -1.008 and is cut to -1.
      return std::max(v / 127.0, -1.0);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return v / 255.0;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
      return std::max(v / 32767.0, -1.0);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return v / 65535.0;
    // Floats and 32-bit integers come back as stored, even when normalized is set.
    default:
      return v;
  }
}

AccessorData ReadAccessor(const tinygltf::Model& model, int index) {
  const std::string what = "accessor " + std::to_string(index);
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
    throw Error(what + " does not exist");
  const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
  AccessorData a;
  a.component_type = accessor.componentType;
  a.type = accessor.type;
  a.normalized = accessor.normalized;
  a.count = accessor.count;
  a.components = Components(accessor.type);
  const std::size_t size = ComponentSize(accessor.componentType);
  if (a.components == 0 || size == 0) throw Error(what + " has an unknown type or component type");
  // A matrix counts its column padding: a MAT3 of bytes takes 3 * 4 = 12 bytes for 9 components.
  a.element_size = MatrixRows(a.type) != 0 ? MatrixRows(a.type) * ColumnStride(a.type, size)
                                           : a.components * size;
  if (a.count == 0) throw Error(what + " has no elements");
  if (accessor.bufferView < 0) {
    if (a.count > kMaxUnbackedElements)
      throw Error(what + " has too many elements for one without a buffer view");
    a.bytes.assign(a.count * a.element_size, 0);
  } else {
    // The buffer view bounds the count, so the size cannot overflow once it is checked.
    std::size_t length = 0, stride = 0;
    ViewBytes(model, accessor.bufferView, length, stride);
    // Only a rough limit, taken before memory is allocated: 36 bytes of packed 12-byte elements
    // let a count of 36 / 12 + 1 = 4 through here, and CopyElements then refuses it.
    if (a.count > length / std::min(a.element_size, stride == 0 ? a.element_size : stride) + 1) {
      throw Error(what + " reaches past the end of its buffer view");
    }
    a.bytes.resize(a.count * a.element_size);
    CopyElements(model, accessor.bufferView, accessor.byteOffset, a.count, a.element_size,
                 a.bytes.data(), what);
  }
  // Comes last because it overwrites elements of the finished base data; with no buffer view that
  // base is zeros.
  if (accessor.sparse.isSparse) ApplySparse(model, accessor, a, what);
  return a;
}

}  // namespace meshio
