#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "support/fake_clock.h"

namespace testing_support {

// A display that can be told to fail, and counts its openings, closings and animation frames;
// `onPace` runs at each frame, to look at the screen or press keys in the middle of an animation.
class TestDisplay : public platform::Display {
 public:
  bool fails = false;
  int opened = 0;
  int closed = 0;
  int paced = 0;
  std::function<void()> onPace;
  bool Open(platform::Framebuffer&) override {
    ++opened;
    return !fails;
  }
  void Close() override { ++closed; }
  void PaceFrame() override {
    ++paced;
    if (onPace) {
      onPace();
    }
  }
};

// Keys queued by the test. Waiting with none queued ends the program with status 125, like
// the headless runner at the end of its script. Keys pressed "later" come only once the program
// waits for a key with every key before them read, like a script's keys after a sync.
class QueuedKeys : public platform::KeySource {
 public:
  void Press(platform::KeyStroke key) { queued_.push_back(key); }
  void Type(const std::string& text) {
    for (char c : text) {
      Press(platform::KeyStroke::Char(static_cast<std::uint8_t>(c)));
    }
  }
  void PressLater(platform::KeyStroke key) { later_.push_back(key); }
  void TypeLater(const std::string& text) {
    for (char c : text) {
      PressLater(platform::KeyStroke::Char(static_cast<std::uint8_t>(c)));
    }
  }
  std::size_t left() const { return queued_.size() + later_.size(); }
  // Whether the program wants typed text now, and whether it did at each of its waits so far.
  bool textWanted = false;
  std::vector<bool> textWantedAtWaits;
  void TextWanted(bool wanted) override { textWanted = wanted; }

  void Poll(platform::KeyBuffer& buffer) override {
    while (!queued_.empty() && !buffer.Full()) {
      buffer.Push(queued_.front());
      queued_.pop_front();
    }
  }
  void Wait(platform::KeyBuffer& buffer) override {
    textWantedAtWaits.push_back(textWanted);
    Poll(buffer);
    if (buffer.Empty() && !later_.empty()) {
      queued_.swap(later_);
      Poll(buffer);
    }
    if (buffer.Empty()) {
      platform::Halt(125);
    }
  }

 private:
  std::deque<platform::KeyStroke> queued_;
  std::deque<platform::KeyStroke> later_;
};

// A speaker that logs every change as "HZ" (0 for off) and every delay as "+MS".
class LoggingSpeaker : public platform::Speaker {
 public:
  std::vector<std::string> log;
  void NoSound() override { log.push_back("0"); }
  void Delay(std::uint16_t ms) override { log.push_back('+' + std::to_string(ms)); }

 protected:
  void StartTone(std::uint16_t hz) override { log.push_back(std::to_string(hz)); }
};

// Captures the text screen.
class CapturedText : public platform::TextScreen {
 public:
  std::ostringstream out;
  std::ostringstream err;
  void WriteLine(std::string_view line) override { out << line << '\n'; }
  void WriteErrorLine(std::string_view line) override { err << line << '\n'; }
};

// A whole platform of test doubles around a file service (the disk unless told otherwise).
struct TestPlatform {
  explicit TestPlatform(platform::FileService* files = nullptr, std::string argument = "")
      : fileService(files ? files : &disk),
        platform(platform::Backend{display, keys, speaker, clock, *fileService, text},
                 std::move(argument)) {}

  TestDisplay display;
  QueuedKeys keys;
  LoggingSpeaker speaker;
  FakeClock clock;
  CapturedText text;
  platform::DiskFileService disk;
  platform::FileService* fileService;
  platform::Platform platform;

  // Runs `body` as a program would run and answers its exit status.
  template <typename Body>
  int Run(Body&& body) {
    return platform::RunProgram(platform, [&] {
      body();
      return 0;
    });
  }
};

}  // namespace testing_support
