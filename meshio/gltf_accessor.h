// The data of a glTF accessor as plain arrays: the elements one after another without
// strides, with sparse substitutions applied and an accessor without a buffer view read as
// zeros. Every offset, stride and count is checked against the buffers first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace meshio {

struct AccessorData {
  int component_type = 0;        // glTF's code, e.g. 5126 for float
  int type = 0;                  // tinygltf's code, e.g. TINYGLTF_TYPE_VEC3
  std::size_t components = 0;    // numbers per element
  std::size_t element_size = 0;  // bytes per element as laid out in a buffer
  bool normalized = false;
  std::size_t count = 0;
  std::vector<std::uint8_t> bytes;  // count * element_size

  // Component c of element i as the stored number (normalization not applied).
  double Raw(std::size_t i, std::size_t c) const;
  // The same with normalized integers mapped to [-1, 1] or [0, 1].
  double Value(std::size_t i, std::size_t c) const;
};

// Accessor index of model. Throws Error with what is wrong (without a file name).
AccessorData ReadAccessor(const tinygltf::Model& model, int index);

// Bytes of a component of glTF's own component types (5120 to 5126), 0 for any other code.
std::size_t ComponentSize(int component_type);

// Numbers per element of a vector accessor type as glTF's JSON names it ("SCALAR" to
// "VEC4"); 0 for the matrices, whose columns are padded, and for any other name.
std::size_t VectorComponents(const std::string& type);

// Largest element count of an accessor that no buffer view backs: all its elements are
// zeros, so nothing in the file bounds it.
constexpr std::size_t kMaxUnbackedElements = std::size_t{1} << 24;

}  // namespace meshio
