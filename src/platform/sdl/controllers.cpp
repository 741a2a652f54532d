/*
 * Turns game controller events into keys and lets a wait wake for controller input. Event opens
 * and closes devices as SDL reports them and hands buttons and axes to the translator filed under
 * the controller's instance id, so pads_ and keys_ must change together. Around a wait, DueNs
 * gives the deadline, AddFds the descriptors to poll, and TakeInput reads them away and starts
 * their rest.
 */
#include "platform/sdl/controllers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/sdl/pad_device.h"

namespace platform::sdl {

namespace {

// The controllers' translator numbers buttons and axes as SDL does.
constexpr bool Same(int sdl, int ours) {
  return sdl == ours;
}
// Event passes SDL's button and axis numbers on unconverted, so a mismatch must stop the build.
static_assert(Same(SDL_CONTROLLER_BUTTON_A, machine::kPadA) &&
              Same(SDL_CONTROLLER_BUTTON_B, machine::kPadB) &&
              Same(SDL_CONTROLLER_BUTTON_X, machine::kPadX) &&
              Same(SDL_CONTROLLER_BUTTON_Y, machine::kPadY) &&
              Same(SDL_CONTROLLER_BUTTON_BACK, machine::kPadBack) &&
              Same(SDL_CONTROLLER_BUTTON_GUIDE, machine::kPadGuide) &&
              Same(SDL_CONTROLLER_BUTTON_START, machine::kPadStart) &&
              Same(SDL_CONTROLLER_BUTTON_LEFTSTICK, machine::kPadLeftStick) &&
              Same(SDL_CONTROLLER_BUTTON_RIGHTSTICK, machine::kPadRightStick) &&
              Same(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, machine::kPadLeftShoulder) &&
              Same(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, machine::kPadRightShoulder) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_UP, machine::kPadDpadUp) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_DOWN, machine::kPadDpadDown) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_LEFT, machine::kPadDpadLeft) &&
              Same(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, machine::kPadDpadRight) &&
              Same(SDL_CONTROLLER_AXIS_LEFTX, machine::kPadLeftX) &&
              Same(SDL_CONTROLLER_AXIS_LEFTY, machine::kPadLeftY));

}  // namespace

void Controllers::Start() {
  started_ = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    eventsMayWait_ = true;
  }
}

void Controllers::Open(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) {
    return;
  }
  // An added event carries a device index, the later ones an instance id, so pads are filed by the
  // id. Opening an open controller again yields the same one with one more reference, which the
  // close below gives back.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id) != nullptr) {
    SDL_GameControllerClose(controller);
    return;
  }
  Pad pad;
  pad.controller = controller;
  pad.id = id;
  const char* path = SDL_GameControllerPath(controller);
  if (path != nullptr && *path != '\0') {
    // This is a file description apart from SDL's, so draining it takes nothing from SDL. If the
    // open fails, fd is -1 and the pad is looked at on a timer.
    pad.fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  pads_.push_back(pad);
  keys_[id];
}

void Controllers::Close(SDL_JoystickID id) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (it->id == id) {
      if (it->fd >= 0) {
        close(it->fd);
      }
      SDL_GameControllerClose(it->controller);
      pads_.erase(it);
      keys_.Remove(id);
      return;
    }
  }
}

void Controllers::CloseAll() {
  // Controllers must be closed before their subsystem stops. Clearing started_ lets the destructor
  // call this again without a second quit.
  while (!pads_.empty()) {
    Close(pads_.back().id);
  }
  if (started_) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
  }
}

Controllers::Pad* Controllers::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.id == id) {
      return &pad;
    }
  }
  return nullptr;
}

// With nothing to wait for, the answer is the largest value. A pad without a descriptor last
// looked at at 100,000,000 is due at 108,000,000, but a repeat at 105,000,000 comes first.
std::int64_t Controllers::DueNs(std::int64_t nowNs, std::int64_t lastLookNs) const {
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  bool fds = false;
  if (const std::optional<std::int64_t> repeat = keys_.NextRepeatNs()) {
    due = *repeat;
  }
  for (const Pad& pad : pads_) {
    if (pad.fd < 0) {
      due = std::min(due, lastLookNs + kLookNs);
    }
    fds = fds || pad.fd >= 0;
  }
  // Resting descriptors are left out of the poll, so the wait has to end with the rest for them to
  // be watched again.
  if (fds && fdsRestUntilNs_ > nowNs) {
    due = std::min(due, fdsRestUntilNs_);
  }
  return due;
}

bool Controllers::LookDue(std::int64_t nowNs, std::int64_t lastLookNs) const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [&](const Pad& pad) { return pad.fd < 0 && nowNs - lastLookNs >= kLookNs; });
}

void Controllers::AddFds(std::vector<pollfd>& set, std::int64_t nowNs) const {
  if (fdsRestUntilNs_ > nowNs) {
    return;
  }
  for (const Pad& pad : pads_) {
    if (pad.fd >= 0) {
      set.push_back(pollfd{pad.fd, POLLIN, 0});
    }
  }
}

bool Controllers::TakeInput(std::span<const pollfd> polled, std::int64_t nowNs) {
  // Any revents counts, errors and hang-ups included, so a device that is gone gets drained and
  // dropped too. `polled` must therefore hold the controllers' entries alone.
  const bool any =
      std::any_of(polled.begin(), polled.end(), [](const pollfd& fd) { return fd.revents != 0; });
  if (any) {
    DrainFds();
    fdsRestUntilNs_ = nowNs + kLookNs;
  }
  return any;
}

void Controllers::DrainFds() {
  for (Pad& pad : pads_) {
    if (pad.fd >= 0 && DrainDevice(pad.fd) == DeviceRead::kGone) {
      close(pad.fd);
      // The pad stays open, and DueNs and LookDue now treat it as one to look at.
      pad.fd = -1;
    }
  }
}

int Controllers::Event(const SDL_Event& event, std::int64_t nowNs, KeyBuffer& buffer) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (machine::GamepadTranslator* pad = keys_.Find(event.cbutton.which)) {
        return pad->Button(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, nowNs,
                           buffer);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (machine::GamepadTranslator* pad = keys_.Find(event.caxis.which)) {
        return pad->Axis(event.caxis.axis, event.caxis.value, nowNs, buffer);
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace platform::sdl
