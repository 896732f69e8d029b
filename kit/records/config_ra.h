// config_ra.h — the Config.RA system configuration record image: the first
// 6331 bytes of the file, little-endian, with named accessors for the
// fields the kit reads. The kit never writes the image back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/records/record_image.h"
#include "kit/records/record_layout.h"

namespace tiva {

inline constexpr std::size_t kConfigRaSize = 6331;

// The oldest configuration version the kit understands (2.00).
inline constexpr std::uint16_t kMinConfigVersion = 0x0200;

// Paging hours are kept per day of the week, 0 = Sunday to 6 = Saturday.
inline constexpr std::size_t kPagingDays = 7;
// The sysop function-key texts, Alt-F1 to Alt-F10.
inline constexpr std::size_t kFunctionKeyCount = 10;

// Where each field lies. The record does not say how long its directory
// fields are; each gets the room up to the next field the kit knows of, at
// most a whole text.
namespace config_ra_field {
inline constexpr FieldSpan kConfigVersion{0, 2};
inline constexpr std::size_t kPagingTextSize = 6;  // HH:MM
// The formatter takes these products for declarations.
// clang-format off
inline constexpr FieldSpan kPagingStart{595, kPagingDays * kPagingTextSize};
inline constexpr FieldSpan kPagingEnd{637, kPagingDays * kPagingTextSize};
// clang-format on
inline constexpr FieldSpan kTextFilesDir{812, 183};
inline constexpr FieldSpan kInfoFilesDir{995, 61};
inline constexpr FieldSpan kSystemPath{1056, 256};
inline constexpr FieldSpan kLogFile{1410, 61};
inline constexpr FieldSpan kDirectScreen{1475, 1};
inline constexpr FieldSpan kNoSnow{1476, 1};
inline constexpr FieldSpan kCommandBufferFlag{1496, 1};
inline constexpr FieldSpan kStatusFore{1524, 1};
inline constexpr FieldSpan kStatusBack{1525, 1};
inline constexpr FieldSpan kChatMarkFore{1528, 1};
inline constexpr FieldSpan kChatMarkBack{1529, 1};
inline constexpr FieldSpan kMultiNode{1538, 1};
inline constexpr FieldSpan kLogStyle{1547, 1};
inline constexpr std::size_t kFunctionKeyTextSize = 61;  // at most 60 characters
// clang-format off
inline constexpr FieldSpan kFunctionKeyTexts{1552, kFunctionKeyCount * kFunctionKeyTextSize};
// clang-format on
inline constexpr FieldSpan kShellWithMCode{3026, 1};
inline constexpr FieldSpan kNodeFilesDir{3027, 256};

// Every field in offset order.
inline constexpr std::array kAll = {
    kConfigVersion, kPagingStart, kPagingEnd,         kTextFilesDir,   kInfoFilesDir, kSystemPath,   kLogFile,
    kDirectScreen,  kNoSnow,      kCommandBufferFlag, kStatusFore,     kStatusBack,   kChatMarkFore, kChatMarkBack,
    kMultiNode,     kLogStyle,    kFunctionKeyTexts,  kShellWithMCode, kNodeFilesDir,
};
}  // namespace config_ra_field

static_assert(FieldsInOrder<kConfigRaSize>(config_ra_field::kAll));
// The table of end times follows the table of start times directly.
static_assert(config_ra_field::kPagingStart.offset + config_ra_field::kPagingStart.size ==
              config_ra_field::kPagingEnd.offset);

// Config.RA as its exact bytes, with a getter and a setter per field the
// kit reads (the setters serve start-up defaults and test systems).
class ConfigRaRecord : public RecordImage<kConfigRaSize> {
 public:
  // 512 (2.00) or more is a configuration the kit understands.
  std::uint16_t ConfigVersion() const { return U16(config_ra_field::kConfigVersion.offset); }
  void SetConfigVersion(std::uint16_t v) { SetU16(config_ra_field::kConfigVersion.offset, v); }

  // Paging start and end, HH:MM, for day 0 (Sunday) to 6; a day outside
  // that range reads as empty and is not stored.
  Text<> PagingStart(std::size_t day) const { return PagingText(config_ra_field::kPagingStart, day); }
  void SetPagingStart(std::size_t day, std::string_view v) { SetPagingText(config_ra_field::kPagingStart, day, v); }
  Text<> PagingEnd(std::size_t day) const { return PagingText(config_ra_field::kPagingEnd, day); }
  void SetPagingEnd(std::size_t day, std::string_view v) { SetPagingText(config_ra_field::kPagingEnd, day, v); }

  // The BBS's display-file directory.
  Text<> TextFilesDir() const { return TextAt(config_ra_field::kTextFilesDir); }
  void SetTextFilesDir(std::string_view v) { SetTextAt(config_ra_field::kTextFilesDir, v); }
  // Where MsgInfo.Bbs and Users.Bbs are.
  Text<> InfoFilesDir() const { return TextAt(config_ra_field::kInfoFilesDir); }
  void SetInfoFilesDir(std::string_view v) { SetTextAt(config_ra_field::kInfoFilesDir, v); }
  // The BBS's system directory.
  Text<> SystemPath() const { return TextAt(config_ra_field::kSystemPath); }
  void SetSystemPath(std::string_view v) { SetTextAt(config_ra_field::kSystemPath, v); }
  // Full name of the system log, at most 60 characters.
  Text<> LogFile() const { return TextAt(config_ra_field::kLogFile); }
  void SetLogFile(std::string_view v) { SetTextAt(config_ra_field::kLogFile, v); }

  // Non-zero: local screen writes may go straight to video memory.
  std::uint8_t DirectScreen() const { return U8(config_ra_field::kDirectScreen.offset); }
  void SetDirectScreen(std::uint8_t v) { SetU8(config_ra_field::kDirectScreen.offset, v); }
  // Non-zero: avoid snow on colour adapters.
  std::uint8_t NoSnow() const { return U8(config_ra_field::kNoSnow.offset); }
  void SetNoSnow(std::uint8_t v) { SetU8(config_ra_field::kNoSnow.offset, v); }
  // Non-zero: the Ctrl-X control code arms the command buffer.
  std::uint8_t CommandBufferFlag() const { return U8(config_ra_field::kCommandBufferFlag.offset); }
  void SetCommandBufferFlag(std::uint8_t v) { SetU8(config_ra_field::kCommandBufferFlag.offset, v); }

  // Status-line colours: attribute StatusFore + 16 * StatusBack.
  std::uint8_t StatusFore() const { return U8(config_ra_field::kStatusFore.offset); }
  void SetStatusFore(std::uint8_t v) { SetU8(config_ra_field::kStatusFore.offset, v); }
  std::uint8_t StatusBack() const { return U8(config_ra_field::kStatusBack.offset); }
  void SetStatusBack(std::uint8_t v) { SetU8(config_ra_field::kStatusBack.offset, v); }
  // Colours of the chat-request mark on the status line.
  std::uint8_t ChatMarkFore() const { return U8(config_ra_field::kChatMarkFore.offset); }
  void SetChatMarkFore(std::uint8_t v) { SetU8(config_ra_field::kChatMarkFore.offset, v); }
  std::uint8_t ChatMarkBack() const { return U8(config_ra_field::kChatMarkBack.offset); }
  void SetChatMarkBack(std::uint8_t v) { SetU8(config_ra_field::kChatMarkBack.offset, v); }

  // Non-zero: several nodes; drop files are in the node's own directory and
  // the node files are kept. Zero: drop files are in the system directory.
  std::uint8_t MultiNode() const { return U8(config_ra_field::kMultiNode.offset); }
  void SetMultiNode(std::uint8_t v) { SetU8(config_ra_field::kMultiNode.offset, v); }
  // Zero: the system log gets full lines; otherwise the short format.
  std::uint8_t LogStyle() const { return U8(config_ra_field::kLogStyle.offset); }
  void SetLogStyle(std::uint8_t v) { SetU8(config_ra_field::kLogStyle.offset, v); }

  // The sysop function-key text for Alt-F(key), key 1 to 10; another key
  // reads as empty and is not stored.
  Text<> FunctionKeyText(std::size_t key) const {
    if (key < 1 || key > kFunctionKeyCount) return {};
    return TextAt(FunctionKeySpan(key));
  }
  void SetFunctionKeyText(std::size_t key, std::string_view v) {
    if (key < 1 || key > kFunctionKeyCount) return;
    SetTextAt(FunctionKeySpan(key), v);
  }

  // Non-zero: the DOS shell command carries the *M code.
  std::uint8_t ShellWithMCode() const { return U8(config_ra_field::kShellWithMCode.offset); }
  void SetShellWithMCode(std::uint8_t v) { SetU8(config_ra_field::kShellWithMCode.offset, v); }
  // Directory of node message and user-does files; empty: the system directory.
  Text<> NodeFilesDir() const { return TextAt(config_ra_field::kNodeFilesDir); }
  void SetNodeFilesDir(std::string_view v) { SetTextAt(config_ra_field::kNodeFilesDir, v); }

 private:
  static constexpr FieldSpan PagingSpan(FieldSpan table, std::size_t day) {
    return {table.offset + day * config_ra_field::kPagingTextSize, config_ra_field::kPagingTextSize};
  }
  static constexpr FieldSpan FunctionKeySpan(std::size_t key) {
    return {config_ra_field::kFunctionKeyTexts.offset + (key - 1) * config_ra_field::kFunctionKeyTextSize,
            config_ra_field::kFunctionKeyTextSize};
  }
  Text<> PagingText(FieldSpan table, std::size_t day) const {
    if (day >= kPagingDays) return {};
    return TextAt(PagingSpan(table, day));
  }
  void SetPagingText(FieldSpan table, std::size_t day, std::string_view v) {
    if (day >= kPagingDays) return;
    SetTextAt(PagingSpan(table, day), v);
  }
};

static_assert(sizeof(ConfigRaRecord) == kConfigRaSize, "the image is the record's bytes and nothing else");

}  // namespace tiva
