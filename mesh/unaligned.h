// A field of a packed record: stored as raw bytes, read and written by memcpy, so that
// records can be laid out byte for byte without any access being misaligned.
#pragma once

#include <cstring>
#include <type_traits>

namespace lintavor {

template <class T>
class Unaligned {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Unaligned() = default;
  Unaligned(T v) { set(v); }  // NOLINT(google-explicit-constructor): used like a plain field

  T get() const {
    T v;
    std::memcpy(&v, bytes_, sizeof v);
    return v;
  }
  void set(T v) { std::memcpy(bytes_, &v, sizeof v); }

  operator T() const { return get(); }  // NOLINT(google-explicit-constructor)
  Unaligned& operator=(T v) {
    set(v);
    return *this;
  }

 private:
  unsigned char bytes_[sizeof(T)];
};

static_assert(alignof(Unaligned<double*>) == 1);
static_assert(sizeof(Unaligned<double*>) == sizeof(double*));

}  // namespace lintavor
