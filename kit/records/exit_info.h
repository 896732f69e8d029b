// exit_info.h — the EXITINFO.BBS drop file record image: 2363 bytes,
// little-endian, with named accessors for every field the kit uses. Every
// other byte is carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/records/record_image.h"
#include "kit/records/record_layout.h"

namespace tiva {

inline constexpr std::size_t kExitInfoSize = 2363;

// Where each field lies. A text field of n bytes is a length byte and at
// most n - 1 characters. The three texts whose size the BBS does not fix
// (LastCaller, UserComment, EmsiTextB) are read by their length byte alone;
// their span here is the room up to the next field, used only when storing.
namespace exit_info_field {
inline constexpr FieldSpan kSpeed{0, 2};
inline constexpr FieldSpan kSystemCalls{2, 4};
inline constexpr FieldSpan kLastCaller{6, 235};
inline constexpr FieldSpan kUserName{241, 36};
inline constexpr FieldSpan kUserCity{277, 26};
inline constexpr FieldSpan kUserText1{354, 51};
inline constexpr FieldSpan kUserText2{405, 51};
inline constexpr FieldSpan kUserText3{456, 51};
inline constexpr FieldSpan kUserHandle{507, 36};
inline constexpr FieldSpan kUserComment{543, 85};
inline constexpr FieldSpan kDataPhone{628, 16};
inline constexpr FieldSpan kVoicePhone{644, 16};
inline constexpr FieldSpan kLastCallTime{660, 6};
inline constexpr FieldSpan kLastCallDate{666, 9};
inline constexpr FieldSpan kUserAttr{675, 1};
inline constexpr FieldSpan kUserAttr2{676, 1};
inline constexpr FieldSpan kFlagsA{677, 1};
inline constexpr FieldSpan kFlagsB{678, 1};
inline constexpr FieldSpan kFlagsC{679, 1};
inline constexpr FieldSpan kFlagsD{680, 1};
inline constexpr FieldSpan kNetmailCredit{681, 4};
inline constexpr FieldSpan kMsgsPosted{689, 2};
inline constexpr FieldSpan kSecurity{691, 2};
inline constexpr FieldSpan kHighRead{693, 4};
inline constexpr FieldSpan kTimesCalled{697, 4};
inline constexpr FieldSpan kUploadFiles{701, 4};
inline constexpr FieldSpan kDownloadFiles{705, 4};
inline constexpr FieldSpan kUploadK{709, 4};
inline constexpr FieldSpan kDownloadK{713, 4};
inline constexpr FieldSpan kMinutesUsed{721, 2};
inline constexpr FieldSpan kScreenLength{723, 2};
inline constexpr FieldSpan kGroup{726, 2};
inline constexpr FieldSpan kFirstCallDate{1128, 9};
inline constexpr FieldSpan kBirthDate{1137, 9};
inline constexpr FieldSpan kOtherDate{1146, 9};
inline constexpr FieldSpan kLanguageNumber{1156, 1};
inline constexpr FieldSpan kDateFormat{1157, 1};
inline constexpr FieldSpan kOtherName{1158, 36};
inline constexpr FieldSpan kNumberK1{1194, 2};
inline constexpr FieldSpan kNumberK2{1196, 2};
inline constexpr FieldSpan kShownChar{1198, 1};
inline constexpr FieldSpan kFileGroup{1199, 2};
inline constexpr FieldSpan kGender{1202, 1};
inline constexpr FieldSpan kMessageGroup{1207, 2};
inline constexpr FieldSpan kEventPending{1257, 1};
inline constexpr FieldSpan kEventTime{1258, 6};
inline constexpr FieldSpan kEventErrorLevel{1264, 1};
inline constexpr FieldSpan kMinutesLeft{1293, 2};
inline constexpr FieldSpan kProgramNumber{1299, 2};
inline constexpr FieldSpan kNumberKF{1303, 2};
inline constexpr FieldSpan kLimitForSpeed{1305, 2};
inline constexpr FieldSpan kDoorTime{1307, 6};
inline constexpr FieldSpan kWantsChat{1317, 1};
inline constexpr FieldSpan kSpeedSuffixFlag{1971, 1};
inline constexpr FieldSpan kSysopNext{1972, 1};
inline constexpr FieldSpan kEmsiHandshake{1973, 1};
inline constexpr FieldSpan kEmsiTextA{2097, 41};
inline constexpr FieldSpan kEmsiTextB{2138, 125};
inline constexpr FieldSpan kStatusPage{2263, 1};
inline constexpr FieldSpan kRipOn{2276, 1};

// Every field in offset order, for the layout checks below and for tests.
inline constexpr std::array kAll = {
    kSpeed,          kSystemCalls,   kLastCaller,   kUserName,    kUserCity,        kUserText1,     kUserText2,
    kUserText3,      kUserHandle,    kUserComment,  kDataPhone,   kVoicePhone,      kLastCallTime,  kLastCallDate,
    kUserAttr,       kUserAttr2,     kFlagsA,       kFlagsB,      kFlagsC,          kFlagsD,        kNetmailCredit,
    kMsgsPosted,     kSecurity,      kHighRead,     kTimesCalled, kUploadFiles,     kDownloadFiles, kUploadK,
    kDownloadK,      kMinutesUsed,   kScreenLength, kGroup,       kFirstCallDate,   kBirthDate,     kOtherDate,
    kLanguageNumber, kDateFormat,    kOtherName,    kNumberK1,    kNumberK2,        kShownChar,     kFileGroup,
    kGender,         kMessageGroup,  kEventPending, kEventTime,   kEventErrorLevel, kMinutesLeft,   kProgramNumber,
    kNumberKF,       kLimitForSpeed, kDoorTime,     kWantsChat,   kSpeedSuffixFlag, kSysopNext,     kEmsiHandshake,
    kEmsiTextA,      kEmsiTextB,     kStatusPage,   kRipOn,
};
}  // namespace exit_info_field

static_assert(FieldsInOrder<kExitInfoSize>(exit_info_field::kAll));

// Bits of UserAttr and UserAttr2 that the kit acts on.
namespace user_attr {
inline constexpr std::uint8_t kClearScreen = 0x02;  // UserAttr bit 1
inline constexpr std::uint8_t kAnsi = 0x08;         // UserAttr bit 3
inline constexpr std::uint8_t kAvatar = 0x02;       // UserAttr2 bit 1
}  // namespace user_attr

// The drop file as its exact bytes, with a getter and a setter per field.
// Setters of texts cut to the field; numbers are stored little-endian.
class ExitInfoRecord : public RecordImage<kExitInfoSize> {
 public:
  // Connection speed in bits per second; 0 for a local caller.
  std::uint16_t Speed() const { return U16(exit_info_field::kSpeed.offset); }
  void SetSpeed(std::uint16_t v) { SetU16(exit_info_field::kSpeed.offset, v); }
  std::int32_t SystemCalls() const { return I32(exit_info_field::kSystemCalls.offset); }
  void SetSystemCalls(std::int32_t v) { SetI32(exit_info_field::kSystemCalls.offset, v); }
  // The previous caller; read by its length byte up to the record's end.
  Text<> LastCaller() const { return TextAt(exit_info_field::kLastCaller.offset); }
  void SetLastCaller(std::string_view v) { SetTextAt(exit_info_field::kLastCaller, v); }

  Text<> UserName() const { return TextAt(exit_info_field::kUserName); }
  void SetUserName(std::string_view v) { SetTextAt(exit_info_field::kUserName, v); }
  Text<> UserCity() const { return TextAt(exit_info_field::kUserCity); }
  void SetUserCity(std::string_view v) { SetTextAt(exit_info_field::kUserCity, v); }
  // The three user texts shown by ^F$, ^F% and ^F&.
  Text<> UserText1() const { return TextAt(exit_info_field::kUserText1); }
  void SetUserText1(std::string_view v) { SetTextAt(exit_info_field::kUserText1, v); }
  Text<> UserText2() const { return TextAt(exit_info_field::kUserText2); }
  void SetUserText2(std::string_view v) { SetTextAt(exit_info_field::kUserText2, v); }
  Text<> UserText3() const { return TextAt(exit_info_field::kUserText3); }
  void SetUserText3(std::string_view v) { SetTextAt(exit_info_field::kUserText3, v); }
  Text<> UserHandle() const { return TextAt(exit_info_field::kUserHandle); }
  void SetUserHandle(std::string_view v) { SetTextAt(exit_info_field::kUserHandle, v); }
  // Free comment on the caller; read by its length byte up to the record's end.
  Text<> UserComment() const { return TextAt(exit_info_field::kUserComment.offset); }
  void SetUserComment(std::string_view v) { SetTextAt(exit_info_field::kUserComment, v); }
  Text<> DataPhone() const { return TextAt(exit_info_field::kDataPhone); }
  void SetDataPhone(std::string_view v) { SetTextAt(exit_info_field::kDataPhone, v); }
  Text<> VoicePhone() const { return TextAt(exit_info_field::kVoicePhone); }
  void SetVoicePhone(std::string_view v) { SetTextAt(exit_info_field::kVoicePhone, v); }
  // HH:MM of the caller's previous call.
  Text<> LastCallTime() const { return TextAt(exit_info_field::kLastCallTime); }
  void SetLastCallTime(std::string_view v) { SetTextAt(exit_info_field::kLastCallTime, v); }
  // MM-DD-YY of the caller's previous call.
  Text<> LastCallDate() const { return TextAt(exit_info_field::kLastCallDate); }
  void SetLastCallDate(std::string_view v) { SetTextAt(exit_info_field::kLastCallDate, v); }

  // Caller attribute bits (user_attr::kClearScreen, kAnsi, ...).
  std::uint8_t UserAttr() const { return U8(exit_info_field::kUserAttr.offset); }
  void SetUserAttr(std::uint8_t v) { SetU8(exit_info_field::kUserAttr.offset, v); }
  // Second attribute byte (user_attr::kAvatar, ...).
  std::uint8_t UserAttr2() const { return U8(exit_info_field::kUserAttr2.offset); }
  void SetUserAttr2(std::uint8_t v) { SetU8(exit_info_field::kUserAttr2.offset, v); }
  std::uint8_t FlagsA() const { return U8(exit_info_field::kFlagsA.offset); }
  void SetFlagsA(std::uint8_t v) { SetU8(exit_info_field::kFlagsA.offset, v); }
  std::uint8_t FlagsB() const { return U8(exit_info_field::kFlagsB.offset); }
  void SetFlagsB(std::uint8_t v) { SetU8(exit_info_field::kFlagsB.offset, v); }
  std::uint8_t FlagsC() const { return U8(exit_info_field::kFlagsC.offset); }
  void SetFlagsC(std::uint8_t v) { SetU8(exit_info_field::kFlagsC.offset, v); }
  std::uint8_t FlagsD() const { return U8(exit_info_field::kFlagsD.offset); }
  void SetFlagsD(std::uint8_t v) { SetU8(exit_info_field::kFlagsD.offset, v); }

  std::int32_t NetmailCredit() const { return I32(exit_info_field::kNetmailCredit.offset); }
  void SetNetmailCredit(std::int32_t v) { SetI32(exit_info_field::kNetmailCredit.offset, v); }
  std::uint16_t MsgsPosted() const { return U16(exit_info_field::kMsgsPosted.offset); }
  void SetMsgsPosted(std::uint16_t v) { SetU16(exit_info_field::kMsgsPosted.offset, v); }
  std::uint16_t Security() const { return U16(exit_info_field::kSecurity.offset); }
  void SetSecurity(std::uint16_t v) { SetU16(exit_info_field::kSecurity.offset, v); }
  std::int32_t HighRead() const { return I32(exit_info_field::kHighRead.offset); }
  void SetHighRead(std::int32_t v) { SetI32(exit_info_field::kHighRead.offset, v); }
  std::int32_t TimesCalled() const { return I32(exit_info_field::kTimesCalled.offset); }
  void SetTimesCalled(std::int32_t v) { SetI32(exit_info_field::kTimesCalled.offset, v); }
  std::int32_t UploadFiles() const { return I32(exit_info_field::kUploadFiles.offset); }
  void SetUploadFiles(std::int32_t v) { SetI32(exit_info_field::kUploadFiles.offset, v); }
  std::int32_t DownloadFiles() const { return I32(exit_info_field::kDownloadFiles.offset); }
  void SetDownloadFiles(std::int32_t v) { SetI32(exit_info_field::kDownloadFiles.offset, v); }
  std::int32_t UploadK() const { return I32(exit_info_field::kUploadK.offset); }
  void SetUploadK(std::int32_t v) { SetI32(exit_info_field::kUploadK.offset, v); }
  std::int32_t DownloadK() const { return I32(exit_info_field::kDownloadK.offset); }
  void SetDownloadK(std::int32_t v) { SetI32(exit_info_field::kDownloadK.offset, v); }
  // Minutes used today (the control codes show it as signed).
  std::uint16_t MinutesUsed() const { return U16(exit_info_field::kMinutesUsed.offset); }
  void SetMinutesUsed(std::uint16_t v) { SetU16(exit_info_field::kMinutesUsed.offset, v); }
  // Lines per screen for paged output.
  std::uint16_t ScreenLength() const { return U16(exit_info_field::kScreenLength.offset); }
  void SetScreenLength(std::uint16_t v) { SetU16(exit_info_field::kScreenLength.offset, v); }
  std::uint16_t Group() const { return U16(exit_info_field::kGroup.offset); }
  void SetGroup(std::uint16_t v) { SetU16(exit_info_field::kGroup.offset, v); }

  // Dates as MM-DD-YY.
  Text<> FirstCallDate() const { return TextAt(exit_info_field::kFirstCallDate); }
  void SetFirstCallDate(std::string_view v) { SetTextAt(exit_info_field::kFirstCallDate, v); }
  Text<> BirthDate() const { return TextAt(exit_info_field::kBirthDate); }
  void SetBirthDate(std::string_view v) { SetTextAt(exit_info_field::kBirthDate, v); }
  // The further date shown by ^F6.
  Text<> OtherDate() const { return TextAt(exit_info_field::kOtherDate); }
  void SetOtherDate(std::string_view v) { SetTextAt(exit_info_field::kOtherDate, v); }
  // The caller's language counted from 1; 0 is none.
  std::uint8_t LanguageNumber() const { return U8(exit_info_field::kLanguageNumber.offset); }
  void SetLanguageNumber(std::uint8_t v) { SetU8(exit_info_field::kLanguageNumber.offset, v); }
  // The caller's date format, 1 to 4.
  std::uint8_t DateFormat() const { return U8(exit_info_field::kDateFormat.offset); }
  void SetDateFormat(std::uint8_t v) { SetU8(exit_info_field::kDateFormat.offset, v); }
  // The name tested by ^F= and shown by ^F>.
  Text<> OtherName() const { return TextAt(exit_info_field::kOtherName); }
  void SetOtherName(std::string_view v) { SetTextAt(exit_info_field::kOtherName, v); }
  // The numbers shown by ^K1 and ^K2.
  std::uint16_t NumberK1() const { return U16(exit_info_field::kNumberK1.offset); }
  void SetNumberK1(std::uint16_t v) { SetU16(exit_info_field::kNumberK1.offset, v); }
  std::uint16_t NumberK2() const { return U16(exit_info_field::kNumberK2.offset); }
  void SetNumberK2(std::uint16_t v) { SetU16(exit_info_field::kNumberK2.offset, v); }
  // The character shown by ^F!.
  std::uint8_t ShownChar() const { return U8(exit_info_field::kShownChar.offset); }
  void SetShownChar(std::uint8_t v) { SetU8(exit_info_field::kShownChar.offset, v); }
  // Current file group: record number + 1 in FGROUPS.RA.
  std::uint16_t FileGroup() const { return U16(exit_info_field::kFileGroup.offset); }
  void SetFileGroup(std::uint16_t v) { SetU16(exit_info_field::kFileGroup.offset, v); }
  // 0 unknown, 1 male, 2 female.
  std::uint8_t Gender() const { return U8(exit_info_field::kGender.offset); }
  void SetGender(std::uint8_t v) { SetU8(exit_info_field::kGender.offset, v); }
  // Current message group: record number + 1 in MGROUPS.RA.
  std::uint16_t MessageGroup() const { return U16(exit_info_field::kMessageGroup.offset); }
  void SetMessageGroup(std::uint16_t v) { SetU16(exit_info_field::kMessageGroup.offset, v); }

  // The next event: 1 when one is set, its HH:MM and its exit code.
  std::uint8_t EventPending() const { return U8(exit_info_field::kEventPending.offset); }
  void SetEventPending(std::uint8_t v) { SetU8(exit_info_field::kEventPending.offset, v); }
  Text<> EventTime() const { return TextAt(exit_info_field::kEventTime); }
  void SetEventTime(std::string_view v) { SetTextAt(exit_info_field::kEventTime, v); }
  std::uint8_t EventErrorLevel() const { return U8(exit_info_field::kEventErrorLevel.offset); }
  void SetEventErrorLevel(std::uint8_t v) { SetU8(exit_info_field::kEventErrorLevel.offset, v); }

  // Minutes the caller has left in this call.
  std::uint16_t MinutesLeft() const { return U16(exit_info_field::kMinutesLeft.offset); }
  void SetMinutesLeft(std::uint16_t v) { SetU16(exit_info_field::kMinutesLeft.offset, v); }
  // The number external programs get through *R.
  std::int16_t ProgramNumber() const { return I16(exit_info_field::kProgramNumber.offset); }
  void SetProgramNumber(std::int16_t v) { SetI16(exit_info_field::kProgramNumber.offset, v); }
  // The number shown by ^KF.
  std::uint16_t NumberKF() const { return U16(exit_info_field::kNumberKF.offset); }
  void SetNumberKF(std::uint16_t v) { SetU16(exit_info_field::kNumberKF.offset, v); }
  // LIMITS.RA's value for the caller's security and speed.
  std::uint16_t LimitForSpeed() const { return U16(exit_info_field::kLimitForSpeed.offset); }
  void SetLimitForSpeed(std::uint16_t v) { SetU16(exit_info_field::kLimitForSpeed.offset, v); }
  // HH:MM at which the kit last wrote the record back.
  Text<> DoorTime() const { return TextAt(exit_info_field::kDoorTime); }
  void SetDoorTime(std::string_view v) { SetTextAt(exit_info_field::kDoorTime, v); }
  // Non-zero when the caller has paged the sysop.
  std::uint8_t WantsChat() const { return U8(exit_info_field::kWantsChat.offset); }
  void SetWantsChat(std::uint8_t v) { SetU8(exit_info_field::kWantsChat.offset, v); }

  // Non-zero: the status line shows Modem.RA's SpeedSuffix after the speed.
  std::uint8_t SpeedSuffixFlag() const { return U8(exit_info_field::kSpeedSuffixFlag.offset); }
  void SetSpeedSuffixFlag(std::uint8_t v) { SetU8(exit_info_field::kSpeedSuffixFlag.offset, v); }
  // Non-zero when the sysop wants to be next on this node.
  std::uint8_t SysopNext() const { return U8(exit_info_field::kSysopNext.offset); }
  void SetSysopNext(std::uint8_t v) { SetU8(exit_info_field::kSysopNext.offset, v); }
  // Non-zero when the call began with an EMSI handshake.
  std::uint8_t EmsiHandshake() const { return U8(exit_info_field::kEmsiHandshake.offset); }
  void SetEmsiHandshake(std::uint8_t v) { SetU8(exit_info_field::kEmsiHandshake.offset, v); }
  Text<> EmsiTextA() const { return TextAt(exit_info_field::kEmsiTextA); }
  void SetEmsiTextA(std::string_view v) { SetTextAt(exit_info_field::kEmsiTextA, v); }
  // Read by its length byte up to the record's end.
  Text<> EmsiTextB() const { return TextAt(exit_info_field::kEmsiTextB.offset); }
  void SetEmsiTextB(std::string_view v) { SetTextAt(exit_info_field::kEmsiTextB, v); }
  // The status-line page being shown, 1 to 10.
  std::uint8_t StatusPage() const { return U8(exit_info_field::kStatusPage.offset); }
  void SetStatusPage(std::uint8_t v) { SetU8(exit_info_field::kStatusPage.offset, v); }
  // Non-zero when the caller has a RIP terminal.
  std::uint8_t RipOn() const { return U8(exit_info_field::kRipOn.offset); }
  void SetRipOn(std::uint8_t v) { SetU8(exit_info_field::kRipOn.offset, v); }
};

static_assert(sizeof(ExitInfoRecord) == kExitInfoSize, "the image is the record's bytes and nothing else");

}  // namespace tiva
