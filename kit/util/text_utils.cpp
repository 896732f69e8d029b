#include "kit/util/text_utils.h"

#include <array>
#include <utility>

namespace tiva {

namespace {

constexpr std::uint8_t Code(char ch) { return static_cast<std::uint8_t>(ch); }

// The code page 437 lower-case letters that have an upper-case partner in
// the code page; the other accented letters have none and stay as they are.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 8> kAccentedUpper = {{
    {129, 154},  // u with diaeresis
    {148, 153},  // o with diaeresis
    {130, 144},  // e with acute
    {164, 165},  // n with tilde
    {132, 142},  // a with diaeresis
    {135, 128},  // c with cedilla
    {145, 146},  // ae ligature
    {134, 143},  // a with ring
}};

// Value of a digit in `base` (10 or 16, either case); -1 when it is none.
int DigitValue(char ch, int base) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (base == 16 && ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (base == 16 && ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

Text<> NumberToText(std::int32_t value) {
  // Digits are collected from the right; ten always suffice for 32 bits.
  std::array<char, 10> digits{};
  std::size_t first = digits.size();
  while (value > 0) {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  if (first == digits.size()) return Text<>("0");
  return Text<>(std::string_view(digits.data() + first, digits.size() - first));
}

Text<> RepeatChar(char ch, std::uint8_t count) {
  Text<> result;
  for (std::uint8_t i = 0; i < count; ++i) result += ch;
  return result;
}

Text<> PadLeft(std::string_view text, std::uint8_t width, char fill) {
  const Text<> original(text);
  if (original.size() >= width) return original;
  Text<> result = RepeatChar(fill, static_cast<std::uint8_t>(width - original.size()));
  result += original.view();
  return result;
}

Text<> PadLeftSpaces(std::string_view text, std::uint8_t width) { return PadLeft(text, width, ' '); }

Text<> PadRight(std::string_view text, std::uint8_t width, char fill) {
  Text<> result(text);
  while (result.size() < width) result += fill;
  return result;
}

Text<> PadRightSpaces(std::string_view text, std::uint8_t width) { return PadRight(text, width, ' '); }

char LastChar(std::string_view text) {
  const Text<> original(text);
  return original.empty() ? '\0' : original.back();
}

bool IsBlank(char ch) {
  const std::uint8_t code = Code(ch);
  return code == 0 || code == 9 || code == 32 || code == 255;
}

Text<> TrimLeft(std::string_view text) {
  const Text<> original(text);
  std::size_t first = 0;
  while (first < original.size() && IsBlank(original[first])) ++first;
  return Text<>(original.view().substr(first));
}

Text<> TrimRight(std::string_view text) {
  Text<> result(text);
  while (!result.empty() && IsBlank(result.back())) result.Truncate(result.size() - 1);
  return result;
}

Text<> Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

Text<> WithBackslash(std::string_view path) {
  Text<> result = Trim(path);
  // Host directories end in '/', and the file layer reads '\' as '/', so
  // either one already ends the path.
  if (!result.empty() && result.back() != ':' && result.back() != '\\' && result.back() != '/') {
    result += '\\';
  }
  return result;
}

char UpCaseChar(char ch) {
  const std::uint8_t code = Code(ch);
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 32);
  for (const auto& [lower, upper] : kAccentedUpper) {
    if (code == lower) return static_cast<char>(upper);
  }
  return ch;
}

Text<> UpCaseText(std::string_view text) {
  Text<> result(text);
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = UpCaseChar(result[i]);
  return result;
}

bool ParseInteger(std::string_view text, std::int32_t& value) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    ++pos;
  }
  if (pos == text.size()) return false;

  // A hexadecimal number may use all 32 bits; a decimal one must fit the
  // signed range, which reaches one further on the negative side.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) return false;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  // Unsigned arithmetic wraps, so negating 80000000h and reading a 32-bit
  // pattern as signed are both well defined.
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<std::int32_t>(bits);
  return true;
}

std::int32_t TextToNumber(std::string_view text) {
  std::int32_t value = 0;
  if (!ParseInteger(Trim(text), value)) return 0;
  return value;
}

Text<> ByteToHex(std::uint8_t value) {
  Text<> result;
  result += HexDigits[value >> 4];
  result += HexDigits[value % 16];
  return result;
}

std::uint8_t HexToByte(std::string_view text) {
  const Text<> upper = UpCaseText(text);
  std::uint8_t accumulator = 0;
  for (const char ch : upper.view()) {
    const std::size_t position = HexDigits.find(ch);
    if (position == std::string_view::npos) continue;
    accumulator = static_cast<std::uint8_t>(accumulator * 16 + position);
  }
  return accumulator;
}

}  // namespace tiva
