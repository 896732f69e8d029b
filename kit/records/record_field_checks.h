// record_field_checks.h — table-driven checks, for tests, that a record's
// accessors read and write exactly the bytes their documented offsets say.
// The tables give offsets as literal numbers, independent of the headers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/util/text.h"

namespace tiva::record_checks {

template <class R>
struct NumberField {
  const char* name;
  std::size_t offset;
  int width;  // 1, 2 or 4 bytes
  bool is_signed;
  std::int64_t (*get)(const R&);
  void (*set)(R&, std::int64_t);
};

template <class R>
struct TextField {
  const char* name;
  std::size_t offset;
  std::size_t size;  // bytes, length byte included
  bool open_ended;   // read by its length byte up to the record's end
  Text<> (*get)(const R&);
  void (*set)(R&, std::string_view);
};

// Every byte different from its neighbours, so that an accessor one byte
// off reads something else.
template <class R>
R PatternRecord() {
  R record;
  auto bytes = record.Bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 7);
  return record;
}

inline std::int64_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset, int width, bool is_signed) {
  std::uint64_t value = 0;
  for (int k = width - 1; k >= 0; --k) value = value << 8 | bytes[offset + static_cast<std::size_t>(k)];
  if (is_signed && (value >> (8 * width - 1)) != 0) {
    return static_cast<std::int64_t>(value) - (std::int64_t{1} << 8 * width);
  }
  return static_cast<std::int64_t>(value);
}

// The bytes outside [offset, offset + size) are as in `before`.
template <class R>
void ExpectOnlyChanged(const R& before, const R& after, std::size_t offset, std::size_t size, const char* name) {
  for (std::size_t i = 0; i < R::kSize; ++i) {
    if (i >= offset && i < offset + size) continue;
    ASSERT_EQ(before.Bytes()[i], after.Bytes()[i]) << name << " changed byte " << i;
  }
}

template <class R>
void CheckNumberFields(std::span<const NumberField<R>> fields) {
  for (const NumberField<R>& f : fields) {
    R record = PatternRecord<R>();
    EXPECT_EQ(f.get(record), LittleEndian(record.Bytes(), f.offset, f.width, f.is_signed)) << f.name;
    // With the top bit set a signed field reads negative, an unsigned one large.
    record.Bytes()[f.offset + static_cast<std::size_t>(f.width) - 1] = 0xF1;
    const std::int64_t top = LittleEndian(record.Bytes(), f.offset, f.width, f.is_signed);
    EXPECT_EQ(f.get(record), top) << f.name;
    EXPECT_EQ(top < 0, f.is_signed) << f.name;

    const R before = PatternRecord<R>();
    R changed = before;
    const std::int64_t value = f.is_signed ? -2 : (std::int64_t{1} << 8 * f.width) - 3;
    f.set(changed, value);
    EXPECT_EQ(f.get(changed), value) << f.name;
    EXPECT_EQ(LittleEndian(changed.Bytes(), f.offset, f.width, f.is_signed), value) << f.name;
    ExpectOnlyChanged(before, changed, f.offset, static_cast<std::size_t>(f.width), f.name);
  }
}

template <class R>
void CheckTextFields(std::span<const TextField<R>> fields) {
  for (const TextField<R>& f : fields) {
    const std::size_t room = std::min<std::size_t>(f.size - 1, 255);
    std::string chars;
    for (std::size_t i = 0; i < 300; ++i) chars += static_cast<char>('A' + i % 26);

    // A full text reads back whole.
    R record = PatternRecord<R>();
    record.Bytes()[f.offset] = static_cast<std::uint8_t>(room);
    std::copy_n(chars.begin(), room, record.Bytes().begin() + static_cast<std::ptrdiff_t>(f.offset + 1));
    EXPECT_EQ(f.get(record).view(), std::string_view(chars).substr(0, room)) << f.name;

    // A length byte beyond the field is cut to the field, or for a text of
    // no fixed size to the record's end.
    record.Bytes()[f.offset] = 255;
    const std::size_t limit = f.open_ended ? std::min<std::size_t>(255, R::kSize - f.offset - 1) : room;
    EXPECT_EQ(f.get(record).size(), limit) << f.name;

    // Storing cuts to the field and touches nothing else.
    const R before = PatternRecord<R>();
    R changed = before;
    f.set(changed, chars);
    EXPECT_EQ(changed.Bytes()[f.offset], room) << f.name;
    EXPECT_EQ(f.get(changed).view(), std::string_view(chars).substr(0, room)) << f.name;
    ExpectOnlyChanged(before, changed, f.offset, f.size, f.name);

    f.set(changed, "x");
    EXPECT_EQ(f.get(changed).view(), "x") << f.name;
  }
}

}  // namespace tiva::record_checks

// Table entries: the accessor pair by name, with the documented place.
// The formatter cannot lay out lambdas inside a macro.
// clang-format off
// R names a type: it cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define TIVA_NUMBER_FIELD(R, Name, offset, width, is_signed)                          \
  ::tiva::record_checks::NumberField<R> {                                             \
    #Name, offset, width, is_signed, [](const R& r) { return std::int64_t(r.Name()); }, \
        [](R& r, std::int64_t v) { r.Set##Name(static_cast<decltype(r.Name())>(v)); }   \
  }
#define TIVA_TEXT_FIELD(R, Name, offset, size, open_ended)               \
  ::tiva::record_checks::TextField<R> {                                  \
    #Name, offset, size, open_ended, [](const R& r) { return r.Name(); }, \
        [](R& r, std::string_view v) { r.Set##Name(v); }                  \
  }
// NOLINTEND(bugprone-macro-parentheses)
// clang-format on
