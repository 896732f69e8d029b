// ansi_parser_testing.h — AnsiActions that write down what they are asked,
// one short line per action, for the parser's tests and fuzz target.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/util/ansi_parser.h"

namespace tiva {

// Text is kept as it came; with Runs::kJoined, text right after text is added
// to the line before, so that input split anywhere writes the same lines.
class AnsiRecorder final : public AnsiActions {
 public:
  enum class Runs : std::uint8_t { kAsCalled, kJoined };
  explicit AnsiRecorder(Runs runs = Runs::kJoined) : join_text_(runs == Runs::kJoined) {}

  void Print(std::string_view text) override {
    if (join_text_ && last_was_text_) {
      lines.back() += text;
    } else {
      lines.push_back("text " + std::string(text));
    }
    last_was_text_ = true;
  }
  void CursorPosition(int column, int row) override {
    Add("position " + std::to_string(column) + "," + std::to_string(row));
  }
  void CursorMove(CursorDirection direction, int count) override {
    static constexpr const char* kNames[] = {"up ", "down ", "forward ", "back "};
    Add(kNames[static_cast<int>(direction)] + std::to_string(count));
  }
  void SaveCursor() override { Add("save"); }
  void RestoreCursor() override { Add("restore"); }
  void EraseDisplay(int mode) override { Add("erase display " + std::to_string(mode)); }
  void EraseLine(int mode) override { Add("erase line " + std::to_string(mode)); }
  void InsertLines(int count) override { Add("insert lines " + std::to_string(count)); }
  void DeleteLines(int count) override { Add("delete lines " + std::to_string(count)); }
  void SelectGraphicRendition(std::span<const std::uint8_t> params) override {
    std::string line = "sgr";
    for (const std::uint8_t p : params) line += " " + std::to_string(p);
    Add(line);
  }

  std::vector<std::string> lines;

 private:
  void Add(std::string line) {
    lines.push_back(std::move(line));
    last_was_text_ = false;
  }

  bool join_text_;
  bool last_was_text_ = false;
};

}  // namespace tiva
