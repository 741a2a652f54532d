/*
 * Turns a record into text and back, one entry to a line, and gathers clock readings and empty
 * polls into few lines while a run is recorded. The formatting and parsing functions mirror each
 * other, so a change to a line's form has to be made on both sides. RecordWriter holds back two
 * things, the stretch still growing and a pending entry of like stretches before it. Add and
 * Finish bring out the older one first, so that lines keep the order of the run; after a failed
 * write no further lines go out.
 */
#include "platform/replay/replay_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kMagic = "tolvo-record";
// A second's worth of hundredths: at most this much of a steady stretch waits to be written.
constexpr std::uint64_t kLongestPending = 100;

// Splits at runs of spaces, so doubled, leading or trailing ones make no empty words. The words
// are views into `text`, which must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ')
      ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ')
      ++i;
    if (i > start)
      words.push_back(text.substr(start, i - start));
  }
  return words;
}

// True only when the whole word is a number that fits Int: `12x` and an overflow fail, and a minus
// passes for signed types only. After a false answer `value` may have changed all the same, as
// `12x` stores 12.
template <typename Int>
bool ParseInt(std::string_view word, Int& value, int base = 10) {
  if (word.empty() || word[0] == '+') {
    return false;
  }
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  return ec == std::errc{} && end == word.data() + word.size();
}

// Bytes other than the printable ones and '%' as %XX, so that a name is one word of a line.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Without the unsigned cast a byte from 128 up could print as a negative number, which does
    // not fit hex: '%', two digits and the closing null. `A B%` becomes `A%20B%25`.
    const auto b = static_cast<unsigned char>(c);
    if (b <= ' ' || b >= 127 || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescaped(std::string_view word, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto b = static_cast<unsigned char>(word[i]);
    if (b <= ' ' || b >= 127) {
      return false;  // written escaped
    }
    if (word[i] != '%') {
      out += word[i];
      continue;
    }
    unsigned escaped = 0;
    // Both digits must be there: in `a%2` the '%' is at 1, and 1 + 2 reaches the size 3, so the
    // word is refused. `out` then holds the part read so far.
    if (i + 2 >= word.size() || !ParseInt(word.substr(i + 1, 2), escaped, 16)) {
      return false;
    }
    out += static_cast<char>(escaped);
    i += 2;
  }
  return true;
}

// 7 gives `07`. Hundreds are dropped, so a value above 99 would not be read back as it was.
std::string TwoDigits(unsigned v) {
  return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

std::string FormatTime(const TimeOfDay& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second) + "." +
         TwoDigits(t.hundredth);
}

// Takes exactly two characters, so 7 has to be written `07`. `value` is set on success only.
bool ParseField(std::string_view text, unsigned max, std::uint16_t& value) {
  unsigned v = 0;
  if (text.size() != 2 || !ParseInt(text, v) || v > max) {
    return false;
  }
  value = static_cast<std::uint16_t>(v);
  return true;
}

// The length is tested first, which keeps the fixed positions below in range. A later field can
// fail after earlier ones are stored, so `t` means nothing after a false answer.
bool ParseTime(std::string_view text, TimeOfDay& t) {
  return text.size() == 11 && text[2] == ':' && text[5] == ':' && text[8] == '.' &&
         ParseField(text.substr(0, 2), 23, t.hour) && ParseField(text.substr(3, 2), 59, t.minute) &&
         ParseField(text.substr(6, 2), 59, t.second) &&
         ParseField(text.substr(9, 2), 99, t.hundredth);
}

// A press at 10,20 is `p10,20` and a drag there `d10,20`. A key with character 65 is `c65`; one
// with character 0 goes by its scan code, such as `e72`.
std::string FormatItem(const RecordItem& item) {
  if (item.isPointer) {
    return (item.pointer.kind == PointerEvent::Kind::kPress ? 'p' : 'd') +
           std::to_string(item.pointer.x) + "," + std::to_string(item.pointer.y);
  }
  return item.key.character != 0 ? 'c' + std::to_string(item.key.character)
                                 : 'e' + std::to_string(item.key.scanCode);
}

bool ParseItem(std::string_view word, RecordItem& item) {
  if (word.size() < 2) {
    return false;
  }
  const char kind = word[0];
  const std::string_view rest = word.substr(1);
  if (kind == 'c' || kind == 'e') {
    unsigned code = 0;
    // Above 255 the casts below would wrap the code round to another key.
    if (!ParseInt(rest, code) || code > 255 || (kind == 'c' && code == 0)) {
      return false;  // character 0 is the mark of an extended key
    }
    item = {};
    item.key = kind == 'c' ? KeyStroke::Char(static_cast<std::uint8_t>(code))
                           : KeyStroke::Extended(static_cast<std::uint8_t>(code));
    return true;
  }
  if (kind == 'p' || kind == 'd') {
    const std::size_t comma = rest.find(',');
    int x = 0;
    int y = 0;
    // Coordinates are signed, so `p-3,10` is read too.
    if (comma == std::string_view::npos || !ParseInt(rest.substr(0, comma), x) ||
        !ParseInt(rest.substr(comma + 1), y)) {
      return false;
    }
    item = {};
    item.isPointer = true;
    item.pointer = kind == 'p' ? PointerEvent::Press(x, y) : PointerEvent::Drag(x, y);
    return true;
  }
  return false;
}

std::string_view ModeWord(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return "r";
    case OpenMode::kReadWrite:
      return "rw";
    case OpenMode::kReplace:
      break;
  }
  return "new";
}

// Compares with ModeWord's own words, so the spelling of the modes is kept in one place.
bool ParseMode(std::string_view word, OpenMode& mode) {
  for (OpenMode m : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kReplace}) {
    if (word == ModeWord(m)) {
      mode = m;
      return true;
    }
  }
  return false;
}

std::string_view KindWord(RecordEntry::Kind kind) {
  switch (kind) {
    case RecordEntry::Kind::kClock:
      return "clock";
    case RecordEntry::Kind::kIdle:
      return "idle";
    case RecordEntry::Kind::kPoll:
      return "poll";
    case RecordEntry::Kind::kWait:
      return "wait";
    case RecordEntry::Kind::kInput:
      return "input";
    case RecordEntry::Kind::kFile:
      return "file";
    case RecordEntry::Kind::kRealClock:
      return "real-clock";
    case RecordEntry::Kind::kEnd:
      break;
  }
  return "end";
}

}  // namespace

// The running hash carries over between calls, so a file added in chunks gives the same value as
// one added whole. The unsigned cast makes bytes from 128 up count alike whether char is signed or
// not.
void ContentChecksum::Add(std::string_view bytes) {
  for (const char c : bytes) {
    hash_ ^= static_cast<unsigned char>(c);
    hash_ *= 0x100000001b3;
  }
}

std::string RecordHeader(std::string_view program, std::string_view argument) {
  std::string line =
      std::string(kMagic) + " " + std::to_string(kRecordVersion) + " " + Escaped(program);
  // An empty argument is left out, since an empty word would vanish between the spaces;
  // ParseRecordHeader reads three words as a header without one.
  if (!argument.empty()) {
    line += ' ' + Escaped(argument);
  }
  return line;
}

// The version is compared as text and must be the very one RecordHeader writes, so a record of
// another version is refused as no record.
bool ParseRecordHeader(std::string_view line, std::string& program, std::string& argument) {
  const std::vector<std::string_view> words = Words(line);
  argument.clear();
  return (words.size() == 3 || words.size() == 4) && words[0] == kMagic &&
         words[1] == std::to_string(kRecordVersion) && Unescaped(words[2], program) &&
         (words.size() == 3 || Unescaped(words[3], argument));
}

std::string FormatEntry(const RecordEntry& e) {
  std::string line(KindWord(e.kind));
  auto add = [&](const std::string& word) { line += " " + word; };
  switch (e.kind) {
    case RecordEntry::Kind::kClock:
      add(FormatTime(e.time));
      add(std::to_string(e.readings));
      add(std::to_string(e.polls));
      // Left out for a single stretch: `clock 12:00:00.00 3 2` is one, and a further `5` at its
      // end makes it five, each a hundredth after the last.
      if (e.stretches != 1) {
        add(std::to_string(e.stretches));
      }
      break;
    case RecordEntry::Kind::kIdle:
      add(std::to_string(e.polls));
      break;
    case RecordEntry::Kind::kWait:
    case RecordEntry::Kind::kInput:
      // Waits are written like a poll with the milliseconds put before the items.
      add(std::to_string(e.ms));
      [[fallthrough]];
    case RecordEntry::Kind::kPoll:
      for (const RecordItem& item : e.items) {
        add(FormatItem(item));
      }
      break;
    case RecordEntry::Kind::kFile:
      add(Escaped(e.name));
      add(std::string(ModeWord(e.mode)));
      add(std::to_string(e.error));
      if (e.error == 0 && RecordsContent(e.mode)) {
        // Room for 16 digits and the closing null. The zero padding is needed, as ParseEntry
        // refuses a checksum of another length.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(e.checksum));
        add(std::to_string(e.length));
        add(hex);
      }
      break;
    case RecordEntry::Kind::kEnd:
      add(std::to_string(e.status));
      break;
    case RecordEntry::Kind::kRealClock:
      break;
  }
  return line;
}

std::string Quoted(std::string_view text) {
  constexpr std::size_t kLongest = 80;
  // Appended piece by piece: GCC's -O3 sees a false overlap in "'" + std::string.
  std::string quoted = "'";
  if (text.size() <= kLongest) {
    quoted.append(text);
    quoted += '\'';
    return quoted;
  }
  // A text of 100 characters shows its first 80 and then `...' (100 characters)`, so one long line
  // cannot swamp a message.
  quoted.append(text.substr(0, kLongest));
  quoted += "...' (";
  quoted += std::to_string(text.size());
  quoted += " characters)";
  return quoted;
}

bool ParseEntry(std::string_view line, RecordEntry& e, std::string& error) {
  const std::vector<std::string_view> w = Words(line);
  // Each kind fills only its own fields, so leftovers are cleared first: the replay of an open
  // compares length and checksum even where the line has none.
  e = {};
  auto fail = [&](std::string what) {
    error = std::move(what);
    return false;
  };
  if (w.empty()) {
    return fail("an empty line");
  }
  const std::string_view kind = w[0];
  // No words from `from` on is fine here, so poll, which needs at least one item, checks for that
  // itself.
  auto items = [&](std::size_t from) {
    for (std::size_t i = from; i < w.size(); ++i) {
      RecordItem item;
      if (!ParseItem(w[i], item)) {
        return fail("no key or pointer event is written " + Quoted(w[i]));
      }
      e.items.push_back(item);
    }
    return true;
  };
  if (kind == "clock") {
    e.kind = RecordEntry::Kind::kClock;
    // Zero stretches are refused because Player's test of stretch_ + 1 against the count would not
    // come true, and the entry would not be used up.
    if ((w.size() != 4 && w.size() != 5) || !ParseTime(w[1], e.time) ||
        !ParseInt(w[2], e.readings) || !ParseInt(w[3], e.polls) ||
        (w.size() == 5 && !ParseInt(w[4], e.stretches)) || e.readings == 0 || e.stretches == 0) {
      return fail("clock takes HH:MM:SS.hh, readings (1 or more), polls, [hundredths]");
    }
    return true;
  }
  if (kind == "idle") {
    e.kind = RecordEntry::Kind::kIdle;
    if (w.size() != 2 || !ParseInt(w[1], e.polls) || e.polls == 0) {
      return fail("idle takes a number of polls (1 or more)");
    }
    return true;
  }
  if (kind == "poll") {
    e.kind = RecordEntry::Kind::kPoll;
    // A poll that brought nothing has no line of its own; it is counted in an idle or clock entry.
    if (w.size() < 2) {
      return fail("poll takes the keys or pointer events it brought");
    }
    return items(1);
  }
  if (kind == "wait" || kind == "input") {
    e.kind = kind == "wait" ? RecordEntry::Kind::kWait : RecordEntry::Kind::kInput;
    if (w.size() < 2 || !ParseInt(w[1], e.ms)) {
      return fail(std::string(kind) + " takes milliseconds, then what it brought");
    }
    return items(2);
  }
  if (kind == "file") {
    e.kind = RecordEntry::Kind::kFile;
    if (w.size() < 4 || !Unescaped(w[1], e.name) || !ParseMode(w[2], e.mode) ||
        !ParseInt(w[3], e.error) || e.error < 0) {
      return fail("file takes a name, r, rw or new, and an error number");
    }
    // The same test as in FormatEntry decides between six words and four, so the two must change
    // together.
    const bool content = e.error == 0 && RecordsContent(e.mode);
    if (w.size() != (content ? 6u : 4u) ||
        (content &&
         (!ParseInt(w[4], e.length) || w[5].size() != 16 || !ParseInt(w[5], e.checksum, 16)))) {
      return fail(content ? "a file opened to be read takes its length and checksum"
                          : "a file not opened to be read takes nothing more");
    }
    return true;
  }
  if (kind == "real-clock") {
    e.kind = RecordEntry::Kind::kRealClock;
    if (w.size() != 1) {
      return fail("real-clock takes nothing more");
    }
    return true;
  }
  if (kind == "end") {
    e.kind = RecordEntry::Kind::kEnd;
    if (w.size() != 2 || !ParseInt(w[1], e.status)) {
      return fail("end takes the exit status");
    }
    return true;
  }
  return fail("no entry is called " + Quoted(kind));
}

// False means a bad header only. A bad line stops the reading, with its error in record.fault and
// the entries before it kept, so that a replay can run up to it and then say why the record ends
// there.
bool ParseRecord(std::string_view text, Record& record) {
  record = {};
  std::size_t eol = text.find('\n');
  if (eol == std::string_view::npos ||
      !ParseRecordHeader(text.substr(0, eol), record.program, record.argument)) {
    return false;
  }
  text.remove_prefix(eol + 1);
  // Only lines closed by a newline are parsed; a tail without one is left out and sets no fault.
  while ((eol = text.find('\n')) != std::string_view::npos) {
    RecordEntry entry;
    if (!ParseEntry(text.substr(0, eol), entry, record.fault)) {
      return true;
    }
    record.entries.push_back(std::move(entry));
    text.remove_prefix(eol + 1);
  }
  return true;
}

RecordWriter::RecordWriter(std::ostream& out, std::string_view program, std::string_view argument,
                           std::function<void(const std::string& why)> failed)
    : out_(out), failed_(std::move(failed)) {
  // The header goes out during construction, so `failed` can be called before the constructor
  // returns.
  WriteLine(RecordHeader(program, argument) + '\n');
  Flush();
}

// Gathers readings of one time into the open stretch; another time closes it. Two empty polls, two
// readings of 10:00:00.00, one more poll and then a reading of 10:00:00.01 close a stretch of 2
// readings and 3 polls and open one with a single reading.
void RecordWriter::ClockRead(TimeOfDay time) {
  if (stretchOpen_ && stretch_.kind == RecordEntry::Kind::kClock && stretch_.time == time) {
    ++stretch_.readings;
    return;
  }
  if (stretchOpen_ && stretch_.kind == RecordEntry::Kind::kIdle) {
    // The polls before the stretch's first reading belong to it.
    stretch_.kind = RecordEntry::Kind::kClock;
  } else {
    EndStretch();
    stretchOpen_ = true;
    stretch_ = {};
    stretch_.kind = RecordEntry::Kind::kClock;
  }
  stretch_.time = time;
  stretch_.readings = 1;
}

// Polls join the open stretch, idle or clock. None is open only at the start or after Add or
// Finish, so idle stretches begin just there.
void RecordWriter::EmptyPoll() {
  if (!stretchOpen_) {
    stretchOpen_ = true;
    stretch_ = {};
    stretch_.kind = RecordEntry::Kind::kIdle;
  }
  ++stretch_.polls;
}

void RecordWriter::Add(const RecordEntry& entry) {
  // EndStretch may only move the stretch into pending_, so WritePending has to follow it. The
  // other way round, the stretch would be written after the entry it came before.
  EndStretch();
  WritePending();
  Write(entry);
  Flush();
}

void RecordWriter::Finish() {
  EndStretch();
  WritePending();
  Flush();
}

void RecordWriter::EndStretch() {
  if (!stretchOpen_) {
    return;
  }
  stretchOpen_ = false;
  // An idle stretch has no time that a later one could continue, so it is written at once, behind
  // the older pending_.
  if (stretch_.kind == RecordEntry::Kind::kIdle) {
    WritePending();
    Write(stretch_);
    Flush();
    return;
  }
  // With 2 readings, 1 poll and 3 stretches from 10:00:00.10, pending_ covers .10 to .12. A
  // stretch at .13 with the same counts makes it 4; one at .14, or one with 3 readings, sends it
  // out and takes its place.
  if (pendingOpen_ && pending_.readings == stretch_.readings && pending_.polls == stretch_.polls &&
      AddHundredths(pending_.time, static_cast<std::uint32_t>(pending_.stretches)) ==
          stretch_.time) {
    ++pending_.stretches;
  } else {
    WritePending();
    pendingOpen_ = true;
    pending_ = stretch_;
  }
  if (pending_.stretches >= kLongestPending) {
    WritePending();
  }
}

void RecordWriter::WritePending() {
  if (pendingOpen_) {
    pendingOpen_ = false;
    Write(pending_);
    Flush();
  }
}

void RecordWriter::Write(const RecordEntry& entry) {
  // After a failed write nothing follows, so the record does not go on behind a gap.
  if (!broken_) {
    WriteLine(FormatEntry(entry) + '\n');
  }
}

// errno is cleared just before, so that a failure's reason is the stream's own.
void RecordWriter::WriteLine(const std::string& line) {
  errno = 0;
  out_ << line;
  Check();
}

void RecordWriter::Flush() {
  if (broken_) {
    return;
  }
  errno = 0;
  // A buffered stream may meet a full disk only now, so the state is checked here as well as after
  // the write.
  out_.flush();
  Check();
}

void RecordWriter::Check() {
  if (out_ || broken_) {
    return;
  }
  // Set on the first failure, so that the callback is called once at most. With no callback given,
  // the writer just falls silent.
  broken_ = true;
  if (failed_) {
    failed_(errno != 0 ? std::strerror(errno) : "the write failed");
  }
}

}  // namespace platform
