#pragma once

#include <string>
#include <utility>

#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "support/memory_files.h"
#include "support/stepped_keys.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace testing_support {

// An editor's machine: test doubles around the disk in a directory of its own, where the
// editor's file is named by `fileName`, with file faults on hand and keys handed over in groups.
struct EditorPlatform {
  explicit EditorPlatform(std::string fileName)
      : here(dir.path()),
        files(disk),
        platform(platform::Backend{display, keys, speaker, clock, files, text},
                 std::move(fileName)) {
    keys.Watch(platform.graphics);
  }

  TempDir dir;
  CurrentDirectory here;
  platform::DiskFileService disk;
  MemoryFiles files;
  TestDisplay display;
  SteppedKeys keys;
  LoggingSpeaker speaker;
  FakeClock clock;
  CapturedText text;
  platform::Platform platform;
};

// A graphics screen just started, to draw with the platform's own operations what an editor
// ought to show.
struct CleanScreen {
  CleanScreen() { g.InitGraph(); }
  TestPlatform t;
  platform::Graphics& g = t.platform.graphics;
};

}  // namespace testing_support
