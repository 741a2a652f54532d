/*
 * Turns the port's raw bytes into one KeyCode per key and builds the game's other input on that.
 * ReadKeyCode is the one place that joins the two bytes of an extended key and folds letters, so
 * choosing from a set, flushing and text entry all go through it. ReadText keeps its string, the
 * insertion point and the screen's cursor in step.
 */
#include "game/keyboard.h"

#include <stdexcept>

#include "game/screen.h"
#include "platform/program_end.h"
#include "platform/scan_codes.h"

namespace game {

namespace {

// Extended keys with codes of their own; every other scan code is taken as the code itself.
KeyCode TranslateScan(std::uint8_t scan) {
  switch (scan) {
    case platform::scan::kUp:
      return kCursorUp;
    case platform::scan::kDown:
      return kCursorDown;
    case platform::scan::kLeft:
      return kCursorLeft;
    case platform::scan::kRight:
      return kCursorRight;
    case platform::scan::kHome:
      return kHome;
    case platform::scan::kEnd:
      return kEnd;
    case platform::scan::kDel:
      return kDelete;
    default:
      return scan;
  }
}

// 97 codes, 32 to 128, as many as there are glyphs; the editing codes all lie below.
constexpr KeyCode kFirstTextCode = 32;
constexpr KeyCode kLastTextCode = 128;

}  // namespace

KeyCode FoldKey(KeyCode code) {
  return platform::FoldLetter(code);
}

std::string FoldText(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    c = static_cast<char>(FoldKey(static_cast<KeyCode>(c)));
  }
  return folded;
}

KeyCode Keyboard::ReadKeyCode() {
  port_.WaitForKey();
  KeyCode code = port_.ReadKey();
  // A zero byte announces an extended key, and its scan code follows: 0 then kUp gives 14.
  if (code == 0) {
    code = TranslateScan(port_.ReadKey());
  }
  return KeepCase ? code : FoldKey(code);
}

KeyCode Keyboard::ReadKeyFrom(std::string_view allowed) {
  if (allowed.empty()) {
    throw std::invalid_argument("ReadKeyFrom: no key is allowed, so none could ever be read");
  }
  // Folds the allowed keys just as ReadKeyCode folds the typed one, so "P" is met by either case.
  const std::string keys = KeepCase ? std::string(allowed) : FoldText(allowed);
  while (true) {
    const KeyCode code = ReadKeyCode();
    if (keys.find(static_cast<char>(code)) != std::string::npos) {
      return code;
    }
  }
}

void Keyboard::WaitKey() {
  port_.WaitForKey();
}

bool Keyboard::KeyWaiting() {
  return port_.KeyPressed();
}

void Keyboard::FlushKeys() {
  while (KeyWaiting()) {
    ReadKeyCode();
  }
}

std::string Keyboard::ReadText(Screen& screen, bool* closed) {
  const platform::TextWantedWhile typing(port_);
  screen.ShowCursor();
  std::string text;
  std::size_t p = 0;  // the insertion point, 0-based: the cursor stands on character p
  while (true) {
    // Preset so that a caught close falls through to the Enter case and returns the text typed so
    // far.
    KeyCode code = kEnter;
    try {
      code = ReadKeyCode();
    } catch (const platform::ProgramEnd& end) {
      if (!end.closed || closed == nullptr) {
        throw;
      }
      *closed = true;
    }
    switch (code) {
      case kCursorRight:
        if (p < text.size()) {
          ++p;
          screen.CursorRight();
        }
        break;
      case kCursorLeft:
        if (p > 0) {
          --p;
          screen.CursorLeft();
        }
        break;
      case kDelete:
        if (p < text.size()) {
          text.erase(p, 1);
        }
        // The blank wipes the old last character: deleting "b" from "abcd" writes "cd ".
        screen.WriteText(text.substr(p) + " ");
        screen.CursorRight();
        screen.CursorLeft();
        break;
      case kHome:
        screen.HideCursor();
        while (p > 0) {
          screen.CursorLeft();
          --p;
        }
        screen.ShowCursor();
        break;
      case kEnd:
        screen.HideCursor();
        while (p < text.size()) {
          screen.CursorRight();
          ++p;
        }
        screen.ShowCursor();
        break;
      case kEnter:
        screen.HideCursor();
        return text;
      case kBackspace:
        if (p > 0) {
          text.erase(p - 1, 1);
          --p;
          screen.CursorLeft();
          // Two blanks, for the old last character and the cell after it, where the cursor stands
          // at the end of the text.
          screen.WriteText(text.substr(p) + "  ");
          screen.CursorRight();
          screen.CursorLeft();
        }
        break;
      default:
        // Other codes, and characters beyond the fifteenth, are dropped without a sign.
        if (code >= kFirstTextCode && code <= kLastTextCode && text.size() < kMaxTextLength) {
          text.insert(p, 1, static_cast<char>(code));
          screen.WriteText(text.substr(p) + " ");
          ++p;
          screen.CursorRight();
        }
        break;
    }
  }
}

}  // namespace game
