// A small expected-style result: either a value or a specific error.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace util {

// Carries either a value or an error out of a function. A function returns a plain value, or wraps
// its error with fail(), and both convert implicitly to Result. Callers test ok() before reading
// either side.
template <class E>
struct Unexpected {
  E error;
};

// E is deduced exactly: fail("x") yields Unexpected<const char*>, which won't convert to a Result
// whose error is std::string.
template <class E>
Unexpected<E> fail(E error) {
  return Unexpected<E>{std::move(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  // Selecting by index keeps the two sides distinct even when T and E are the same type.
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Unexpected<E> u) : data_(std::in_place_index<1>, std::move(u.error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() {
    assert(ok());
    return std::get<0>(data_);
  }
  const T& value() const {
    assert(ok());
    return std::get<0>(data_);
  }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const {
    assert(!ok());
    return std::get<1>(data_);
  }

 private:
  std::variant<T, E> data_;
};

// Result without a value: success or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(Unexpected<E> u) : error_(std::move(u.error)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const E& error() const {
    assert(!ok_);
    return error_;
  }

 private:
  // Value-initialised on success, so E must be default-constructible here, unlike in the primary
  // template.
  E error_{};
  bool ok_ = true;
};

}  // namespace util
