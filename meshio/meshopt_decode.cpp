/*
 * Turns a buffer view compressed by meshopt back into plain bytes. The two parsers map mode and
 * filter names to the enums that DecodeMeshoptView takes. It checks the count, stride, mode and
 * filter together before it allocates, lets meshoptimizer decode into a new buffer, then undoes
 * the filter in that same buffer. An unknown name gives false, while a bad layout or stream throws
 * Error.
 */
#include "meshio/meshopt_decode.h"

#include <meshoptimizer.h>

#include <limits>

#include "meshio/error.h"

namespace meshio {

// The match is exact and case-sensitive; on false, mode keeps the value it had.
bool ParseMeshoptMode(const std::string& name, MeshoptMode& mode) {
  if (name == "ATTRIBUTES")
    mode = MeshoptMode::kAttributes;
  else if (name == "TRIANGLES")
    mode = MeshoptMode::kTriangles;
  else if (name == "INDICES")
    mode = MeshoptMode::kIndices;
  else
    return false;
  return true;
}

bool ParseMeshoptFilter(const std::string& name, MeshoptFilter& filter) {
  if (name == "NONE")
    filter = MeshoptFilter::kNone;
  else if (name == "OCTAHEDRAL")
    filter = MeshoptFilter::kOctahedral;
  else if (name == "QUATERNION")
    filter = MeshoptFilter::kQuaternion;
  else if (name == "EXPONENTIAL")
    filter = MeshoptFilter::kExponential;
  else
    return false;
  return true;
}

namespace {

// The strides the extension allows for each mode and filter.
void CheckStride(std::size_t count, std::size_t stride, MeshoptMode mode, MeshoptFilter filter) {
  if (mode == MeshoptMode::kAttributes) {
    // Refusing stride 0 here also keeps the division in the size check below from dividing by
    // zero.
    if (stride == 0 || stride % 4 != 0 || stride > 256)
      throw Error("a compressed vertex stream's stride must be a multiple of 4 up to 256");
  } else {
    if (stride != 2 && stride != 4) throw Error("compressed indices must be 2 or 4 bytes each");
    if (mode == MeshoptMode::kTriangles && count % 3 != 0)
      throw Error("compressed triangles must come in threes of indices");
    if (filter != MeshoptFilter::kNone) throw Error("compressed indices cannot have a filter");
  }
  // Index modes get here only with kNone. For attributes, a stride of 12 fits kExponential but not
  // kOctahedral or kQuaternion.
  const bool fits = filter == MeshoptFilter::kNone ||
                    (filter == MeshoptFilter::kOctahedral && (stride == 4 || stride == 8)) ||
                    (filter == MeshoptFilter::kQuaternion && stride == 8) ||
                    (filter == MeshoptFilter::kExponential && stride % 4 == 0);
  if (!fits) throw Error("a compressed buffer view's filter does not fit its stride");
  // Dividing avoids the overflow it tests for: with a 64-bit size_t and stride 16, the largest
  // count let through is 2^60 - 1.
  if (count > std::numeric_limits<std::size_t>::max() / stride)
    throw Error("a compressed buffer view is too large");
}

}  // namespace

std::vector<std::uint8_t> DecodeMeshoptView(const std::uint8_t* data, std::size_t size,
                                            std::size_t count, std::size_t stride, MeshoptMode mode,
                                            MeshoptFilter filter) {
  CheckStride(count, stride, mode, filter);
  // CheckStride must run first, or this product could wrap and leave a buffer smaller than the
  // decoders write.
  std::vector<std::uint8_t> out(count * stride);
  int status = 0;
  switch (mode) {
    case MeshoptMode::kAttributes:
      status = meshopt_decodeVertexBuffer(out.data(), count, stride, data, size);
      break;
    case MeshoptMode::kTriangles:
      status = meshopt_decodeIndexBuffer(out.data(), count, stride, data, size);
      break;
    case MeshoptMode::kIndices:
      status = meshopt_decodeIndexSequence(out.data(), count, stride, data, size);
      break;
  }
  if (status != 0)
    throw Error("a buffer view compressed by meshopt does not decode (meshoptimizer " +
                std::to_string(MESHOPTIMIZER_VERSION / 100) + "." +
                std::to_string(MESHOPTIMIZER_VERSION % 100) + " says " + std::to_string(status) +
                ")");
  // Filters work in place on decoded elements and keep their stride, so they must follow a
  // successful decode.
  switch (filter) {
    case MeshoptFilter::kNone:
      break;
    case MeshoptFilter::kOctahedral:
      meshopt_decodeFilterOct(out.data(), count, stride);
      break;
    case MeshoptFilter::kQuaternion:
      meshopt_decodeFilterQuat(out.data(), count, stride);
      break;
    case MeshoptFilter::kExponential:
      meshopt_decodeFilterExp(out.data(), count, stride);
      break;
  }
  return out;
}

}  // namespace meshio
