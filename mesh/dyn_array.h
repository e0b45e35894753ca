// The runtime's reference-counted dynamic array, in the layout the host shares with us.
//
// A reference is the address of element 0, or null for the empty array. The block starts
// 8 bytes before element 0 with a signed 32-bit reference count and a signed 32-bit length,
// and comes from the shared heap. Element types that hold references to other arrays
// declare so through InnerRefs<E> (see TStrip in Deklarace.h).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "mesh/shared_heap.h"
#include "mesh/size_refusal.h"
#include "mesh/unaligned.h"

namespace lintavor {

// Elements without references need nothing; TStrip specialises this.
template <class E>
struct InnerRefs {
  static constexpr bool kHas = false;
  static void Add(E*, std::int32_t) {}
  static void Drop(E*, std::int32_t) {}
};

namespace dyn_detail {

constexpr std::size_t kHeader = 8;

inline unsigned char* BlockOf(const void* ref) {
  return static_cast<unsigned char*>(const_cast<void*>(ref)) - kHeader;
}

#if defined(__cpp_lib_atomic_ref)
inline std::atomic_ref<std::int32_t> RefCount(const void* ref) {
  return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(BlockOf(ref)));
}
#else
// What RefCount's std::atomic_ref does, for a standard library without it (emscripten's
// libc++): the compiler's atomic builtins, sequentially consistent like its defaults.
class TRefCount {
 public:
  explicit TRefCount(std::int32_t* count) : count_(count) {}
  std::int32_t load() const { return __atomic_load_n(count_, __ATOMIC_SEQ_CST); }
  std::int32_t fetch_add(std::int32_t n) { return __atomic_fetch_add(count_, n, __ATOMIC_SEQ_CST); }
  std::int32_t fetch_sub(std::int32_t n) { return __atomic_fetch_sub(count_, n, __ATOMIC_SEQ_CST); }

 private:
  std::int32_t* count_;
};
inline TRefCount RefCount(const void* ref) {
  return TRefCount(reinterpret_cast<std::int32_t*>(BlockOf(ref)));
}
#endif

inline void SetLengthWord(void* ref, std::int32_t n) { std::memcpy(BlockOf(ref) + 4, &n, 4); }

// Bytes for a block of n elements; a TSizeRefusal when n is negative or too large.
template <class E>
std::size_t BlockBytes(std::int64_t n) {
  constexpr std::uint64_t max_by_size =
      (std::numeric_limits<std::size_t>::max() - kHeader) / sizeof(E);
  if (n < 0 || n > std::numeric_limits<std::int32_t>::max() ||
      static_cast<std::uint64_t>(n) > max_by_size) {
    throw TSizeRefusal("dynamic array length out of range");
  }
  return kHeader + static_cast<std::size_t>(n) * sizeof(E);
}

// A new block holding n elements, reference count 1, elements left for the caller.
template <class E>
E* NewBlock(std::int64_t n) {
  auto* block = static_cast<unsigned char*>(SharedAlloc(BlockBytes<E>(n)));
  const std::int32_t one = 1;
  std::memcpy(block, &one, 4);
  E* ref = reinterpret_cast<E*>(block + kHeader);
  SetLengthWord(ref, static_cast<std::int32_t>(n));
  return ref;
}

}  // namespace dyn_detail

// Number of elements: 0 for the empty array.
template <class E>
std::int32_t Length(const E* ref) {
  if (ref == nullptr) return 0;
  std::int32_t n;
  std::memcpy(&n, dyn_detail::BlockOf(ref) + 4, 4);
  return n;
}

// Drops the reference held in ref and sets it to null; the last holder releases the
// block after dropping the references inside its elements.
template <class E>
void Drop(E*& ref) {
  E* old = ref;
  if (old == nullptr) return;
  ref = nullptr;
  if (dyn_detail::RefCount(old).fetch_sub(1) == 1) {
    InnerRefs<E>::Drop(old, Length(old));
    SharedRelease(dyn_detail::BlockOf(old));
  }
}

namespace dyn_detail {

// Sets the length of ref to n, zero-filling the new elements when kZeroFill is set; see
// SetLength and SetLengthForOverwrite.
template <class E, bool kZeroFill>
void Resize(E*& ref, std::int64_t n) {
  const std::size_t bytes = BlockBytes<E>(n);
  if (n == 0) {
    Drop(ref);
    return;
  }
  const auto count = static_cast<std::int32_t>(n);
  const auto fill = [count](E* elements, std::int32_t from) {
    if (kZeroFill && count > from) {
      std::memset(static_cast<void*>(elements + from), 0,
                  static_cast<std::size_t>(count - from) * sizeof(E));
    }
  };
  if (ref == nullptr) {
    E* fresh = NewBlock<E>(n);
    fill(fresh, 0);
    ref = fresh;
    return;
  }
  const std::int32_t old_length = Length(ref);
  if (RefCount(ref).load() > 1) {
    E* fresh = NewBlock<E>(n);
    const std::int32_t kept = std::min(old_length, count);
    std::memcpy(static_cast<void*>(fresh), ref, static_cast<std::size_t>(kept) * sizeof(E));
    fill(fresh, kept);
    InnerRefs<E>::Add(fresh, kept);
    Drop(ref);
    ref = fresh;
    return;
  }
  if (count < old_length) InnerRefs<E>::Drop(ref + count, old_length - count);
  auto* block = static_cast<unsigned char*>(SharedResize(BlockOf(ref), bytes));
  E* moved = reinterpret_cast<E*>(block + kHeader);
  fill(moved, old_length);
  SetLengthWord(moved, count);
  ref = moved;
}

}  // namespace dyn_detail

// Sets the length to n: elements up to the old length keep their values, new ones are
// zero-filled. A shared block is copied first; a private one is resized, possibly moving.
// Throws TSizeRefusal for a negative or oversized n, std::bad_alloc when the heap
// fails (ref then still holds a valid array).
template <class E>
void SetLength(E*& ref, std::int64_t n) {
  dyn_detail::Resize<E, true>(ref, n);
}

// SetLength without the zero fill, for element types without inner references: new
// elements are left unwritten, so the caller must write every new element before anything
// reads it. This saves the fill when a list is grown far ahead of what it will hold.
template <class E>
void SetLengthForOverwrite(E*& ref, std::int64_t n) {
  static_assert(!InnerRefs<E>::kHas, "elements with references must be initialised");
  dyn_detail::Resize<E, false>(ref, n);
}

// Makes dst a new array holding copies of the first n elements of src (fewer when src is
// shorter; null when none). Elements with references share them with the source.
template <class E>
void CopyFirst(E*& dst, const E* src, std::int64_t n) {
  const std::int64_t k = n <= 0 ? 0 : std::min<std::int64_t>(n, Length(src));
  E* fresh = nullptr;
  if (k > 0 && src != nullptr) {
    fresh = dyn_detail::NewBlock<E>(k);
    std::memcpy(static_cast<void*>(fresh), src, static_cast<std::size_t>(k) * sizeof(E));
    InnerRefs<E>::Add(fresh, static_cast<std::int32_t>(k));
  }
  Drop(dst);
  dst = fresh;
}

// The same operations on an array field of a packed record. The field is written back on
// every path, so that it never holds a stale reference after a failure.
template <class E>
class FieldRef {
 public:
  explicit FieldRef(Unaligned<E*>& field) : field_(field), value_(field.get()) {}
  ~FieldRef() { field_.set(value_); }
  FieldRef(const FieldRef&) = delete;
  FieldRef& operator=(const FieldRef&) = delete;
  E*& operator*() { return value_; }

 private:
  Unaligned<E*>& field_;
  E* value_;
};

template <class E>
void Drop(Unaligned<E*>& field) {
  FieldRef<E> f(field);
  Drop(*f);
}

template <class E>
void SetLength(Unaligned<E*>& field, std::int64_t n) {
  FieldRef<E> f(field);
  SetLength(*f, n);
}

template <class E>
void SetLengthForOverwrite(Unaligned<E*>& field, std::int64_t n) {
  FieldRef<E> f(field);
  SetLengthForOverwrite(*f, n);
}

template <class E>
void CopyFirst(Unaligned<E*>& field, const E* src, std::int64_t n) {
  FieldRef<E> f(field);
  CopyFirst(*f, src, n);
}

// Takes one more reference to the block (atomic); null is ignored.
template <class E>
void AddRef(E* ref) {
  if (ref != nullptr) dyn_detail::RefCount(ref).fetch_add(1);
}

}  // namespace lintavor
