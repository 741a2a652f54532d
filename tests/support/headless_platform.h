#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/file_service.h"
#include "platform/headless/machine.h"
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "support/test_platform.h"

namespace testing_support {

// A platform on the headless machine, in process: virtual time from 12:00:00.00, keys from the
// key script `script`, the disk's files, the text screen captured and `argument` on the
// command line.
struct HeadlessPlatform {
  explicit HeadlessPlatform(const std::string& script = "", const std::string& argument = "")
      : machine(Parsed(script), {}, err),
        display(machine),
        keys(machine),
        speaker(machine),
        clock(machine, {12, 0, 0, 0}),
        title(machine),
        platform(platform::Backend{display, keys, speaker, clock, files, text, &title}, argument) {}

  static platform::headless::Script Parsed(const std::string& text) {
    platform::headless::Script script;
    std::string problem;
    EXPECT_TRUE(platform::headless::ParseScript(text, script, problem)) << problem;
    return script;
  }

  std::ostringstream err;
  platform::headless::Machine machine;
  platform::headless::HeadlessDisplay display;
  platform::headless::HeadlessKeys keys;
  platform::headless::HeadlessSpeaker speaker;
  platform::headless::HeadlessClock clock;
  platform::headless::HeadlessTitle title;
  platform::DiskFileService files;
  CapturedText text;
  platform::Platform platform;
};

}  // namespace testing_support
