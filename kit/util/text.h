// text.h — Text<N>: a length-prefixed string of at most N bytes (255 by
// default) holding raw code page 437 characters. Storing more cuts it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tiva {

template <std::size_t N = 255>
class Text {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

 public:
  static constexpr std::size_t kMax = N;

  constexpr Text() = default;
  constexpr Text(std::string_view s) { Assign(s); }  // NOLINT: texts convert freely
  constexpr Text(const char* s) : Text(std::string_view(s)) {}
  template <std::size_t M>
  constexpr Text(const Text<M>& other) {  // NOLINT
    Assign(other.view());
  }

  constexpr void Assign(std::string_view s) {
    length_ = static_cast<std::uint8_t>(std::min(s.size(), N));
    std::copy_n(s.begin(), length_, chars_.begin());
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  constexpr operator std::string_view() const { return view(); }  // NOLINT

  constexpr char& operator[](std::size_t i) { return chars_[i]; }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  constexpr std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }
  constexpr char back() const { return chars_[length_ - 1]; }

  // Appends as much as fits.
  constexpr Text& Append(std::string_view s) {
    const std::size_t n = std::min(s.size(), N - length_);
    std::copy_n(s.begin(), n, chars_.begin() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  constexpr Text& Append(char c) { return Append(std::string_view(&c, 1)); }
  constexpr Text& operator+=(std::string_view s) { return Append(s); }
  constexpr Text& operator+=(char c) { return Append(c); }

  // Shortens to `n` characters (no effect when already shorter).
  constexpr void Truncate(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }
  constexpr void Erase(std::size_t pos, std::size_t count = 1) {
    // length_ never exceeds N; bounding by N as well lets g++ see that no
    // index runs past the array (it warns falsely otherwise).
    const std::size_t length = std::min<std::size_t>(length_, N);
    if (pos >= length) return;
    count = std::min(count, length - pos);
    for (std::size_t i = pos; i + count < length; ++i) chars_[i] = chars_[i + count];
    length_ = static_cast<std::uint8_t>(length - count);
  }
  // Inserts at `pos`; characters pushed past the maximum are lost.
  constexpr void Insert(std::size_t pos, std::string_view s) {
    Text tail(view().substr(std::min(pos, size())));
    Truncate(pos);
    Append(s);
    Append(tail.view());
  }
  constexpr void clear() { length_ = 0; }

  friend constexpr bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend constexpr bool operator==(const Text& a, std::string_view b) { return a.view() == b; }

 private:
  // Only the first length_ characters are ever read; leaving the rest
  // unfilled saves clearing 256 bytes for every text made.
  std::array<char, N> chars_;
  std::uint8_t length_ = 0;
};

template <std::size_t N>
Text<N> operator+(Text<N> a, std::string_view b) {
  a.Append(b);
  return a;
}

}  // namespace tiva
