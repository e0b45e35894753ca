/*
 * Decodes a Draco buffer into a mesh, then flattens it into plain arrays. Each attribute asked for
 * is looked up by its unique id and goes through Values, which picks the element type from the
 * accessor's code, to Convert, which writes one packed element per point. The faces' point numbers
 * follow as indices into those arrays. Any step that fails throws Error, so no partly filled mesh
 * is returned.
 */
#include "meshio/draco_decode.h"

#include <draco/compression/decode.h>

#include <cstring>
#include <string>

#include "meshio/error.h"

namespace meshio {
namespace {

template <typename T>
void Convert(const draco::PointAttribute& a, const draco::Mesh& mesh, std::size_t components,
             std::vector<std::uint8_t>& out) {
  // Three floats make elements of 12 bytes, so point 5 starts at byte 60.
  const std::size_t size = sizeof(T) * components;
  out.resize(size * mesh.num_points());
  std::vector<T> value(components);
  for (draco::PointIndex p(0); p < mesh.num_points(); ++p) {
    // Several points may share one stored value, so mapped_index leads from the point to its
    // entry. Writing the value out for each point lets one index list serve all the attributes.
    if (!a.ConvertValue<T>(a.mapped_index(p), static_cast<std::int8_t>(components), value.data()))
      throw Error("a Draco attribute does not convert to its accessor's type");
    std::memcpy(out.data() + p.value() * size, value.data(), size);
  }
}

std::vector<std::uint8_t> Values(const draco::PointAttribute& a, const draco::Mesh& mesh,
                                 const DracoAttribute& asked) {
  // The upper bound also keeps the count within the int8_t that Convert narrows it to.
  if (asked.components == 0 || asked.components > 16)
    throw Error("a Draco attribute's accessor has no type Draco can fill");
  std::vector<std::uint8_t> out;
  switch (asked.component_type) {
    case 5120:
      Convert<std::int8_t>(a, mesh, asked.components, out);
      break;
    case 5121:
      Convert<std::uint8_t>(a, mesh, asked.components, out);
      break;
    case 5122:
      Convert<std::int16_t>(a, mesh, asked.components, out);
      break;
    case 5123:
      Convert<std::uint16_t>(a, mesh, asked.components, out);
      break;
    case 5125:
      Convert<std::uint32_t>(a, mesh, asked.components, out);
      break;
    case 5126:
      Convert<float>(a, mesh, asked.components, out);
      break;
    default:
      throw Error("a Draco attribute's accessor has a component type glTF does not know");
  }
  return out;
}

}  // namespace

DracoMesh DecodeDracoMesh(const std::uint8_t* data, std::size_t size,
                          const std::vector<DracoAttribute>& attributes) {
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(data), size);
  draco::Decoder decoder;
  auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
  if (!decoded.ok())
    throw Error("its Draco data does not decode (" + decoded.status().error_msg_string() + ")");
  const std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
  if (!mesh) throw Error("its Draco data holds no mesh");
  DracoMesh out;
  out.points = mesh->num_points();
  for (const DracoAttribute& asked : attributes) {
    const draco::PointAttribute* a =
        mesh->GetAttributeByUniqueId(static_cast<std::uint32_t>(asked.unique_id));
    if (a == nullptr)
      throw Error("its Draco data has no attribute " + std::to_string(asked.unique_id));
    // Pushed in the order of the request, so values[i] belongs to attributes[i].
    out.values.push_back(Values(*a, *mesh, asked));
  }
  out.indices.reserve(3 * static_cast<std::size_t>(mesh->num_faces()));
  for (draco::FaceIndex f(0); f < mesh->num_faces(); ++f) {
    for (int k = 0; k < 3; ++k) out.indices.push_back(mesh->face(f)[k].value());
  }
  return out;
}

}  // namespace meshio
