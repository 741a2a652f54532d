#pragma once

#include "platform/framebuffer.h"
#include "support/editor_platform.h"

namespace testing_support {

// The question an editor asks before leaving a changed document, and the row it is written on.
struct ClosingQuestion {
  const char* text;
  int y;
};

inline constexpr ClosingQuestion kPictureQuestion{
    "Picture has been changed. Save to disk before exit? (Y/N)", 400};
inline constexpr ClosingQuestion kTuneQuestion{
    "Tune has been changed. Save to disk before exit? (Y/N)", 150};

// `view` with `question` written over it in white, and nothing else.
inline platform::Framebuffer WithQuestion(const platform::Framebuffer& view,
                                          const ClosingQuestion& question) {
  CleanScreen drawn;
  drawn.g.SetColor(15);
  drawn.g.OutTextXY(0, question.y, question.text);
  platform::Framebuffer f = view;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (drawn.g.Frame().At(x, y) == 15) {
        f.Set(x, y, 15);
      }
    }
  }
  return f;
}

}  // namespace testing_support
