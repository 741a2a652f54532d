#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/machine/speaker_output.h"
#include "platform/machine/speaker_timeline.h"

namespace platform::sdl {

// The speaker through the sound card: SDL's audio callback renders the speaker's stream. The
// device opens for the first tone and is let go again after a stretch of silence (see
// machine::SpeakerOutput); without one the timing is the same and nothing sounds.
class WindowSound {
 public:
  // `time` is the timeline's clock; `restAfterNs` the silence after which the device goes.
  WindowSound(machine::RealTime& time, std::int64_t restAfterNs);
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;

  // For one of the speaker's calls: the timeline (and for a tone the device) is there for
  // it, and stays while it runs.
  machine::SpeakerOutput::Call Call(bool tone);
  machine::TimelineSpeaker& Timeline() { return output_.Timeline(); }
  // Lets a device that has been quiet long enough go, outside the speaker's calls.
  void RestIfQuiet();
  // Before SDL ends.
  void CloseDevice();

  bool HasDevice() const { return device_ != 0; }
  // The frames the open device has been asked for.
  std::int64_t DeviceFrames() const;
  std::int64_t LateCalls() const { return output_.LateCalls(); }
  std::int64_t LateChanges() const { return output_.LateChanges(); }

 private:
  void EnsureDevice(bool tone);
  void OpenDevice();

  machine::SpeakerOutput output_;
  bool tried_ = false;  // a tone has tried to open the device since it was last let go
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace platform::sdl
