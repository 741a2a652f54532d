#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_boxes.h"

namespace testing_support {

// Message boxes that log what they are shown and answer as told; with `works` false none can
// be shown, as without a display.
class FakeBoxes : public platform::MessageBoxes {
 public:
  struct Shown {
    Kind kind;
    std::string text;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  struct Asked {
    std::string text;
    std::vector<std::string> labels;
    friend bool operator==(const Asked&, const Asked&) = default;
  };

  bool Show(Kind kind, const std::string& text) override {
    if (!works) {
      ++refused;
      return false;
    }
    shown.push_back({kind, text});
    return true;
  }
  std::optional<int> Ask(const std::string& text,
                         std::span<const std::string_view> labels) override {
    if (!works) {
      ++refused;
      return std::nullopt;
    }
    asked.push_back({text, std::vector<std::string>(labels.begin(), labels.end())});
    return button;
  }

  bool works = true;
  int button = 0;  // the button the user chooses; -1: the box is closed
  std::vector<Shown> shown;
  std::vector<Asked> asked;
  int refused = 0;  // boxes that could not be shown
};

}  // namespace testing_support
