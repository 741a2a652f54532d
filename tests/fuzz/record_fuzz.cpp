// Records of what a program took from the machine: any text is a record or is refused, a record
// is read up to its first bad line, and its entries written out again read back the same.
//
// Input: the record's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::Record record;
  if (!platform::ParseRecord(text, record)) {
    FUZZ_CHECK(record.entries.empty());
    return 0;
  }
  std::string written = platform::RecordHeader(record.program, record.argument) + "\n";
  for (const platform::RecordEntry& entry : record.entries) {
    const std::string line = platform::FormatEntry(entry);
    // One line, of words that hold no blank.
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    FUZZ_CHECK(line.find("  ") == std::string::npos);
    platform::RecordEntry again;
    std::string error;
    FUZZ_CHECK(platform::ParseEntry(line, again, error));
    FUZZ_CHECK(again == entry);
    written += line + "\n";
  }
  platform::Record reread;
  FUZZ_CHECK(platform::ParseRecord(written, reread));
  FUZZ_CHECK(reread.program == record.program);
  FUZZ_CHECK(reread.argument == record.argument);
  FUZZ_CHECK(reread.entries == record.entries);
  FUZZ_CHECK(reread.fault.empty());
  return 0;
}
