#pragma once
// An immutable, reference-counted text that is not interned: raw source texts of literals,
// regular-expression parts, template pieces, JSX and comment texts. Copies share the text;
// equality compares content.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace zek {

class SharedText {
 public:
  SharedText() : SharedText(std::string_view()) {}
  explicit SharedText(std::string_view text) {
    rep_ = static_cast<Rep*>(::operator new(sizeof(Rep) + text.size()));
    new (rep_) Rep{};
    rep_->refs.store(1, std::memory_order_relaxed);
    rep_->len = text.size();
    if (!text.empty()) std::memcpy(rep_->data(), text.data(), text.size());
  }
  SharedText(const SharedText& o) noexcept : rep_(o.rep_) { retain(); }
  SharedText(SharedText&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
  SharedText& operator=(const SharedText& o) noexcept {
    if (rep_ != o.rep_) {
      SharedText tmp(o);
      std::swap(rep_, tmp.rep_);
    }
    return *this;
  }
  SharedText& operator=(SharedText&& o) noexcept {
    if (this != &o) {
      release();
      rep_ = std::exchange(o.rep_, nullptr);
    }
    return *this;
  }
  ~SharedText() { release(); }

  std::string_view str() const noexcept {
    return rep_ ? std::string_view(rep_->data(), rep_->len) : std::string_view();
  }
  size_t size() const noexcept { return rep_ ? rep_->len : 0; }
  bool empty() const noexcept { return size() == 0; }
  bool same_object(const SharedText& o) const noexcept { return rep_ == o.rep_; }
  uint64_t ref_count() const noexcept { return rep_ ? rep_->refs.load() : 0; }

  friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
    return a.rep_ == b.rep_ || a.str() == b.str();
  }
  friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.str() == b; }

 private:
  struct Rep {
    std::atomic<uint64_t> refs;
    size_t len;
    char* data() { return reinterpret_cast<char*>(this + 1); }
  };
  void retain() const noexcept {
    if (!rep_) return;
    // A count past the largest signed value means a leak loop; stop rather than wrap.
    if (rep_->refs.fetch_add(1, std::memory_order_relaxed) > static_cast<uint64_t>(INT64_MAX)) std::abort();
  }
  void release() noexcept {
    if (rep_ && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      rep_->~Rep();
      ::operator delete(rep_);
    }
    rep_ = nullptr;
  }
  Rep* rep_ = nullptr;
};

}  // namespace zek
