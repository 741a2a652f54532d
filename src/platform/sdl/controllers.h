#pragma once

#include <SDL.h>
#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine/gamepad.h"

namespace platform::sdl {

// The game controllers, whose buttons and left stick are keys too (machine::GamepadTranslator).
// Their input does not come on the window's connection: a wait watches a descriptor of its own
// on each controller's device, or without one (a virtual controller) looks every little while.
class Controllers {
 public:
  // A controller without a descriptor to watch is looked at this often, and after input on a
  // controller's descriptor the descriptors rest this long: a controller that reports all the
  // time (some send their motion sensors' readings hundreds of times a second) wakes the
  // machine no more often than that.
  static constexpr std::int64_t kLookNs = 8'000'000;

  // `eventsMayWait` is set when SDL has events to hand (the controllers there at the start).
  explicit Controllers(bool& eventsMayWait) : eventsMayWait_(eventsMayWait) {}
  ~Controllers() { CloseAll(); }
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Starts SDL's game controllers; those there already arrive as events.
  void Start();
  bool Started() const { return started_; }
  bool Empty() const { return pads_.empty(); }
  // Whether SDL sees a joystick, open as a controller or not (SDL's own wait would then look
  // every millisecond).
  bool JoysticksAttached() const { return started_ && SDL_NumJoysticks() > 0; }
  // Closes every controller and stops SDL's.
  void CloseAll();

  // A controller's event (added, removed, a button, an axis): answers the keys it pushed into
  // `buffer`.
  int Event(const SDL_Event& event, std::int64_t nowNs, KeyBuffer& buffer);
  // The held directions' repeats that are due; answers how many keys came.
  int Repeat(std::int64_t nowNs, KeyBuffer& buffer) { return keys_.Repeat(nowNs, buffer); }

  // When a wait must end for the controllers at the latest: a held direction's repeat, the
  // next look at a controller without a descriptor, or the end of a pause in watching theirs.
  // `lastLookNs` is when the machine last took SDL's events.
  std::int64_t DueNs(std::int64_t nowNs, std::int64_t lastLookNs) const;
  // Whether a controller without a descriptor is due a look.
  bool LookDue(std::int64_t nowNs, std::int64_t lastLookNs) const;
  // Adds the controllers' descriptors to a poll, unless they rest.
  void AddFds(std::vector<pollfd>& set, std::int64_t nowNs) const;
  // After the poll: whether one of them had input, which is then read away, and the
  // descriptors rest for a little while.
  bool TakeInput(std::span<const pollfd> polled, std::int64_t nowNs);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int fd = -1;
  };

  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  Pad* Find(SDL_JoystickID id);
  // Reads away what came on the controllers' descriptors (SDL reads its own). A descriptor that
  // fails (its device is gone) is closed: the controller is looked at instead until SDL says so.
  void DrainFds();

  bool& eventsMayWait_;
  bool started_ = false;
  std::vector<Pad> pads_;
  machine::GamepadSet keys_;         // the open controllers' keys, by their ids
  std::int64_t fdsRestUntilNs_ = 0;  // the descriptors are not watched before
};

}  // namespace platform::sdl
