/*
 * Holds either a T (variant index 0) or an E (index 1) in one std::variant. A function returns a
 * plain value for success or Err{...} for failure; the deduction guide lets Err be written without
 * naming its type. Callers test ok() before value() or error(), since the wrong accessor throws
 * std::bad_variant_access from std::get.
 */
#pragma once

// A value or an error, for fallible operations that must not throw across
// module boundaries.

#include <type_traits>
#include <utility>
#include <variant>

namespace quillmar {

template <typename E>
struct Err {
  E error;
};

template <typename E>
Err(E) -> Err<E>;

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  // Takes an Err of any type convertible to E, so Err{"odd"} fits a Result whose E is std::string.
  template <typename F, typename = std::enable_if_t<std::is_convertible_v<F, E>>>
  Result(Err<F> err) : state_(std::in_place_index<1>, std::move(err.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  // The rvalue overloads move the held value out, which is how a move-only T leaves a Result.
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

// Success without a value.
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};

}  // namespace quillmar
