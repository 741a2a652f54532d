// mkassets DIR: writes the game's default data files into DIR.
#include <iostream>

#include "mkassets/asset_files.h"
#include "platform/platform.h"

namespace {

// The tool shows nothing and reads no keys.
class NoDisplay : public platform::Display {
 public:
  // False reports that no display was opened.
  bool Open(platform::Framebuffer&) override { return false; }
  void Close() override {}
};

class NoKeys : public platform::KeySource {
 public:
  void Poll(platform::KeyBuffer&) override {}
  // No key can ever arrive, so a wait would last for ever; it ends the program with status 1
  // instead.
  void Wait(platform::KeyBuffer&) override { platform::Halt(1); }
};

class NoSpeaker : public platform::Speaker {
 public:
  void NoSound() override {}
  void Delay(std::uint16_t) override {}

 protected:
  void StartTone(std::uint16_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
  // The devices are declared before the machine built on them, so they are destroyed after it.
  NoDisplay display;
  NoKeys keys;
  NoSpeaker speaker;
  platform::SystemClock clock;
  platform::DiskFileService files;
  platform::StreamTextScreen text(std::cout, std::cerr);
  // A missing argument becomes an empty string, which WriteAssetFiles answers with the usage line.
  platform::Platform machine(platform::Backend{display, keys, speaker, clock, files, text},
                             argc > 1 ? argv[1] : "");
  return platform::RunProgram(
      machine, [&] { return assets::WriteAssetFiles(machine, assets::AssetFiles()); });
}
