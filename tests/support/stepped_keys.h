#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"

namespace testing_support {

// Keys handed over a group at a time. Whenever the program waits for a key with every key
// before handled, the screen as it stands is kept and the next group is pressed; with no group
// left the program ends with status 125. A group longer than the type-ahead buffer follows as
// the buffer empties.
class SteppedKeys : public platform::KeySource {
 public:
  void Watch(const platform::Graphics& graphics) { graphics_ = &graphics; }
  void Then(std::vector<platform::KeyStroke> group) { groups_.push_back(std::move(group)); }

  // [0] is the screen before the first group, [i] the screen once group i - 1 was handled.
  const std::vector<platform::Framebuffer>& screens() const { return screens_; }
  // Whether the program wanted typed text as each screen was kept, and now.
  const std::vector<bool>& textWantedAt() const { return textWantedAt_; }
  bool textWanted() const { return textWanted_; }
  void TextWanted(bool wanted) override { textWanted_ = wanted; }

  void Poll(platform::KeyBuffer&) override {}
  void Wait(platform::KeyBuffer& buffer) override {
    while (buffer.Empty()) {
      if (position_ == current_.size()) {
        screens_.push_back(graphics_->Frame());
        textWantedAt_.push_back(textWanted_);
        if (next_ == groups_.size()) {
          platform::Halt(125);
        }
        current_ = groups_[next_++];
        position_ = 0;
        continue;
      }
      while (position_ < current_.size() && !buffer.Full()) {
        buffer.Push(current_[position_++]);
      }
    }
  }

 private:
  const platform::Graphics* graphics_ = nullptr;
  std::vector<std::vector<platform::KeyStroke>> groups_;
  std::vector<platform::KeyStroke> current_;
  std::size_t position_ = 0;
  std::size_t next_ = 0;
  std::vector<platform::Framebuffer> screens_;
  std::vector<bool> textWantedAt_;
  bool textWanted_ = false;
};

}  // namespace testing_support
