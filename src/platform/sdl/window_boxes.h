#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/message_boxes.h"

namespace platform::sdl {

class WindowScreen;

// SDL's message boxes, over the window when there is one: a player who started the program
// from the desktop has no terminal to read its lines on. The window shows its latest picture
// first.
class WindowBoxes : public MessageBoxes {
 public:
  // `caption` names each box; `eventsMayWait` is set after a box, which SDL ran events for.
  WindowBoxes(WindowScreen& screen, std::string caption, bool& eventsMayWait)
      : screen_(screen), caption_(std::move(caption)), eventsMayWait_(eventsMayWait) {}

  bool Show(Kind kind, const std::string& text) override;
  std::optional<int> Ask(const std::string& text,
                         std::span<const std::string_view> labels) override;

 private:
  WindowScreen& screen_;
  std::string caption_;
  bool& eventsMayWait_;
};

}  // namespace platform::sdl
