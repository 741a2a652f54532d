/*
 * Shows SDL's modal message boxes over the program's window, one that only informs and one whose
 * buttons give an answer. Both bring the window's picture up to date first and, even if the box
 * failed, set the shared flag, since SDL may have taken in events meanwhile.
 */
#include "platform/sdl/window_boxes.h"

#include <SDL.h>

#include <vector>

#include "platform/sdl/window_screen.h"

namespace platform::sdl {

bool WindowBoxes::Show(Kind kind, const std::string& text) {
  screen_.PresentNow();
  const Uint32 flags = kind == Kind::kError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  const bool shown =
      SDL_ShowSimpleMessageBox(flags, caption_.c_str(), text.c_str(), screen_.Window()) == 0;
  eventsMayWait_ = true;
  return shown;
}

std::optional<int> WindowBoxes::Ask(const std::string& text,
                                    std::span<const std::string_view> labels) {
  // SDL needs zero-terminated labels, which a string_view does not promise. The buttons point into
  // these copies, so they must stay unchanged until the box closes.
  std::vector<std::string> names(labels.begin(), labels.end());
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) {
      flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    }
    // With three labels Return picks 0 and Escape 2; a single label gets both keys.
    if (i + 1 == names.size()) {
      flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    buttons.push_back({flags, static_cast<int>(i), names[i].c_str()});
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                               screen_.Window(),
                               caption_.c_str(),
                               text.c_str(),
                               static_cast<int>(buttons.size()),
                               buttons.data(),
                               nullptr};
  screen_.PresentNow();
  int chosen = -1;
  const bool shown = SDL_ShowMessageBox(&box, &chosen) == 0;
  eventsMayWait_ = true;
  if (!shown) {
    return std::nullopt;
  }
  return chosen;
}

}  // namespace platform::sdl
