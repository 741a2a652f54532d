/*
 * Drives a run on a millisecond counter that only Advance moves. Each move of time carries out the
 * script items that have come due: keys and pointer events go into arrived_, shots are written at
 * once. The program's polls and waits then pass arrivals on to its own buffers, and a wait moves
 * time to the next item. RunDueItems leaves next_ at a sync, at an item still to come or at the
 * script's end, and WaitFor relies on that.
 */
#include "platform/headless/machine.h"

#include <utility>

#include "platform/headless/png_writer.h"
#include "platform/program_end.h"

namespace platform::headless {

Machine::Machine(Script script, Options options, std::ostream& err)
    : script_(std::move(script)), options_(std::move(options)), err_(err) {
  // Items at offset 0 are done before the program makes its first call.
  RunDueItems();
}

void Machine::Advance(std::uint64_t ms) {
  now_ += ms;
  // Reaching the limit exactly is still allowed; a step that passes it does none of its items,
  // since the halt comes before RunDueItems.
  if (now_ > options_.limitMs) {
    err_ << "headless: " << options_.program << " ran past the limit of " << options_.limitMs / 1000
         << " virtual seconds\n";
    Halt(124);
  }
  RunDueItems();
}

void Machine::RunDueItems() {
  while (next_ < script_.items.size()) {
    const ScriptItem& item = script_.items[next_];
    if (item.kind == ScriptItem::Kind::kSync || ItemTime(item) > now_) {
      return;  // a sync waits for the program to wait for a key
    }
    ++next_;
    if (item.kind == ScriptItem::Kind::kKey) {
      arrived_.Key(item.key, item.line);
    } else if (item.kind == ScriptItem::Kind::kPointer) {
      arrived_.Pointer(item.pointer);
    } else {
      WriteShot(item.shotName);
    }
  }
}

void Machine::DeliverArrived(KeyBuffer& buffer, bool forInput) {
  // Keys pressed while the buffer is full are lost, as on the PC; the script's author hears of
  // it, once for each line.
  arrived_.Deliver(buffer, pointer_, forInput, [this](int line) {
    if (line != droppedLine_) {
      err_ << "headless: line " << line << ": key dropped, the type-ahead buffer is full\n";
      droppedLine_ = line;
    }
  });
}

void Machine::PollKeys(KeyBuffer& buffer) {
  DeliverArrived(buffer, false);
  // A key that this millisecond brings due lands in arrived_ and can reach the buffer only at a
  // later call.
  if (buffer.Empty()) {
    Advance(1);
  }
}

void Machine::WaitKeys(KeyBuffer& buffer) {
  WaitFor(buffer, false);
}

void Machine::WaitInput(KeyBuffer& buffer, PointerQueue& pointer) {
  pointer_ = &pointer;
  WaitFor(buffer, true);
}

void Machine::WaitFor(KeyBuffer& buffer, bool forInput) {
  for (;;) {
    DeliverArrived(buffer, forInput);
    if (!buffer.Empty() || (forInput && !pointer_->Empty())) {
      return;
    }
    if (next_ >= script_.items.size()) {
      err_ << "headless: the key script is used up while " << options_.program
           << " waits for a key\n";
      Halt(125);
    }
    // A sync is met now if its time has come; else time moves on to it, as to a key.
    const ScriptItem& item = script_.items[next_];
    if (item.kind == ScriptItem::Kind::kSync && ItemTime(item) <= now_) {
      ++next_;
      // Later offsets count from here: a sync of offset 500 after an anchor of 2000 that is met at
      // 3100 makes a key of offset 200 come at 3300.
      anchor_ = now_;
      RunDueItems();
    } else {
      // The difference is above zero: a sync already due took the other branch, and RunDueItems
      // has done the other due items.
      Advance(ItemTime(item) - now_);
    }
  }
}

void Machine::LogSpeaker(std::uint16_t hz) {
  speakerChanges_.push_back({now_, hz});
}

std::vector<std::string> Machine::SpeakerLog() const {
  std::vector<std::string> lines;
  lines.reserve(speakerChanges_.size());
  for (const SpeakerChange& c : speakerChanges_) {
    lines.push_back(std::to_string(c.ms) + " " + std::to_string(c.hz));
  }
  return lines;
}

bool Machine::OpenScreen(const Framebuffer& frame) {
  frame_ = &frame;
  return true;
}

void Machine::CloseScreen() {
  if (frame_ != nullptr) {
    leftScreen_ = *frame_;
  }
  frame_ = nullptr;
}

Framebuffer Machine::Screen() const {
  return frame_ != nullptr ? *frame_ : Framebuffer{};
}

Framebuffer Machine::FinalScreen() const {
  return frame_ != nullptr ? *frame_ : leftScreen_;
}

void Machine::WriteShot(const std::string& name) {
  std::string error;
  const std::string path = options_.shotsDir + "/" + name + ".png";
  if (!WriteScreenPng(path, Screen(), error)) {
    err_ << "headless: cannot write " << path << ": " << error << "\n";
    shotFailed_ = true;
  }
}

TimeOfDay HeadlessClock::GetTime() {
  machine_.Advance(1);
  // With a start of 12:00:00.00, 1230 to 1239 ms all give hundredth 123 and the answer
  // 12:00:01.23.
  const std::uint64_t hundredth = machine_.Now() / 10;
  if (hundredth != lastHundredth_) {
    last_ = AddHundredths(start_, static_cast<std::uint32_t>(hundredth % kHundredthsPerDay));
    lastHundredth_ = hundredth;
  }
  return last_;
}

}  // namespace platform::headless
