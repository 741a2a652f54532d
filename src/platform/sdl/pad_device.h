#pragma once

namespace platform::sdl {

// What reading away a controller device's input found. The wait watches a descriptor of its own
// on the device only to wake: SDL reads the input from its own descriptor.
enum class DeviceRead {
  kNothing,  // nothing was waiting
  kInput,    // input was waiting, and is read away: the descriptor is quiet again
  kGone,     // the end, or an error (the device was unplugged): the descriptor is of no more use
};

// Reads everything waiting on the non-blocking descriptor `fd`.
DeviceRead DrainDevice(int fd);

}  // namespace platform::sdl
