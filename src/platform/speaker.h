#pragma once

#include <cstdint>

namespace platform {

// The PC speaker and the millisecond delay that times its notes.
class Speaker {
 public:
  virtual ~Speaker() = default;

  // Starts a tone or changes its pitch; 18 Hz and below change nothing, as on the PC, whose
  // timer divisor would not fit in 16 bits.
  void Sound(std::uint16_t hz) {
    if (hz > 18) {
      StartTone(hz);
    }
  }
  virtual void NoSound() = 0;
  virtual void Delay(std::uint16_t ms) = 0;

 protected:
  virtual void StartTone(std::uint16_t hz) = 0;
};

}  // namespace platform
