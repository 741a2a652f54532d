/*
 * Answers the informational options from the first argument alone; an empty result tells the
 * caller to carry on as usual.
 */
#include "platform/about.h"

#include <iostream>

namespace platform {

std::string_view Version() {
  return TOLVO_VERSION;
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view name,
                                       std::string_view help, std::ostream& out) {
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string_view option = argv[1];
  if (option == "--help") {
    out << help;
  } else if (option == "--version") {
    out << name << ' ' << Version() << '\n';
  } else {
    return std::nullopt;
  }
  // A failed write may show only once the buffer is flushed, so the stream is tested afterwards.
  out.flush();
  if (!out) {
    std::cerr << name << ": cannot write the answer to " << option << '\n';
    return 1;
  }
  return 0;
}

}  // namespace platform
