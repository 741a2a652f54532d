#pragma once

#include "platform/platform.h"

namespace testing_support {

// A small program of the platform for the runner's tests. It reads keys and acts on them:
//   g  start graphics and draw one of every primitive     q  leave graphics
//   s  play two tones                                     d  wait a second
//   p  poll until a key is waiting                        w  wait for a key without reading it
//   e  stop with run-time error 2                         Esc  end with status 0
// and writes "key CODE at HH:MM:SS.hh" for every character it reads.
int RunDemo(platform::Platform& p);

}  // namespace testing_support
