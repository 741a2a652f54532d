#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace platform {

// The version the build was made as.
[[nodiscard]] std::string_view Version();

// Answers a first argument of --help (with `help`) or --version (as "NAME VERSION") on `out`,
// so that the terminal gets it before any graphics starts. The exit status then: 0, or 1 when
// `out` could not take it. Nothing for any other command line, which is the program's.
[[nodiscard]] std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view name,
                                                     std::string_view help, std::ostream& out);

}  // namespace platform
