// A mesh compressed by KHR_draco_mesh_compression, decoded by Draco: each asked-for attribute
// as packed elements of the accessor's type, and the triangles' indices, corner by corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace meshio {

struct DracoAttribute {
  int unique_id = 0;           // the id the extension maps the attribute to
  int component_type = 5126;   // glTF's code of the accessor's components
  std::size_t components = 0;  // numbers per element
};

struct DracoMesh {
  std::size_t points = 0;                         // elements of each attribute
  std::vector<std::vector<std::uint8_t>> values;  // per asked-for attribute, packed
  std::vector<std::uint32_t> indices;             // three per triangle
};

// Decodes size bytes at data. Throws Error when they are no Draco mesh or lack an attribute.
DracoMesh DecodeDracoMesh(const std::uint8_t* data, std::size_t size,
                          const std::vector<DracoAttribute>& attributes);

}  // namespace meshio
