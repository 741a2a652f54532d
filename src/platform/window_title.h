#pragma once

#include <string_view>

namespace platform {

// The caption of the program's window: what a desktop shows in the title bar and task list.
class WindowTitle {
 public:
  virtual ~WindowTitle() = default;
  virtual void SetTitle(std::string_view title) = 0;
};

}  // namespace platform
