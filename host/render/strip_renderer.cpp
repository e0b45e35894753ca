/*
 * Draws a mesh's strips with OpenGL into memory and returns the result as a picture. RenderStrips
 * draws at kSupersample times the asked width and height, and Downsample averages that down, which
 * smooths the edges. OpenGL calls act on the current context, so the OffscreenContext has to exist
 * before the first of them and until the pixels have been read. Camera, lights and mesh placement
 * are set in that order, since each relies on the matrix state left by the one before.
 */
#include "host/render/strip_renderer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cmath>

#include "host/error.h"
#include "host/render/vertex_normals.h"
#include "host/render/view.h"

namespace orvu {
namespace {

constexpr int kSupersample = 2;

// An OSMesa context drawing into a buffer of its own, current while it lives.
class OffscreenContext {
 public:
  OffscreenContext(int width, int height)
      : pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (context_ == nullptr) throw Error("cannot create an off-screen OpenGL context (OSMesa)");
    if (!OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, width, height)) {
      // The destructor does not run when the constructor throws, so the context is destroyed by
      // hand here.
      OSMesaDestroyContext(context_);
      throw Error("cannot draw into an off-screen OpenGL context of " + std::to_string(width) +
                  "x" + std::to_string(height));
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);  // rows from the top, as PNG stores them
  }
  ~OffscreenContext() {
    // Unbinding first lets OSMesa release the buffer it made for the context.
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(context_);
  }
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  const std::vector<GLubyte>& pixels() const { return pixels_; }

 private:
  std::vector<GLubyte> pixels_;
  OSMesaContext context_;
};

void SetCamera(const View& v, int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double aspect = static_cast<double>(width) / height;
  // Dividing by 360 halves the angle while turning degrees into radians: a 60 degree field of view
  // with the near plane at 1 gives top = tan(30 degrees), about 0.577.
  const double top = v.near_plane * std::tan(v.fov_y_degrees * 3.14159265358979323846 / 360);
  glFrustum(-top * aspect, top * aspect, -top, top, v.near_plane, v.far_plane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void SetLights() {
  // Set with the identity model-view: the lights stay fixed to the eye.
  const GLfloat key_position[] = {-0.4f, 0.6f, 1.0f, 0.0f};
  const GLfloat key_colour[] = {0.85f, 0.85f, 0.85f, 1.0f};
  const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1.0f};
  const GLfloat specular[] = {0.25f, 0.25f, 0.25f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, key_position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, key_colour);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // Meshes from files do not always wind consistently: light both sides.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);
  // With lighting on, glColor would have no effect without this: it feeds StripColour's colour
  // into the material.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 24.0f);
}

void PlaceMesh(const View& v) {
  // OpenGL applies the last call to a vertex first: the centre moves to the origin, then come yaw,
  // pitch and the push away from the eye. Turning before centring would swing an off-centre mesh
  // around the origin.
  glTranslated(0, 0, -v.distance);
  glRotated(v.pitch_degrees, 1, 0, 0);
  glRotated(v.yaw_degrees, 0, 1, 0);
  glTranslated(-v.center.X, -v.center.Y, -v.center.Z);
}

// Strips read from files without colours are black: they get a light colour of their own.
void StripColour(const Strip& s, std::size_t index) {
  if (s.color[0] != 0 || s.color[1] != 0 || s.color[2] != 0) {
    glColor3f(s.color[0], s.color[1], s.color[2]);
    return;
  }
  // The colour depends on the index alone, so a strip keeps it from run to run. The low three
  // bytes give channels from 0.5 to 1: index 0 gives 0.5 grey, index 1 about 0.85, 0.74, 0.61.
  const std::uint32_t h = static_cast<std::uint32_t>(index) * 2654435761u;
  glColor3f(0.5f + static_cast<float>(h & 0xFF) / 510.0f,
            0.5f + static_cast<float>((h >> 8) & 0xFF) / 510.0f,
            0.5f + static_cast<float>((h >> 16) & 0xFF) / 510.0f);
}

void DrawStrips(const Mesh& mesh, const std::vector<TVertex>& normals) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  // OpenGL keeps only these pointers and reads through them in glDrawElements without range
  // checks, so each index must be below the vertex count and normals must hold one entry per
  // vertex.
  glVertexPointer(3, GL_DOUBLE, sizeof(TVertex), mesh.vertices.data());
  glNormalPointer(GL_DOUBLE, sizeof(TVertex), normals.data());
  for (std::size_t i = 0; i < mesh.strips.size(); ++i) {
    const Strip& s = mesh.strips[i];
    if (s.indices.size() < 3) continue;
    StripColour(s, i);
    glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(s.indices.size()), GL_UNSIGNED_INT,
                   s.indices.data());
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Averages each kSupersample x kSupersample block of RGBA pixels into one RGB pixel.
Image Downsample(const std::vector<GLubyte>& rgba, int width, int height) {
  Image image{width, height,
              std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  const int big_width = width * kSupersample;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < kSupersample; ++dy) {
          for (int dx = 0; dx < kSupersample; ++dx) {
            // With width 4, output pixel (1, 0) covers columns 2 and 3 of rows 0 and 1 in the big
            // picture, whose bytes start at 8, 12, 40 and 44.
            const std::size_t at = (static_cast<std::size_t>(y * kSupersample + dy) * big_width +
                                    static_cast<std::size_t>(x * kSupersample + dx)) *
                                   4;
            sum += rgba[at + static_cast<std::size_t>(c)];
          }
        }
        image.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(sum / (kSupersample * kSupersample));
      }
    }
  }
  return image;
}

}  // namespace

Image RenderStrips(const Mesh& mesh, int width, int height) {
  const int big_width = width * kSupersample, big_height = height * kSupersample;
  OffscreenContext context(big_width, big_height);
  const std::vector<TVertex> normals =
      mesh.normals.empty() ? ComputeVertexNormals(mesh) : mesh.normals;
  const View view = FrameMesh(mesh, static_cast<double>(width) / height);
  glClearColor(0.13f, 0.14f, 0.16f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  SetCamera(view, big_width, big_height);
  SetLights();
  PlaceMesh(view);
  DrawStrips(mesh, normals);
  // Drawing has to be complete before Downsample reads the buffer.
  glFinish();
  return Downsample(context.pixels(), width, height);
}

}  // namespace orvu
