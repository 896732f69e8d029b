/*
 * Checks the choice of character set and the CP437 drawing of cells: first from a codeset name
 * alone, then from the locale variables through LocaleCharset, and last the byte AppendCellGlyph
 * produces for a cell. The locale cases run in child processes, so the variables they set do not
 * reach the other tests.
 */
#include "platform/terminal_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/in_child.h"

namespace tiva {
namespace {

TEST(TerminalCharsetTest, OnlyUtf8CodesetsAreUtf8) {
  struct Case {
    const char* codeset;
    TerminalCharset charset;
  };
  // Names are compared whole, not by prefix, so "UTF-16" is not taken for UTF-8.
  const Case cases[] = {
      {"UTF-8", TerminalCharset::kUtf8},
      {"utf-8", TerminalCharset::kUtf8},
      {"UTF8", TerminalCharset::kUtf8},
      {"utf8", TerminalCharset::kUtf8},
      {"ANSI_X3.4-1968", TerminalCharset::kCp437},  // the C and POSIX locales
      {"ISO-8859-1", TerminalCharset::kCp437},
      {"CP437", TerminalCharset::kCp437},
      {"IBM437", TerminalCharset::kCp437},
      {"", TerminalCharset::kCp437},
      {"UTF-16", TerminalCharset::kCp437},
  };
  for (const Case& c : cases) EXPECT_EQ(c.charset, CharsetForCodeset(c.codeset)) << c.codeset;
}

// Each case in a child: the locale variables are the whole process's.
TEST(TerminalCharsetTest, FromTheLocaleTheEnvironmentNames) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    TerminalCharset charset;
  };
  // A null pointer leaves that variable unset. For "xx_YY.utf8@euro" the fallback cuts the name
  // after the dot and before the '@', leaving "utf8"; "xx_YY" has no dot, so no codeset, and falls
  // to CP437.
  const Case cases[] = {
      {nullptr, nullptr, "C.UTF-8", TerminalCharset::kUtf8},  // always installed on Debian
      {nullptr, nullptr, "C", TerminalCharset::kCp437},
      {"POSIX", nullptr, "C.UTF-8", TerminalCharset::kCp437},  // LC_ALL goes first
      {nullptr, "C.UTF-8", "C", TerminalCharset::kUtf8},       // then LC_CTYPE
      {nullptr, nullptr, nullptr, TerminalCharset::kCp437},
      // Named but not installed: the name tells.
      {nullptr, nullptr, "xx_YY.UTF-8", TerminalCharset::kUtf8},
      {"xx_YY.utf8@euro", nullptr, nullptr, TerminalCharset::kUtf8},
      {nullptr, nullptr, "xx_YY.ISO-8859-1", TerminalCharset::kCp437},
      {nullptr, nullptr, "xx_YY", TerminalCharset::kCp437},
  };
  for (const Case& c : cases) {
    const int found = InChild([&c] {
      const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
      const char* values[] = {c.lc_all, c.lc_ctype, c.lang};
      for (int i = 0; i < 3; ++i) {
        // All three are set or cleared in each case; an inherited LC_ALL would otherwise override
        // the rest.
        if (values[i] == nullptr) {
          unsetenv(names[i]);
        } else {
          setenv(names[i], values[i], 1);
        }
      }
      // The answer comes back as a number, 1 for UTF-8 and 2 for CP437; the expectation below uses
      // the same mapping and must change with it.
      return LocaleCharset() == TerminalCharset::kUtf8 ? 1 : 2;
    });
    EXPECT_EQ(c.charset == TerminalCharset::kUtf8 ? 1 : 2, found)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(TerminalCharsetTest, Cp437StandInsLookLikeTheGlyph) {
  struct Case {
    std::uint8_t cell;
    char drawn;
  };
  const Case cases[] = {
      {0x00, ' '}, {0x07, '.'}, {0x10, '>'}, {0x11, '<'}, {0x18, '^'},    {0x19, 'v'},    {0x1A, '>'},
      {0x1B, '<'}, {0x7F, '^'}, {0x80, 'C'}, {0x82, 'e'}, {0x8E, 'A'},    {0x9A, 'U'},    {0x9B, 'c'},
      {0x9C, 'L'}, {0x9F, 'f'}, {0x20, ' '}, {'A', 'A'},  {0xA0, '\xA0'}, {0xC9, '\xC9'}, {0xFF, '\xFF'},
  };
  for (const Case& c : cases) {
    // Fresh for each cell, because AppendCellGlyph adds to what is already there.
    std::string drawn;
    AppendCellGlyph(drawn, c.cell, TerminalCharset::kCp437);
    EXPECT_EQ(std::string(1, c.drawn), drawn) << int(c.cell);
  }
}

}  // namespace
}  // namespace tiva
