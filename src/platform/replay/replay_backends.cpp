/*
 * Stands between the program and the machine's backend, either noting in a record what the clock,
 * the keys and the file opens gave, or answering from such a record. On recording, the wrappers
 * call the inner part first and hand the result to one shared RecordWriter. On replay they share
 * one Player, whose place in the record advances as requests are met; a request that does not fit
 * is reported and halts the program. Display, speaker, text and title are handed through in both
 * cases.
 */
#include "platform/replay/replay_backends.h"

#include "platform/text_file.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

// The keys `buffer` holds past its first `before`: the ones a source just put there.
std::vector<RecordItem> KeysAfter(KeyBuffer buffer, std::size_t before) {
  // `buffer` is a copy, so popping it to the end leaves the caller's keys in place. With `before`
  // 2 and three keys held, indexes 0 and 1 are passed over and the third key becomes an item.
  std::vector<RecordItem> items;
  for (std::size_t i = 0; !buffer.Empty(); ++i) {
    const KeyStroke key = buffer.Pop();
    if (i >= before) {
      RecordItem item;
      item.key = key;
      items.push_back(item);
    }
  }
  return items;
}

// `ms` matters for waits alone: FormatEntry writes none for a poll, which passes 0.
RecordEntry Brought(RecordEntry::Kind kind, std::uint64_t ms, std::vector<RecordItem> items) {
  RecordEntry entry;
  entry.kind = kind;
  entry.ms = ms;
  entry.items = std::move(items);
  return entry;
}

std::string_view ModeName(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return "for reading";
    case OpenMode::kReadWrite:
      return "for reading and writing";
    case OpenMode::kReplace:
      break;
  }
  return "to replace it";
}

}  // namespace

std::string LoadRecord(const std::string& path, std::string_view program, Record& record) {
  // A record of a long run is big; the cap keeps a device that never ends from being read.
  constexpr std::size_t kMaxRecordBytes = std::size_t{256} << 20;
  std::string text;
  if (std::string why = ReadTextFile(path, kMaxRecordBytes, text); !why.empty()) {
    return "cannot read the record " + path + ": " + why;
  }
  // A true answer promises a good header only. A bad line further on is kept in record.fault, and
  // the replay runs up to it before it complains.
  if (!ParseRecord(text, record)) {
    return path + " is not a record: its first line is not '" + RecordHeader("PROGRAM", "") + "'";
  }
  if (record.program != program) {
    return path + " is a record of " + record.program + ", not of " + std::string(program);
  }
  return {};
}

bool FileContent(FileService& files, const std::string& name, std::uint64_t& length,
                 std::uint64_t& checksum) {
  // Set for the failing paths too: a file that does not open leaves length 0 and the checksum of
  // no bytes.
  length = 0;
  checksum = ContentChecksum{}.Value();
  std::unique_ptr<OpenFile> file;
  std::uint64_t size = 0;
  if (files.Open(name, OpenMode::kRead, file) != 0 || file->Size(size) != 0) {
    return false;
  }
  // Only the bytes the size gives: a device may never end.
  ContentChecksum sum;
  std::vector<std::uint8_t> chunk(65536);
  while (length < size) {
    std::size_t got = 0;
    // With reads that fill the chunk, a size of 150000 is taken as 65536, 65536 and 18928 bytes. A
    // short read just sends the loop round again from the new length.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - length));
    // A read that brings nothing counts as a failure, or a file that gives less than its size
    // would keep the loop going forever.
    if (file->Read(std::span(chunk.data(), want), got) != 0 || got == 0) {
      return false;
    }
    sum.Add(std::string_view(reinterpret_cast<const char*>(chunk.data()), got));
    length += got;
  }
  checksum = sum.Value();
  return true;
}

// ---- Recording

class RecordingBackend::Clock : public platform::Clock {
 public:
  Clock(platform::Clock& inner, RecordWriter& writer) : inner_(inner), writer_(writer) {}
  TimeOfDay GetTime() override {
    const TimeOfDay t = inner_.GetTime();
    writer_.ClockRead(t);
    return t;
  }
  // Only the reading that comes back is recorded, in the same form as GetTime's, so the record
  // does not tell which of the two calls made it.
  TimeOfDay GetTimeWhenDue(const TimeOfDay& last, std::uint32_t hundredths) override {
    const TimeOfDay t = inner_.GetTimeWhenDue(last, hundredths);
    writer_.ClockRead(t);
    return t;
  }

 private:
  platform::Clock& inner_;
  RecordWriter& writer_;
};

// The inner source puts pointer events into a queue of this one's, which hands them on to the
// program's in the same order: so the record holds each event once, where it arrived.
class RecordingBackend::Keys : public KeySource {
 public:
  Keys(KeySource& inner, RecordWriter& writer, std::function<std::uint64_t()> elapsedMs)
      : inner_(inner), writer_(writer), elapsedMs_(std::move(elapsedMs)) {}

  // The size beforehand marks where the new keys start. A poll that brought nothing is only
  // counted, since a program polling in a loop would otherwise add a line to the record each time
  // round.
  void Poll(KeyBuffer& buffer) override {
    const std::size_t before = buffer.Size();
    inner_.Poll(buffer);
    std::vector<RecordItem> items = Arrived(buffer, before);
    if (items.empty()) {
      writer_.EmptyPoll();
    } else {
      writer_.Add(Brought(RecordEntry::Kind::kPoll, 0, std::move(items)));
    }
  }
  void Wait(KeyBuffer& buffer) override {
    const std::size_t before = buffer.Size();
    // The two readings enclose the inner call alone, so the recorded time is that of the wait
    // without the bookkeeping after it.
    const std::uint64_t start = elapsedMs_();
    inner_.Wait(buffer);
    const std::uint64_t ms = elapsedMs_() - start;
    writer_.Add(Brought(RecordEntry::Kind::kWait, ms, Arrived(buffer, before)));
  }
  void WaitForInput(KeyBuffer& buffer, PointerQueue& pointer) override {
    // Set before the inner call: from here on the inner source knows staged_, may put events there
    // in later polls and waits too, and Arrived needs program_ to pass them on.
    program_ = &pointer;
    const std::size_t before = buffer.Size();
    const std::uint64_t start = elapsedMs_();
    inner_.WaitForInput(buffer, staged_);
    const std::uint64_t ms = elapsedMs_() - start;
    writer_.Add(Brought(RecordEntry::Kind::kInput, ms, Arrived(buffer, before)));
  }
  void TextWanted(bool wanted) override { inner_.TextWanted(wanted); }

 private:
  // Keys are listed before pointer events, so an entry keeps the order within each kind but not
  // between the two. program_ is set whenever staged_ holds something, since WaitForInput is the
  // one place that hands staged_ out.
  std::vector<RecordItem> Arrived(const KeyBuffer& buffer, std::size_t before) {
    std::vector<RecordItem> items = KeysAfter(buffer, before);
    while (!staged_.Empty()) {
      RecordItem item;
      item.isPointer = true;
      item.pointer = staged_.Pop();
      program_->Push(item.pointer);
      items.push_back(item);
    }
    return items;
  }

  KeySource& inner_;
  RecordWriter& writer_;
  std::function<std::uint64_t()> elapsedMs_;
  PointerQueue staged_;
  PointerQueue* program_ = nullptr;
};

class RecordingBackend::Files : public FileService {
 public:
  Files(FileService& inner, RecordWriter& writer) : inner_(inner), writer_(writer) {}
  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>& file) override {
    RecordEntry entry;
    entry.kind = RecordEntry::Kind::kFile;
    entry.name = name;
    entry.mode = mode;
    entry.error = inner_.Open(name, mode, file);
    // A failed open is recorded as well, by its error alone. The content is read through an open
    // of its own, not through the `file` the program gets.
    if (entry.error == 0 && RecordsContent(mode)) {
      FileContent(inner_, name, entry.length, entry.checksum);
    }
    writer_.Add(entry);
    return entry.error;
  }

 private:
  FileService& inner_;
  RecordWriter& writer_;
};

// backend_ is declared last and so built last: it is put together from the three wrappers, which
// must exist by then.
RecordingBackend::RecordingBackend(const Backend& inner, RecordWriter& writer,
                                   std::function<std::uint64_t()> elapsedMs)
    : clock_(std::make_unique<Clock>(inner.clock, writer)),
      keys_(std::make_unique<Keys>(inner.keys, writer, std::move(elapsedMs))),
      files_(std::make_unique<Files>(inner.files, writer)),
      backend_{inner.display, *keys_, inner.speaker, *clock_, *files_, inner.text, inner.title} {}

// Defined here, where Clock, Keys and Files are complete types; the unique_ptr members could not
// destroy them from the header.
RecordingBackend::~RecordingBackend() = default;

// ---- Replaying

// Walks the record: hands out the entries in order and says where a request does not fit.
class ReplayBackend::Player {
 public:
  Player(const Record& record, ReplayPace& pace, std::ostream& err, std::string prefix,
         std::string program)
      : record_(record),
        pace_(pace),
        err_(err),
        prefix_(std::move(prefix)),
        program_(std::move(program)) {}

  ReplayPace& pace() { return pace_; }
  bool stopped() const { return stopped_; }

  // Answers from the clock entry at hand. The entry `clock 12:00:00.00 2 1 3` stands for three
  // stretches, at .00, .01 and .02, each with two readings and one empty poll. After two readings
  // and a poll at .00, the next reading steps to the second stretch and gets .01; a third reading
  // without that poll is a mismatch.
  TimeOfDay TakeReading() {
    const std::optional<std::uint64_t> moved = pace_.ClockRead();
    const std::string request = program_ + " reads the clock";
    for (;;) {
      const RecordEntry& e = Current(request);
      if (e.kind == RecordEntry::Kind::kClock) {
        if (readings_ < e.readings) {
          ++readings_;
          const TimeOfDay t = AddHundredths(e.time, static_cast<std::uint32_t>(stretch_));
          CheckPace(t, moved);
          pace_.Reading(t);
          return t;
        }
        if (polls_ == e.polls && stretch_ + 1 < e.stretches) {
          NextStretch();
          continue;
        }
      }
      Mismatch(request, e);
    }
  }

  // nullptr for a poll that brought nothing.
  const RecordEntry* TakePoll() {
    const std::string request = program_ + " looks for a key";
    for (;;) {
      const RecordEntry& e = Current(request);
      if (e.kind == RecordEntry::Kind::kIdle && polls_ < e.polls) {
        ++polls_;
        return nullptr;
      }
      // Within a stretch, readings and empty polls are counted apart, so they may alternate in
      // another order than in the recorded run. Both counts must be used up before the next
      // stretch begins.
      if (e.kind == RecordEntry::Kind::kClock) {
        if (polls_ < e.polls) {
          ++polls_;
          return nullptr;
        }
        if (readings_ == e.readings && stretch_ + 1 < e.stretches) {
          NextStretch();
          continue;
        }
      }
      if (e.kind == RecordEntry::Kind::kPoll) {
        // Moves on before the keys are delivered, which Refuse counts on when it steps back. `e`
        // stays valid, since the record is not changed during the replay.
        Next();
        return &e;
      }
      Mismatch(request, e);
    }
  }

  const RecordEntry& Take(RecordEntry::Kind kind, const std::string& request) {
    const RecordEntry& e = Current(request);
    if (e.kind != kind) {
      Mismatch(request, e);
    }
    Next();
    return e;
  }

  // The entry just taken did not do what the program asked.
  [[noreturn]] void Refuse(const std::string& what) {
    // Take or TakePoll has already moved past the entry, so this steps back to let Report name it.
    // Called without such a take just before, it would name the wrong one.
    --next_;
    Report(what);
    Halt(kReplayMismatch);
  }

  bool Finish(int status) {
    if (stopped_) {
      return false;
    }
    // Entries whose counts are used up are passed over, so that the end entry comes next. One with
    // counts left, such as 2 readings of which 1 was taken, stays in place and fails the test
    // below.
    SkipUsed();
    const std::string ended = program_ + " ended with status " + std::to_string(status);
    if (next_ >= record_.entries.size()) {
      Report(ended + ", but the record ends before" + Fault());
      return false;
    }
    const RecordEntry& e = record_.entries[next_];
    if (e.kind != RecordEntry::Kind::kEnd || e.status != status) {
      Report(ended + " where the record holds " + Quoted(FormatEntry(e)));
      return false;
    }
    // Nothing comes after the end.
    if (++next_ < record_.entries.size()) {
      Report(ended + ", but the record goes on after its end with " +
             Quoted(FormatEntry(record_.entries[next_])));
      return false;
    }
    // Loading stopped at this line, so it lies right after the last entry. next_ already points
    // there, and Report gives the line's own place.
    if (!record_.fault.empty()) {
      Report(ended + ", but the record goes on after its end with a line that is not an entry: " +
             record_.fault);
      return false;
    }
    return true;
  }

 private:
  // A clock entry is used up when its last stretch has given all its readings and polls. A fresh
  // clock or idle entry does not pass for used, as ParseEntry asks for at least one reading or one
  // poll. The other kinds answer false, because Take and TakePoll move past them at once.
  bool Used(const RecordEntry& e) const {
    if (e.kind == RecordEntry::Kind::kRealClock) {
      return true;  // says how the readings were made; no request takes it
    }
    if (e.kind == RecordEntry::Kind::kIdle) {
      return polls_ == e.polls;
    }
    return e.kind == RecordEntry::Kind::kClock && stretch_ + 1 == e.stretches &&
           readings_ == e.readings && polls_ == e.polls;
  }
  void SkipUsed() {
    while (next_ < record_.entries.size() && Used(record_.entries[next_])) {
      Next();
    }
  }
  void Next() {
    ++next_;
    stretch_ = readings_ = polls_ = 0;
  }
  void NextStretch() {
    ++stretch_;
    readings_ = polls_ = 0;
  }

  // The entry to answer `request` from, past the used-up counts.
  const RecordEntry& Current(const std::string& request) {
    // Used-up entries are left here, at the next request, and not when their last count is taken.
    SkipUsed();
    if (next_ >= record_.entries.size()) {
      Report(request + ", but the record ends there" + Fault());
      Halt(kReplayMismatch);
    }
    return record_.entries[next_];
  }

  std::string Fault() const {
    return record_.fault.empty() ? "" : " with a line that is not an entry: " + record_.fault;
  }

  // Readings must move on as this machine's clock did since the first of them.
  void CheckPace(const TimeOfDay& t, std::optional<std::uint64_t> moved) {
    if (!moved) {
      return;
    }
    const std::uint32_t reading = HundredthsOfDay(t);
    // The first checked reading cannot be wrong: it only ties the record's time to this machine's.
    if (!anchored_) {
      anchored_ = true;
      anchorReading_ = reading;
      anchorMoved_ = *moved;
      return;
    }
    // If the first checked reading was 100 with the clock moved by 5, then at 25 the record must
    // hold 100 + (25 - 5) = 120. Only differences count, so the two runs may start at different
    // times; the modulo carries a run past midnight.
    const auto expected =
        static_cast<std::uint32_t>((anchorReading_ + (*moved - anchorMoved_)) % kHundredthsPerDay);
    if (expected != reading) {
      --readings_;
      // In the text of a clock entry the word and its space take 6 characters, and the time takes
      // the next 11.
      Report(program_ + " reads the clock at " + FormatEntry(Reading(expected)).substr(6, 11) +
             " here, but the record holds " + FormatEntry(Reading(reading)).substr(6, 11));
      Halt(kReplayMismatch);
    }
  }
  static RecordEntry Reading(std::uint32_t hundredths) {
    RecordEntry e;
    e.time = AddHundredths({}, hundredths);
    e.readings = 1;
    return e;
  }

  [[noreturn]] void Mismatch(const std::string& request, const RecordEntry& e) {
    Report(request + " where the record holds " + Quoted(FormatEntry(e)));
    Halt(kReplayMismatch);
  }
  void Report(const std::string& what) {
    // next_ counts from 0, the message from 1. It is flushed at once, as a halt may follow.
    err_ << prefix_ << "entry " << next_ + 1 << ": " << what << "\n" << std::flush;
    // Makes a later Finish answer false without a second message.
    stopped_ = true;
  }

  const Record& record_;
  ReplayPace& pace_;
  std::ostream& err_;
  std::string prefix_;
  std::string program_;
  std::size_t next_ = 0;
  // How much of the entry next_ is used: its stretch, and the readings and polls of that.
  std::uint64_t stretch_ = 0;
  std::uint64_t readings_ = 0;
  std::uint64_t polls_ = 0;
  bool anchored_ = false;
  std::uint32_t anchorReading_ = 0;
  std::uint64_t anchorMoved_ = 0;
  bool stopped_ = false;
};

class ReplayBackend::Clock : public platform::Clock {
 public:
  explicit Clock(Player& player) : player_(player) {}
  TimeOfDay GetTime() override { return player_.TakeReading(); }

 private:
  Player& player_;
};

class ReplayBackend::Keys : public KeySource {
 public:
  Keys(Player& player, std::string program) : player_(player), program_(std::move(program)) {}

  void Poll(KeyBuffer& buffer) override {
    if (const RecordEntry* e = player_.TakePoll()) {
      Deliver(*e, buffer);
    }
    // The pace hears about the whole buffer, not this poll: keys left from earlier make it
    // non-empty even when the poll brought nothing.
    player_.pace().Polled(buffer.Empty());
  }
  void Wait(KeyBuffer& buffer) override {
    const RecordEntry& e = player_.Take(RecordEntry::Kind::kWait, program_ + " waits for a key");
    player_.pace().Waited(e.ms);
    Deliver(e, buffer);
    // The buffer is tested, not the entry, so an entry without items passes when a key from before
    // is still waiting.
    if (buffer.Empty()) {
      player_.Refuse("the wait brought no key");
    }
  }
  void WaitForInput(KeyBuffer& buffer, PointerQueue& pointer) override {
    // Kept for later calls, since pointer events in a poll or wait entry go to this queue as well.
    pointer_ = &pointer;
    const RecordEntry& e =
        player_.Take(RecordEntry::Kind::kInput, program_ + " waits for a key or the mouse");
    player_.pace().Waited(e.ms);
    Deliver(e, buffer);
    if (buffer.Empty() && pointer.Empty()) {
      player_.Refuse("the wait brought neither a key nor a pointer event");
    }
  }

 private:
  void Deliver(const RecordEntry& e, KeyBuffer& buffer) {
    for (const RecordItem& item : e.items) {
      if (!item.isPointer) {
        // In a record made by RecordingBackend this key was found in the program's buffer, so no
        // room for it here means that the two runs have parted.
        if (!buffer.Push(item.key)) {
          player_.Refuse("a key came while the type-ahead buffer was full");
        }
      } else if (pointer_ == nullptr) {
        player_.Refuse("a pointer event came before " + program_ + " took the mouse");
      } else {
        pointer_->Push(item.pointer);
      }
    }
  }

  Player& player_;
  std::string program_;
  PointerQueue* pointer_ = nullptr;
};

class ReplayBackend::Files : public FileService {
 public:
  Files(FileService& inner, Player& player, std::string program)
      : inner_(inner), player_(player), program_(std::move(program)) {}

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<OpenFile>& file) override {
    RecordEntry asked;
    asked.kind = RecordEntry::Kind::kFile;
    asked.name = name;
    asked.mode = mode;
    const std::string request = program_ + " opens " + name + " " + std::string(ModeName(mode));
    // The record is asked before the real open, so a request of another kind, name or mode touches
    // no file.
    const RecordEntry& e = player_.Take(RecordEntry::Kind::kFile, request);
    if (e.name != name || e.mode != mode) {
      player_.Refuse(request + " where the record holds " + Quoted(FormatEntry(e)));
    }
    asked.error = inner_.Open(name, mode, file);
    if (asked.error == 0 && RecordsContent(mode)) {
      FileContent(inner_, name, asked.length, asked.checksum);
    }
    // Where no content is recorded, both entries keep their initial length and checksum, and the
    // error alone decides.
    if (asked.error != e.error || asked.length != e.length || asked.checksum != e.checksum) {
      // Dropped before the halt, so that the refused file is not left with the caller.
      file.reset();
      player_.Refuse(request + ": the file is not as recorded: it gives " +
                     Quoted(FormatEntry(asked)) + ", the record holds " + Quoted(FormatEntry(e)));
    }
    return asked.error;
  }

 private:
  FileService& inner_;
  Player& player_;
  std::string program_;
};

// player_ is declared first, so it is built before the wrappers that hold a reference to it and
// destroyed after them. `program` is copied here because the later initializers still need it,
// while `prefix` can be moved.
ReplayBackend::ReplayBackend(const Backend& inner, const Record& record, ReplayPace& pace,
                             std::ostream& err, std::string prefix, std::string program)
    : player_(std::make_unique<Player>(record, pace, err, std::move(prefix), program)),
      clock_(std::make_unique<Clock>(*player_)),
      keys_(std::make_unique<Keys>(*player_, program)),
      files_(std::make_unique<Files>(inner.files, *player_, program)),
      backend_{inner.display, *keys_, inner.speaker, *clock_, *files_, inner.text, inner.title} {}

ReplayBackend::~ReplayBackend() = default;

bool ReplayBackend::Finish(int status) {
  return player_->Finish(status);
}

bool ReplayBackend::Stopped() const {
  return player_->stopped();
}

}  // namespace platform
