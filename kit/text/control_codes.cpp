#include "kit/text/control_codes.h"

#include <array>
#include <optional>
#include <string_view>

#include "kit/call/run_command.h"
#include "kit/input/key_input.h"
#include "kit/term/link.h"
#include "kit/term/remote_codes.h"
#include "kit/text/backtick_codes.h"
#include "kit/text/code_context.h"
#include "kit/text/ctrl_f_codes.h"
#include "kit/text/ctrl_k_codes.h"
#include "kit/text/display_file.h"
#include "kit/text/language.h"
#include "kit/text/stop_keys.h"
#include "kit/util/byte_scan.h"
#include "kit/util/code_chars.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

// Ends a file name or a command; the bar itself is not part of either.
constexpr char kBar = '|';
// A buffer that is not empty means its code is under way, so arming one puts in a single marker
// character, which Collected drops again.
constexpr std::string_view kArmed = "x";
constexpr std::string_view kEnterOnly = "\r";
constexpr std::uint16_t kCtrlWPauseMs = 1000;

Text<> Itself(std::uint8_t ch) {
  const char c = static_cast<char>(ch);
  return Text<>(std::string_view(&c, 1));
}

// The text after a buffer's marker.
template <std::size_t N>
Text<N> Collected(const Text<N>& buffer) {
  // Needs the marker to be there: substr(1) on an empty view throws std::out_of_range. The callers
  // run only once their buffer has been armed.
  return buffer.view().substr(1);
}

// Counts the displays the file code runs, so that one file showing
// itself stops at the limit instead of at the end of the stack.
class CodeDisplayDepth {
 public:
  // The count goes down in the destructor, so it is also right again when a display is left by an
  // exception.
  explicit CodeDisplayDepth(ControlCodeState& codes) : codes_(codes) { ++codes_.code_display_depth; }
  ~CodeDisplayDepth() { --codes_.code_display_depth; }
  CodeDisplayDepth(const CodeDisplayDepth&) = delete;
  CodeDisplayDepth& operator=(const CodeDisplayDepth&) = delete;

 private:
  ControlCodeState& codes_;
};

void ShowFileFromCode(CodeContext& context, std::string_view name) {
  // Displays start at depths 0 to kMaxCodeDisplayDepth - 1; a deeper one is skipped without a
  // message, and the text around it goes on.
  if (!context.MayTakeGuardedAction() || context.codes.code_display_depth >= kMaxCodeDisplayDepth) return;
  const CodeDisplayDepth depth(context.codes);
  (void)DisplayFileFromCode(context.state, name);  // whether it was found changes nothing here
}

Text<> FileNameChar(CodeContext& context, char ch) {
  ControlCodeState& codes = context.codes;
  if (ch != kBar) {
    codes.FileNameBuffer += ch;
    return {};
  }
  const Text<kFileNameBufferSize> name = Collected(codes.FileNameBuffer);
  // Cleared before the display, or the first characters of the shown file would be added to this
  // name. The name is passed on from the local copy, which the clearing does not touch.
  codes.FileNameBuffer.clear();
  ShowFileFromCode(context, name.view());
  return {};
}

// The command runs on the local screen alone: the caller's screen stays
// as the text left it. Restricted text (a node message) collects the
// command but never runs it.
Text<> CommandChar(CodeContext& context, char ch) {
  ControlCodeState& codes = context.codes;
  if (ch != kBar) {
    codes.CommandBuffer += ch;
    return {};
  }
  const Text<kCommandBufferSize> line = Collected(codes.CommandBuffer);
  // Cleared whether or not the command may run, so a refused command vanishes and the text after
  // the bar is written normally.
  codes.CommandBuffer.clear();
  if (context.MayTakeGuardedAction()) RunCommandOnOwnScreen(context.state, line.view());
  return {};
}

Text<> HexColourChar(CodeContext& context, char ch) {
  ControlCodeState& codes = context.codes;
  codes.HexColourBuffer += UpCaseChar(ch);
  // This code has no end character: it is complete when the buffer is full. The marker counts
  // towards the size, so one digit fewer than kHexColourBufferSize is collected.
  if (codes.HexColourBuffer.size() < kHexColourBufferSize) return {};
  const std::uint8_t attr = HexToByte(Collected(codes.HexColourBuffer).view());
  codes.HexColourBuffer.clear();
  // The local colour changes whatever the caller's terminal can show.
  if (context.Acting()) {
    context.state.output.CurrentAttr = attr;
    SendColour(context.state);
  }
  return {};
}

Text<> PromptNumberChar(CodeContext& context, char ch) {
  ControlCodeState& codes = context.codes;
  codes.PromptNumberBuffer += UpCaseChar(ch);
  if (codes.PromptNumberBuffer.size() < kPromptNumberBufferSize) return {};
  const std::int32_t number = TextToNumber(Collected(codes.PromptNumberBuffer).view());
  codes.PromptNumberBuffer.clear();
  // Not tied to Acting(): a prompt is inserted text, so it has to count when a line is measured.
  return GetPrompt(context.state, static_cast<std::uint16_t>(number));
}

Text<> SingleControlChar(CodeContext& context, std::uint8_t ch) {
  DoorState& state = context.state;
  ControlCodeState& codes = context.codes;
  // Waiting, pausing, clearing and the bell depend on Acting(), so measuring has no such effect.
  // Arming a code does not, because the measuring copy needs it to understand the next character.
  // The cases here must match IsSingleControlCode.
  switch (ch) {
    case kCtrlA:
      if (context.Acting()) (void)WaitForKey(state, kEnterOnly);
      return {};
    case kCtrlF:
      codes.CtrlFPending = true;
      return {};
    case kBell:
      // The local screen shows no bell.
      if (context.Acting()) SendChar(state, kBell);
      return {};
    case kCtrlK:
      codes.CtrlKPending = true;
      return {};
    case kFf:
      if (context.Acting()) ClearScreen(state);
      return {};
    case kCtrlW:
      if (context.Acting()) PauseMs(state, kCtrlWPauseMs);
      return {};
    case kCtrlX:
      // Without the BBS's permission the would-be command shows as text.
      if (state.files.ConfigRa.CommandBufferFlag() != 0) codes.CommandBuffer = kArmed;
      return {};
    case kCtrlZ:
      return {};
    default:
      return Itself(ch);
  }
}

Text<> Expand(CodeContext& context, std::uint8_t ch) {
  // An empty text and no value differ here: empty means the character was taken in, no value means
  // it goes on to the stages below. A released code is returned at once, so a control character
  // that broke it off is written as text and starts no code of its own.
  if (std::optional<Text<>> backtick = ExpandBacktickChar(context, ch)) return *backtick;
  ControlCodeState& codes = context.codes;
  if (!codes.ControlCodes) return Itself(ch);

  const char c = static_cast<char>(ch);
  if (!codes.FileNameBuffer.empty()) return FileNameChar(context, c);
  if (!codes.CommandBuffer.empty()) return CommandChar(context, c);
  if (!codes.HexColourBuffer.empty()) return HexColourChar(context, c);
  if (!codes.PromptNumberBuffer.empty()) return PromptNumberChar(context, c);
  if (codes.CtrlKPending) {
    // Lowered before the call, so that text written by the code's action is not itself taken for
    // the character after Ctrl-K.
    codes.CtrlKPending = false;
    return CtrlKCode(context, ch);
  }
  if (codes.CtrlFPending) {
    codes.CtrlFPending = false;
    // Gets the state alone, without the mode, and so is called in the same way for output and for
    // measuring.
    return CtrlFCode(context.state, ch);
  }
  return SingleControlChar(context, ch);
}

// The single characters SingleControlChar acts on.
constexpr bool IsSingleControlCode(char ch) {
  // A code handled in SingleControlChar but missing here would be counted as plain by
  // PlainCodeRun.
  switch (static_cast<std::uint8_t>(ch)) {
    case kCtrlA:
    case kCtrlF:
    case kBell:
    case kCtrlK:
    case kFf:
    case kCtrlW:
    case kCtrlX:
    case kCtrlZ:
      return true;
    default:
      return false;
  }
}

bool CodeUnderWay(const ControlCodeState& codes) {
  // CodeBuffer is left out because it belongs to the backtick option, which PlainCodeRun tests
  // separately.
  return !codes.FileNameBuffer.empty() || !codes.CommandBuffer.empty() || !codes.HexColourBuffer.empty() ||
         !codes.PromptNumberBuffer.empty() || codes.CtrlKPending || codes.CtrlFPending;
}

// The options and the restriction of `codes`, with no code under way.
ControlCodeState CleanStart(const ControlCodeState& codes) {
  ControlCodeState clean;
  clean.BacktickCodes = codes.BacktickCodes;
  clean.ControlCodes = codes.ControlCodes;
  clean.restricted = codes.restricted;
  // Carried over so that a file shown from within restricted text still counts towards the same
  // limit.
  clean.code_display_depth = codes.code_display_depth;
  return clean;
}

// For each pair of options, the characters that start a code.
using CodeStarts = std::array<bool, 256>;
constexpr CodeStarts StartsOfCodes(bool backtick_codes, bool control_codes) {
  CodeStarts starts{};
  for (int ch = 0; ch < 256; ++ch) {
    const char c = static_cast<char>(ch);
    starts[ch] = (backtick_codes && c == kBacktick) || (control_codes && IsSingleControlCode(c));
  }
  return starts;
}
// The index is 2 for backtick codes plus 1 for control codes: entry 1 has control codes only,
// entry 2 backtick codes only.
constexpr std::array<CodeStarts, 4> kCodeStarts = {StartsOfCodes(false, false), StartsOfCodes(false, true),
                                                   StartsOfCodes(true, false), StartsOfCodes(true, true)};

}  // namespace

Text<> ExpandCodeChar(DoorState& state, std::uint8_t ch) {
  // Works on the door's own codes, not a copy, which is how a half-collected code survives until
  // the next call.
  CodeContext context{state, state.text.Codes, CodeMode::kAct};
  return Expand(context, ch);
}

Text<> MeasureCodeChar(DoorState& state, std::uint8_t code, std::uint8_t ch) {
  // With Ctrl-F as `code`, the first Expand sets CtrlFPending in this copy and returns nothing,
  // and the second returns the data for `ch`. The door's own flags and buffers stay as they are.
  ControlCodeState copy = CleanStart(state.text.Codes);
  CodeContext context{state, copy, CodeMode::kMeasure};
  Text<> inserted = Expand(context, code);
  inserted += Expand(context, ch).view();
  return inserted;
}

std::size_t PlainCodeRun(const DoorState& state, std::string_view text) {
  const ControlCodeState& codes = state.text.Codes;
  // The same order as Expand: a backtick code first, then the others.
  if (codes.BacktickCodes && !codes.CodeBuffer.empty()) return 0;
  if (codes.ControlCodes && CodeUnderWay(codes)) return 0;
  static const std::array<ByteSet, 4> starts = {ByteSet(kCodeStarts[0]), ByteSet(kCodeStarts[1]),
                                                ByteSet(kCodeStarts[2]), ByteSet(kCodeStarts[3])};
  return starts[(codes.BacktickCodes ? 2 : 0) + (codes.ControlCodes ? 1 : 0)].FindIn(text);
}

RestrictedCodes::RestrictedCodes(DoorState& state) : state_(state), saved_(state.text.Codes) {
  // Copies the outer restriction too, and saved_ keeps it, so ending an inner object inside
  // restricted text does not lift the restriction.
  state_.text.Codes = CleanStart(saved_);
  state_.text.Codes.restricted = true;
}

// Puts back the whole state, including options the shown text's display may have changed and a
// code that was half collected before it. Nested objects must therefore end in reverse order.
RestrictedCodes::~RestrictedCodes() { state_.text.Codes = saved_; }

}  // namespace tiva
