#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <vector>

namespace testing_support {

// The unprivileged user the tests become to meet permissions that root passes.
inline constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child and answers the numbers it sends back; nullopt when the body
// answers nullopt (it could not set itself up). A child that dies, or is still running after
// `timeoutSeconds`, is a test failure.
std::optional<std::vector<int>> InChild(
    const std::function<std::optional<std::vector<int>>()>& body, unsigned timeoutSeconds = 60);

// Gives up root for user nobody, in a child; false when that cannot be done.
bool BecomeNobody();

}  // namespace testing_support
