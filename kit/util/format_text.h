// format_text.h — a small typed formatter with "{}" placeholders, the part
// of Print that needs no door: texts, characters and whole numbers put into
// a pattern, each optionally aligned in a width.
//
// Placeholders: "{}" takes the next argument; "{:5}", "{:<5}", "{:>5}" put
// it in 5 columns (texts left, numbers right unless "<" or ">" says
// otherwise); "{:05}" pads a number with zeros after its sign. "{{" and
// "}}" are a brace. Widths above 255 are not placeholders.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "kit/util/format_text_detail.h"
#include "kit/util/text.h"

namespace tiva {

// Text meant to act when written: its backtick and control codes work as in
// a prompt (Print shows every other text argument as written, codes and all).
struct CodeText {
  std::string_view text;
};

// One argument of a pattern, seen through its type: a view of a text, a
// character, or a whole number. It refers to the caller's text, so it must
// not outlive the expression that made it.
class FormatArg {
 public:
  enum class Kind : std::uint8_t { kText, kCodes, kChar, kSigned, kUnsigned };

  FormatArg(std::string_view text) : kind_(Kind::kText), text_(text) {}
  FormatArg(const char* text) : kind_(Kind::kText), text_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::kText), text_(text) {}
  template <std::size_t N>
  FormatArg(const Text<N>& text) : kind_(Kind::kText), text_(text.view()) {}
  FormatArg(CodeText codes) : kind_(Kind::kCodes), text_(codes.text) {}
  FormatArg(char ch) : kind_(Kind::kChar), char_(ch) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::kSigned;
      signed_ = std::int64_t{value};  // an int8_t is a number here, never a character
    } else {
      kind_ = Kind::kUnsigned;
      unsigned_ = std::uint64_t{value};
    }
  }

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::string_view text() const { return text_; }
  [[nodiscard]] char character() const { return char_; }
  [[nodiscard]] std::int64_t signed_value() const { return signed_; }
  [[nodiscard]] std::uint64_t unsigned_value() const { return unsigned_; }

 private:
  Kind kind_ = Kind::kText;
  std::string_view text_;
  char char_ = 0;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
};

// How a text argument is put into the result.
enum class ArgumentText : std::uint8_t {
  kAsIs,    // byte for byte
  kAsData,  // shown, never acting: a backtick doubled, control characters dropped
};

// The number of arguments `pattern` takes, or -1 when it is malformed (a
// lone brace, an unknown or too wide placeholder).
constexpr int CountPlaceholders(std::string_view pattern) { return format_detail::CountPlaceholders(pattern); }

// `pattern` with its placeholders replaced by `args`, one each in order. A
// placeholder without an argument gives nothing; arguments left over are
// not shown; a malformed placeholder is kept as written. Text arguments go
// in as `text_arguments` says (CodeText always as it is).
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args,
                       ArgumentText text_arguments = ArgumentText::kAsIs);

// A pattern checked when the program is compiled: its placeholders must be
// well formed and as many as the arguments that follow it.
template <typename... Args>
struct FormatPattern {
  template <typename S>
  requires std::convertible_to<const S&, std::string_view>
  consteval FormatPattern(const S& pattern) : text(pattern) {  // NOLINT(google-explicit-constructor)
    if (CountPlaceholders(text) != static_cast<int>(sizeof...(Args))) {
      PatternDoesNotFitItsArguments();
    }
  }
  std::string_view text;

 private:
  // Not constexpr: reaching it stops the compile with its name in the error.
  static void PatternDoesNotFitItsArguments() {}
};

// FormatText with a pattern checked at compile time.
template <typename... Args>
std::string Format(FormatPattern<std::type_identity_t<Args>...> pattern, const Args&... args) {
  return FormatText(pattern.text, {FormatArg(args)...});
}

}  // namespace tiva
