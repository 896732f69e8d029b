#include "kit/util/format_text.h"

#include <cstdint>

#include "kit/util/code_chars.h"

namespace tiva {

namespace {

enum class Align : std::uint8_t { kDefault, kLeft, kRight };

struct Placeholder {
  Align align = Align::kDefault;
  bool zeros = false;
  std::size_t width = 0;
};

Placeholder ReadPlaceholder(std::string_view spec) {
  Placeholder p;
  std::size_t i = 0;
  if (i < spec.size() && spec[i] == ':') ++i;
  if (i < spec.size() && (spec[i] == '<' || spec[i] == '>')) {
    p.align = spec[i] == '<' ? Align::kLeft : Align::kRight;
    ++i;
  }
  if (i + 1 < spec.size() && spec[i] == '0') p.zeros = true;
  for (; i < spec.size() && spec[i] >= '0' && spec[i] <= '9'; ++i) {
    p.width = p.width * 10 + static_cast<std::size_t>(spec[i] - '0');
  }
  return p;
}

std::string DecimalText(std::uint64_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

// A text shown as the caller should read it: the expander would take a lone
// backtick or a control character for the start of a code.
void AppendAsData(std::string& out, std::string_view text) {
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) < 32) continue;
    out += ch;
    if (ch == kBacktick) out += ch;
  }
}

void AppendArgument(std::string& out, const FormatArg& arg, const Placeholder& p, ArgumentText text_arguments) {
  std::string sign;
  std::string body;
  bool number = false;
  switch (arg.kind()) {
    case FormatArg::Kind::kText:
      if (text_arguments == ArgumentText::kAsData) {
        AppendAsData(body, arg.text());
      } else {
        body = arg.text();
      }
      break;
    case FormatArg::Kind::kCodes:
      body = arg.text();
      break;
    case FormatArg::Kind::kChar:
      body = arg.character();
      if (text_arguments == ArgumentText::kAsData) {
        const std::string one = body;
        body.clear();
        AppendAsData(body, one);
      }
      break;
    case FormatArg::Kind::kSigned: {
      number = true;
      const std::int64_t v = arg.signed_value();
      if (v < 0) sign = "-";
      // The magnitude of the most negative value fits only unsigned.
      body = DecimalText(v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
      break;
    }
    case FormatArg::Kind::kUnsigned:
      number = true;
      body = DecimalText(arg.unsigned_value());
      break;
  }
  const std::size_t length = sign.size() + body.size();
  const std::size_t fill = p.width > length ? p.width - length : 0;
  if (number && p.zeros) {
    out += sign + std::string(fill, '0') + body;
    return;
  }
  const bool right = p.align == Align::kRight || (p.align == Align::kDefault && number);
  if (right) out.append(fill, ' ');
  out += sign + body;
  if (!right) out.append(fill, ' ');
}

}  // namespace

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args, ArgumentText text_arguments) {
  std::string out;
  const FormatArg* next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    if ((ch == '{' || ch == '}') && i + 1 < pattern.size() && pattern[i + 1] == ch) {
      out += ch;
      ++i;
      continue;
    }
    const std::size_t end = ch == '{' ? format_detail::PlaceholderEnd(pattern, i) : std::string_view::npos;
    if (end == std::string_view::npos) {
      out += ch;
      continue;
    }
    if (next != args.end()) {
      AppendArgument(out, *next, ReadPlaceholder(pattern.substr(i + 1, end - i - 1)), text_arguments);
      ++next;
    }
    i = end;
  }
  return out;
}

}  // namespace tiva
