#include "kit/core/program_end.h"

#include "kit/util/text_utils.h"

namespace tiva {

void NotePendingEnd(const ProgramEnd& end);

namespace {

// The scope of the running program; null outside RunProgram (unit tests
// that catch endings themselves see them as before).
PendingEndScope* current_scope = nullptr;

[[noreturn]] void Raise(ProgramEnd end) {
  NotePendingEnd(end);
  throw end;
}

}  // namespace

void NotePendingEnd(const ProgramEnd& end) {
  // The first ending wins: one raised while a swallowed one is pending is
  // that one coming back.
  if (current_scope != nullptr && !current_scope->pending_) current_scope->pending_ = end;
}

PendingEndScope::PendingEndScope() : outer_(current_scope) { current_scope = this; }

PendingEndScope::~PendingEndScope() { current_scope = outer_; }

void RaisePendingEnd() {
  if (current_scope != nullptr && current_scope->pending_) throw *current_scope->pending_;
}

[[noreturn]] void Halt(int code) { Raise(ProgramEnd{code, false, 0, {}}); }

[[noreturn]] void RunError(int number, SourcePlace where) {
  Raise(ProgramEnd{number, true, FaultLocationOf(where), {}});
}

[[noreturn]] void RunError(int number, std::string_view file, SourcePlace where) {
  Raise(ProgramEnd{number, true, FaultLocationOf(where), std::string(file)});
}

std::uint32_t FaultLocationOf(const SourcePlace& where) {
  // Only the file's base name counts, so the value does not depend on
  // where the source tree was checked out.
  std::string_view file = where.file;
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint16_t hash = 0;
  // The hash wraps at 16 bits; "ab" gives 97 * 31 + 98 = 3105. Going through unsigned char keeps
  // it independent of whether plain char is signed.
  for (char c : file) hash = static_cast<std::uint16_t>(hash * 31 + static_cast<unsigned char>(c));
  return static_cast<std::uint32_t>(hash) << 16 | (where.line & 0xFFFF);
}

std::string FaultLocationText(std::uint32_t location) {
  const auto word = [](std::uint32_t value) {
    return (ByteToHex(static_cast<std::uint8_t>(value >> 8)) + ByteToHex(static_cast<std::uint8_t>(value)).view())
        .str();
  };
  return word(location >> 16) + ":" + word(location & 0xFFFF);
}

}  // namespace tiva
