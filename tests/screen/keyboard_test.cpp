#include <gtest/gtest.h>

#include "screen/keyboard.h"
