#include "platform/terminal_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace tiva {

namespace {

// The stand-ins for 00h-1Fh, indexed by the byte (see AppendCellGlyph).
constexpr std::string_view kControlStandIns = " oo****.#o#*****><|!**-|^v><L-^v";
// And for 80h-9Fh: Ç ü é â ä à å ç ê ë è ï î ì Ä Å É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ.
constexpr std::string_view kC1StandIns = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf";
constexpr char kDeleteStandIn = '^';  // 7Fh, a little house

static_assert(kControlStandIns.size() == 0x20 && kC1StandIns.size() == 0x20);

char Cp437TerminalByte(std::uint8_t cell) {
  if (cell < 0x20) return kControlStandIns[cell];
  if (cell == 0x7F) return kDeleteStandIn;
  if (cell >= 0x80 && cell < 0xA0) return kC1StandIns[cell - 0x80];
  return static_cast<char>(cell);
}

bool IsUtf8Name(std::string_view name) { return EqualsIgnoringCase(name, "UTF-8") || EqualsIgnoringCase(name, "UTF8"); }

// The locale name the C library would use for LC_CTYPE.
std::string_view NamedLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// "language_TERRITORY.CODESET@modifier": the codeset part, if any.
std::string_view CodesetOfName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  name.remove_prefix(dot + 1);
  return name.substr(0, name.find('@'));
}

}  // namespace

TerminalCharset CharsetForCodeset(std::string_view codeset) {
  return IsUtf8Name(codeset) ? TerminalCharset::kUtf8 : TerminalCharset::kCp437;
}

TerminalCharset LocaleCharset() {
  // A locale object of its own, not setlocale(): that would change how the
  // whole program classifies and cases bytes.
  locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (named == static_cast<locale_t>(nullptr)) return CharsetForCodeset(CodesetOfName(NamedLocale()));
  const TerminalCharset charset = CharsetForCodeset(nl_langinfo_l(CODESET, named));
  freelocale(named);
  return charset;
}

void AppendCellGlyph(std::string& out, std::uint8_t cell, TerminalCharset charset) {
  if (charset == TerminalCharset::kUtf8) {
    AppendUtf8(out, cell);
  } else {
    out += Cp437TerminalByte(cell);
  }
}

}  // namespace tiva
