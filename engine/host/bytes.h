// Bytes that are read once and then only looked at: a view of memory kept
// alive by whatever holds it (a heap buffer, a mapping of a file, a vector)
// for as long as any copy of the view exists. Copies share the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace host {

class Bytes {
 public:
  Bytes() = default;
  // Views a vector that is already shared, without copying it (implicit, so
  // that bytes held as a shared vector can be passed where Bytes are taken).
  Bytes(std::shared_ptr<const std::vector<uint8_t>> vector)  // NOLINT(google-explicit-constructor)
      : view_(vector ? std::span<const uint8_t>(*vector) : std::span<const uint8_t>()),
        owner_(std::move(vector)) {}
  explicit Bytes(std::vector<uint8_t> vector)
      : Bytes(std::make_shared<const std::vector<uint8_t>>(std::move(vector))) {}
  // view lies in memory that owner keeps alive.
  Bytes(std::shared_ptr<const void> owner, std::span<const uint8_t> view)
      : view_(view), owner_(std::move(owner)) {}

  const uint8_t* data() const { return view_.data(); }
  std::size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  auto begin() const { return view_.begin(); }
  auto end() const { return view_.end(); }
  uint8_t operator[](std::size_t i) const { return view_[i]; }
  std::span<const uint8_t> span() const { return view_; }
  operator std::span<const uint8_t>() const { return view_; }  // NOLINT
  std::vector<uint8_t> to_vector() const { return {view_.begin(), view_.end()}; }

 private:
  std::span<const uint8_t> view_;
  std::shared_ptr<const void> owner_;
};

}  // namespace host
