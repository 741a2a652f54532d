#pragma once

#include <string>

namespace testing_support {

// Tests write their screenshots into their own temporary directories, so that runs at once never
// meet. For looking at them, set TOLVO_SHOTS to a directory: each shot passed here is copied
// there too, under its own name. Without it this does nothing.
void KeepShot(const std::string& path);

}  // namespace testing_support
