#include "platform/machine/speaker_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/speaker_queue.h"
#include "platform/machine/speaker_renderer.h"
#include "speaker_print.h"

namespace {

using platform::machine::kFramesPerMs;
using platform::machine::NsForFrames;
using platform::machine::RealTime;
using platform::machine::SpeakerEvent;
using platform::machine::SpeakerQueue;
using platform::machine::SpeakerRenderer;
using platform::machine::TimelineSpeaker;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSlackMs = TimelineSpeaker::kSlackFrames / kFramesPerMs;
constexpr std::int64_t kLead = TimelineSpeaker::kLeadFrames;

// What Sound(hz) programs the PC's timer with: 1193181 / hz, truncated (440 Hz gives 2711.77,
// so 2711). The dividend is one count below the timer's 1193182 Hz, which shows only where hz
// divides the clock, as 41 Hz does.
struct Divisor {
  std::uint16_t hz;
  std::uint32_t divisor;
};
constexpr Divisor kDivisors[] = {
    {19, 62799},  // the lowest that sounds
    {41, 29101},  // 1193182 / 41 is 29102 exactly
    {100, 11931}, {200, 5965}, {300, 3977}, {400, 2982},  {440, 2711}, {500, 2386}, {523, 2281},
    {600, 1988},  {660, 1807}, {880, 1355}, {1000, 1193}, {2000, 596}, {15000, 79}, {65535, 18},
};

// The divisor of a frequency in kDivisors.
std::uint32_t DivisorOf(std::uint16_t hz) {
  for (const Divisor& d : kDivisors) {
    if (d.hz == hz) {
      return d.divisor;
    }
  }
  ADD_FAILURE() << hz << " Hz is not in kDivisors";
  return 0;
}

// Time that moves only when waited for, waking `oversleep` late from every wait that sleeps.
class FakeTime : public RealTime {
 public:
  std::int64_t NowNs() override { return now; }
  void WaitUntilNs(std::int64_t when) override {
    waits.push_back(when);
    if (when > now) {
      now = when + oversleep;
    }
    if (onWait) {
      onWait();
    }
  }

  std::int64_t now = 7'000 * kMs;
  std::int64_t oversleep = 0;
  std::vector<std::int64_t> waits;
  std::function<void()> onWait;
};

std::vector<SpeakerEvent> Drain(SpeakerQueue& queue) {
  std::vector<SpeakerEvent> events;
  SpeakerEvent e;
  while (queue.Pop(e)) {
    events.push_back(e);
  }
  return events;
}

using Notes = std::vector<std::pair<std::uint16_t, std::uint16_t>>;  // (hz, ms), hz 0 a rest

// Plays the notes and stops the speaker; `work` passes between a delay and the next note.
void Play(platform::Speaker& speaker, const Notes& notes, FakeTime* time = nullptr,
          std::int64_t work = 0) {
  for (auto [hz, ms] : notes) {
    if (hz == 0) {
      speaker.NoSound();
    } else {
      speaker.Sound(hz);
    }
    speaker.Delay(ms);
    if (time != nullptr) {
      time->now += work;
    }
  }
  speaker.NoSound();
}

const Notes kTune = {{440, 100}, {660, 37}, {0, 20}, {880, 1}, {523, 250}, {0, 5}, {1000, 3}};

// Events at the tune's cumulative frames from `start`, and real-time waits at its cumulative
// milliseconds from `startNs`.
std::vector<SpeakerEvent> TuneEvents(const Notes& notes, std::int64_t start) {
  std::vector<SpeakerEvent> events;
  std::int64_t frame = start;
  for (auto [hz, ms] : notes) {
    events.push_back({frame, hz == 0 ? 0 : DivisorOf(hz)});
    frame += ms * kFramesPerMs;
  }
  events.push_back({frame, 0});
  return events;
}

std::vector<std::int64_t> TuneWaits(const Notes& notes, std::int64_t startNs) {
  std::vector<std::int64_t> waits;
  std::int64_t ms = 0;
  for (auto note : notes) {
    ms += note.second;
    waits.push_back(startNs + ms * kMs);
  }
  return waits;
}

TEST(TimelineSpeaker, SoundQueuesTheTimerDivisorOfItsFrequency) {
  for (const Divisor& d : kDivisors) {
    FakeTime time;
    SpeakerQueue queue(4);
    TimelineSpeaker speaker(time, &queue, nullptr);
    speaker.Sound(d.hz);
    EXPECT_EQ(Drain(queue), (std::vector<SpeakerEvent>{{kLead, d.divisor}})) << d.hz << " Hz";
  }
}

TEST(TimelineSpeaker, NotesFallOnCumulativeFramesHoweverLateTheThreadWakes) {
  // Waking late, or working between the notes, shifts nothing while the program keeps within
  // the slack of the tune (the 1 ms note cannot absorb what came before it).
  struct Case {
    std::int64_t oversleep;
    std::int64_t work;
  };
  for (Case c : {Case{0, 0}, Case{3 * kMs, 0}, Case{(kSlackMs - 1) * kMs, 0},
                 Case{2 * kMs, 3 * kMs}, Case{0, 4 * kMs}}) {
    FakeTime time;
    time.oversleep = c.oversleep;
    const std::int64_t startNs = time.now;
    SpeakerQueue queue(64);
    TimelineSpeaker speaker(time, &queue, nullptr);
    Play(speaker, kTune, &time, c.work);
    EXPECT_EQ(Drain(queue), TuneEvents(kTune, kLead)) << c.oversleep << " " << c.work;
    EXPECT_EQ(time.waits, TuneWaits(kTune, startNs)) << c.oversleep << " " << c.work;
  }
}

TEST(TimelineSpeaker, ManyShortDelaysDoNotDrift) {
  FakeTime time;
  time.oversleep = kMs / 2;
  const std::int64_t startNs = time.now;
  TimelineSpeaker speaker(time, nullptr, nullptr);
  speaker.Sound(440);
  for (int i = 0; i < 3000; ++i) {
    speaker.Delay(1);
  }
  EXPECT_EQ(speaker.TimelineFrame(), kLead + 3000 * kFramesPerMs);
  EXPECT_EQ(time.waits.back(), startNs + 3000 * kMs);
}

TEST(TimelineSpeaker, WithoutADeviceWaitsTheSameRealTime) {
  FakeTime time;
  const std::int64_t startNs = time.now;
  TimelineSpeaker speaker(time, nullptr, nullptr);
  Play(speaker, kTune);
  EXPECT_EQ(time.waits, TuneWaits(kTune, startNs));
}

// A timeline with a device that has not called back yet, after one 100 ms note from frame
// kLead.
struct TuneBeforeACallback {
  TuneBeforeACallback() {
    speaker.Sound(440);
    speaker.Delay(100);
    speaker.NoSound();
  }
  // A 660 Hz note of 10 ms next: what reached the queue in all.
  std::vector<SpeakerEvent> NextNote() {
    speaker.Sound(660);
    speaker.Delay(10);
    return Drain(queue);
  }
  // What the queue should have had, the next note at `noteAt`.
  static std::vector<SpeakerEvent> WithNoteAt(std::int64_t noteAt) {
    return {{kLead, DivisorOf(440)}, {kLead + 100 * kFramesPerMs, 0}, {noteAt, DivisorOf(660)}};
  }
  FakeTime time;
  const std::int64_t startNs = time.now;  // the tune's, and its schedule's frame kLead
  SpeakerQueue queue{64};
  SpeakerQueue deviceQueue{1};
  SpeakerRenderer device{deviceQueue};
  TimelineSpeaker speaker{time, &queue, &device};
};

TEST(TimelineSpeaker, AfterAPauseMovesToThePresentPlusTheLeadButNeverBack) {
  // The tune ends at frame kLead + 4800. Then the program pauses, the device meanwhile having
  // rendered `rendered` frames, and plays a note.
  const std::int64_t end = kLead + 100 * kFramesPerMs;
  struct Case {
    std::int64_t pause;
    std::int64_t rendered;
    std::int64_t noteAt;
    bool reanchors;
  };
  const Case cases[] = {
      {5 * kMs, end - 400, end, false},  // within the slack: the tune goes on
      {kSlackMs * kMs, end + 480, end, false},
      {(kSlackMs + 1) * kMs, end + 528, end + 528 + kLead, true},
      {900 * kMs, 48000, 48000 + kLead, true},
      {900 * kMs, 0, end, true},  // the device stalled: not before what was played
  };
  for (const Case& c : cases) {
    TuneBeforeACallback played;
    std::vector<std::int16_t> frames(static_cast<std::size_t>(c.rendered));
    played.device.Render(frames);
    played.time.now += c.pause;
    const std::int64_t pausedNs = played.time.now;
    EXPECT_EQ(played.NextNote(), TuneBeforeACallback::WithNoteAt(c.noteAt))
        << "pause " << c.pause / kMs << " ms";
    // Re-anchored, the note's delay runs from when it started; otherwise on from the tune.
    const std::int64_t fromNs = c.reanchors ? pausedNs : pausedNs - c.pause;
    EXPECT_EQ(played.time.waits.back(), fromNs + 10 * kMs) << "pause " << c.pause / kMs << " ms";
  }
}

TEST(TimelineSpeaker, ASoundAt18HzOrBelowContinuesThePreviousTone) {
  for (std::uint16_t low : {18, 1}) {
    FakeTime time;
    SpeakerQueue queue(64);
    TimelineSpeaker speaker(time, &queue, nullptr);
    speaker.Sound(440);
    speaker.Delay(10);
    speaker.Sound(low);
    speaker.Delay(10);
    speaker.NoSound();
    EXPECT_EQ(Drain(queue),
              (std::vector<SpeakerEvent>{{kLead, DivisorOf(440)}, {kLead + 20 * kFramesPerMs, 0}}))
        << low << " Hz";
  }
}

TEST(TimelineSpeaker, AFullQueueIsTriedAgainAfterAMillisecond) {
  FakeTime time;
  SpeakerQueue queue(2);
  std::vector<SpeakerEvent> consumed;
  // The consumer takes one event whenever the program waits.
  time.onWait = [&] {
    SpeakerEvent e;
    if (queue.Pop(e)) {
      consumed.push_back(e);
    }
  };
  TimelineSpeaker speaker(time, &queue, nullptr);
  const std::int64_t startNs = time.now;
  for (std::uint16_t hz : {100, 200, 300, 400, 500, 600}) {
    speaker.Sound(hz);
  }
  std::vector<SpeakerEvent> expected;
  for (std::uint16_t hz : {100, 200, 300, 400, 500, 600}) {
    expected.push_back({kLead, DivisorOf(hz)});
  }
  std::vector<SpeakerEvent> rest = Drain(queue);
  consumed.insert(consumed.end(), rest.begin(), rest.end());
  EXPECT_EQ(consumed, expected);
  EXPECT_EQ(time.waits, (std::vector<std::int64_t>{startNs + kMs, startNs + 2 * kMs,
                                                   startNs + 3 * kMs, startNs + 4 * kMs}));
}

// A sound device on the fake clock, as the program's thread sees it. From its start (or
// `startAfterNs` later, the first call perhaps late by `firstCallLateNs`) it asks for a buffer
// of 512 frames whenever it has played the one before at `pace` times the nominal rate, stamped
// with the time it asks; it may stall for a while, or for good, and then go on at its pace.
// Unless `steadyWakes`, the program wakes from every wait late by a varying amount under a few
// milliseconds, and once, if asked, by more.
class FakeDevice : public RealTime {
 public:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max() / 4;
  struct Options {
    double pace = 1;
    std::int64_t stallAfterNs = kNever;  // from its start
    std::int64_t stallNs = kNever;       // kNever: for good
    std::int64_t lateWakeAfterNs = kNever;
    std::int64_t lateWakeNs = 0;
    std::int64_t startAfterNs = 0;
    std::int64_t firstCallLateNs = 0;
    bool steadyWakes = false;
  };

  FakeDevice(SpeakerRenderer& renderer, Options options)
      : renderer_(renderer), options_(options), startNs_(now_) {
    Advance(now_);
  }
  std::int64_t NowNs() override { return now_; }
  void WaitUntilNs(std::int64_t when) override {
    if (when > now_) {
      if (!options_.steadyWakes) {
        when += (++wakes_ * 7919) % 5 * kMs / 2;
      }
      if (now_ - startNs_ >= options_.lateWakeAfterNs) {
        when += std::exchange(options_.lateWakeNs, 0);
      }
    }
    // A program waiting on a device that has stopped would wait for ever.
    if (when - startNs_ > 600'000 * kMs) {
      throw std::runtime_error("the program waits without end");
    }
    Advance(when);
  }
  void Pass(std::int64_t ns) { Advance(now_ + ns); }
  const std::vector<std::int16_t>& Output() const { return output_; }

 private:
  std::int64_t CallbackNs(std::int64_t n) const {
    auto ns = static_cast<std::int64_t>(static_cast<double>(NsForFrames(512 * n)) / options_.pace);
    if (ns >= options_.stallAfterNs) {
      ns = options_.stallNs == kNever ? kNever : ns + options_.stallNs;
    }
    return startNs_ + options_.startAfterNs + ns + (n == 0 ? options_.firstCallLateNs : 0);
  }
  void Advance(std::int64_t until) {
    while (CallbackNs(callbacks_) <= until) {
      now_ = std::max(now_, CallbackNs(callbacks_));
      std::vector<std::int16_t> buffer(512);
      renderer_.Render(buffer, now_);
      output_.insert(output_.end(), buffer.begin(), buffer.end());
      ++callbacks_;
    }
    now_ = std::max(now_, until);
  }

  SpeakerRenderer& renderer_;
  Options options_;
  std::int64_t now_ = 3'000 * kMs;
  std::int64_t startNs_;
  std::int64_t callbacks_ = 0;
  std::int64_t wakes_ = 0;
  std::vector<std::int16_t> output_;
};

// Two and a half seconds, long enough for a device 5% off to drift by more than the lead.
const Notes kLongTune = {{440, 100}, {660, 37}, {0, 20},    {880, 1}, {523, 250},
                         {0, 5},     {1000, 3}, {300, 400}, {600, 2}, {0, 1},
                         {400, 150}, {2000, 1}, {200, 300}, {0, 40},  {500, 3},
                         {440, 500}, {660, 1},  {880, 2},   {0, 3},   {523, 600}};

std::int64_t Length(const Notes& notes) {
  std::int64_t ms = 0;
  for (auto note : notes) {
    ms += note.second;
  }
  return ms * kMs;
}

// Compares what the device played with the renderer fed the exact frames of `events`, and
// names the first note that is off.
void ExpectEveryNoteOnItsFrame(const std::vector<std::int16_t>& played,
                               const std::vector<SpeakerEvent>& events) {
  SpeakerQueue exact(256);
  for (const SpeakerEvent& e : events) {
    ASSERT_TRUE(exact.Push(e));
  }
  SpeakerRenderer reference(exact);
  std::vector<std::int16_t> expected(played.size());
  reference.Render(expected);
  const auto off = std::mismatch(played.begin(), played.end(), expected.begin()).first;
  if (off == played.end()) {
    return;
  }
  const auto frame = static_cast<std::int64_t>(off - played.begin());
  std::size_t note = 0;
  while (note + 1 < events.size() && events[note + 1].frame <= frame) {
    ++note;
  }
  ADD_FAILURE() << "the output departs at frame " << frame << ", " << frame - events[note].frame
                << " frames into the change at frame " << events[note].frame << " (event " << note
                << " of " << events.size() << ")";
}

// The timeline frame of the first note, once the notes are played; with `ends`, also when each
// delay was over.
std::int64_t PlayFrom(TimelineSpeaker& speaker, const Notes& notes,
                      std::vector<std::int64_t>* ends = nullptr, RealTime* time = nullptr) {
  std::int64_t first = -1;
  for (auto [hz, ms] : notes) {
    if (hz == 0) {
      speaker.NoSound();
    } else {
      speaker.Sound(hz);
    }
    if (first < 0) {
      first = speaker.TimelineFrame();
    }
    speaker.Delay(ms);
    if (ends != nullptr) {
      ends->push_back(time->NowNs());
    }
  }
  speaker.NoSound();
  return first;
}

TEST(TimelineSpeaker, EveryNoteFallsOnItsFrameWhateverTheDevicesPace) {
  // The tune, a pause and the tune again. SDL's disk driver runs 5% fast; 18 ms late is how
  // late a busy machine woke the program.
  struct Case {
    const char* device;
    FakeDevice::Options options;
  };
  const Case cases[] = {
      {"on time", {}},
      {"5% fast", {.pace = 1.05}},
      {"5% slow", {.pace = 0.95}},
      {"on time, waking 18 ms late once", {.lateWakeAfterNs = 700 * kMs, .lateWakeNs = 18 * kMs}},
      {"5% fast, waking 18 ms late once",
       {.pace = 1.05, .lateWakeAfterNs = 1500 * kMs, .lateWakeNs = 18 * kMs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    SpeakerQueue queue(4096);
    SpeakerRenderer renderer(queue);
    FakeDevice device(renderer, c.options);
    TimelineSpeaker speaker(device, &queue, &renderer);
    device.Pass(123 * kMs);
    const std::int64_t first = PlayFrom(speaker, kLongTune);
    // In step with what is heard: the device has got to the end less the lead.
    EXPECT_NEAR(renderer.Position(), speaker.TimelineFrame() - kLead, 1024);
    device.Pass(200 * kMs);
    const std::int64_t again = PlayFrom(speaker, kTune);
    device.Pass(300 * kMs);

    std::vector<SpeakerEvent> events = TuneEvents(kLongTune, first);
    std::vector<SpeakerEvent> second = TuneEvents(kTune, again);
    ASSERT_GT(second.front().frame, events.back().frame);
    events.insert(events.end(), second.begin(), second.end());
    ExpectEveryNoteOnItsFrame(device.Output(), events);
  }
}

TEST(TimelineSpeaker, ADeviceThatStartsLateLengthensNoDelay) {
  // A device just opened (the first tone of a run, or the first after it was let go) may take
  // a while to call back first. Its lateness is not the program's: on a device at the nominal
  // rate every delay ends at the tune's cumulative length from its first note, and every note
  // is on its frame. The second tune comes after a pause.
  struct Case {
    const char* device;
    FakeDevice::Options options;
  };
  const Case cases[] = {
      {"calling back at once", {}},
      {"first calling back 5 ms later", {.startAfterNs = 5 * kMs}},
      {"first calling back 120 ms later, in the second note", {.startAfterNs = 120 * kMs}},
      {"first calling back 400 ms later, beyond the hold", {.startAfterNs = 400 * kMs}},
      // The least lag its first calls show counts, not the first call's.
      {"first calling back 105 ms later, that call 3 ms late",
       {.startAfterNs = 105 * kMs, .firstCallLateNs = 3 * kMs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    FakeDevice::Options options = c.options;
    options.steadyWakes = true;
    SpeakerQueue queue(4096);
    SpeakerRenderer renderer(queue);
    FakeDevice device(renderer, options);
    TimelineSpeaker speaker(device, &queue, &renderer);
    std::vector<std::int64_t> ends;
    const std::int64_t startNs = device.NowNs();
    const std::int64_t first = PlayFrom(speaker, kLongTune, &ends, &device);
    EXPECT_EQ(ends, TuneWaits(kLongTune, startNs));
    device.Pass(200 * kMs);
    ends.clear();
    const std::int64_t againNs = device.NowNs();
    const std::int64_t again = PlayFrom(speaker, kTune, &ends, &device);
    EXPECT_EQ(ends, TuneWaits(kTune, againNs));
    device.Pass(800 * kMs);

    std::vector<SpeakerEvent> events = TuneEvents(kLongTune, first);
    std::vector<SpeakerEvent> second = TuneEvents(kTune, again);
    // The pause is heard as long as it was.
    ASSERT_EQ(second.front().frame - events.back().frame, 200 * kFramesPerMs);
    events.insert(events.end(), second.begin(), second.end());
    ExpectEveryNoteOnItsFrame(device.Output(), events);
  }
}

TEST(TimelineSpeaker, ADeviceThatStartedLateStillSetsThePace) {
  // Only the lag a device starts with is let off: after that one faster or slower than real
  // time leads the program as any device does, in step with what is heard less the lag.
  for (double pace : {0.95, 1.05}) {
    SCOPED_TRACE(pace);
    constexpr std::int64_t kStartNs = 60 * kMs;
    SpeakerQueue queue(4096);
    SpeakerRenderer renderer(queue);
    FakeDevice device(renderer, {.pace = pace, .startAfterNs = kStartNs});
    TimelineSpeaker speaker(device, &queue, &renderer);
    const std::int64_t first = PlayFrom(speaker, kLongTune);
    EXPECT_NEAR(renderer.Position(),
                speaker.TimelineFrame() - kLead - kStartNs * kFramesPerMs / kMs, 1024);
    device.Pass(300 * kMs);
    ExpectEveryNoteOnItsFrame(device.Output(), TuneEvents(kLongTune, first));
  }
}

TEST(TimelineSpeaker, ADeviceThatStartedLateIsQuietOnlyOnceItHasPlayedTheEnd) {
  // It plays the tune 400 ms after the program's delays.
  SpeakerQueue queue(4096);
  SpeakerRenderer renderer(queue);
  FakeDevice device(renderer, {.startAfterNs = 400 * kMs, .steadyWakes = true});
  TimelineSpeaker speaker(device, &queue, &renderer);
  const std::int64_t endNs = device.NowNs() + Length(kTune);
  PlayFrom(speaker, kTune);
  ASSERT_EQ(device.NowNs(), endNs);
  device.Pass(500 * kMs);
  EXPECT_FALSE(speaker.QuietFor(100 * kMs));
  device.Pass(1 * kMs);
  EXPECT_TRUE(speaker.QuietFor(100 * kMs));
}

TEST(TimelineSpeaker, AStalledDeviceDoesNotStallTheProgram) {
  // A second into the tune the device stops asking for buffers. The program goes on in real
  // time, and is held back by a device that goes on later for at most kHoldNs.
  constexpr std::int64_t kBoundNs = TimelineSpeaker::kHoldNs + 20 * kMs;
  for (std::int64_t stall : {FakeDevice::kNever, 400 * kMs, 3000 * kMs}) {
    SCOPED_TRACE(stall == FakeDevice::kNever ? "for good" : std::to_string(stall / kMs) + " ms");
    SpeakerQueue queue(4096);
    SpeakerRenderer renderer(queue);
    FakeDevice device(renderer, {.stallAfterNs = 1123 * kMs, .stallNs = stall});
    TimelineSpeaker speaker(device, &queue, &renderer);
    device.Pass(123 * kMs);
    const std::int64_t startNs = device.NowNs();
    const std::int64_t first = PlayFrom(speaker, kLongTune);
    EXPECT_LE(device.NowNs() - startNs, Length(kLongTune) + kBoundNs);
    // Another tune later plays at its pace.
    device.Pass(300 * kMs);
    const std::int64_t laterNs = device.NowNs();
    const std::int64_t again = PlayFrom(speaker, kTune);
    EXPECT_LE(device.NowNs() - laterNs, Length(kTune) + kBoundNs);
    // What the device played, up to its stall or all of it, has every note on its frame.
    device.Pass(stall == FakeDevice::kNever ? 0 : stall + 500 * kMs);
    if (stall != FakeDevice::kNever) {
      EXPECT_GT(static_cast<std::int64_t>(device.Output().size()), speaker.TimelineFrame() + kLead);
    }
    std::vector<SpeakerEvent> events = TuneEvents(kLongTune, first);
    std::vector<SpeakerEvent> second = TuneEvents(kTune, again);
    events.insert(events.end(), second.begin(), second.end());
    ExpectEveryNoteOnItsFrame(device.Output(), events);
  }
}

TEST(TimelineSpeaker, WithADeviceGoesOnWhileItsChangesStillReachTheCallback) {
  // The tune ends at frame kLead + 4800; the next note comes when the device's clock says it
  // has got `lag` frames past the end less the lead. Up to kDeviceSlackFrames (20 ms: a
  // program that woke late) the changes are still ahead of the buffer the callback may have
  // rendered, and the tune goes on; beyond, the timeline moves to the device plus the lead.
  const std::int64_t end = kLead + 100 * kFramesPerMs;
  struct Case {
    std::int64_t lag;
    std::int64_t noteAt;
  };
  const std::int64_t slack = TimelineSpeaker::kDeviceSlackFrames;
  const Case cases[] = {
      {slack, end},
      {slack + 1, end + slack + 1},
      {40000, end + 40000},
      {-2000, end},  // the device behind: not before what was played, and it started late
  };
  for (const Case& c : cases) {
    TuneBeforeACallback played;
    // The program comes late by the lag, or the device is behind; the device's only callback,
    // from its frame 0, puts its clock there.
    played.time.now += NsForFrames(std::max<std::int64_t>(c.lag, 0));
    const std::int64_t originNs = played.time.now - NsForFrames(end - kLead + c.lag);
    std::vector<std::int16_t> frames(512);
    played.device.Render(frames, originNs);
    EXPECT_EQ(played.NextNote(), TuneBeforeACallback::WithNoteAt(c.noteAt)) << "lag " << c.lag;
    // The note's delay ends when the device's clock reaches its end less the lead. A device
    // whose first callback shows it behind the schedule started late: that lag is let off.
    EXPECT_EQ(played.time.waits.back(), std::min(originNs, played.startNs) +
                                            NsForFrames(c.noteAt + 10 * kFramesPerMs - kLead))
        << "lag " << c.lag;
  }
}

TEST(TimelineSpeaker, CountsTheCallsThatCameTooLateAfterADelayForTheTuneToGoOn) {
  // Without a device: `work` passes after every delay of the tune, then a pause after its
  // last NoSound, and the tune again.
  struct Case {
    std::int64_t work;
    std::int64_t late;
  };
  // Within the slack a late call after a short note leaves the next later still (see
  // NotesFallOnCumulativeFramesHoweverLateTheThreadWakes).
  for (Case c : {Case{0, 0}, Case{4 * kMs, 0}, Case{(kSlackMs + 1) * kMs, 14}}) {
    FakeTime time;
    TimelineSpeaker speaker(time, nullptr, nullptr);
    Play(speaker, kTune, &time, c.work);
    time.now += 1000 * kMs;
    Play(speaker, kTune, &time, c.work);
    // Every call after each of the tunes' 7 delays.
    EXPECT_EQ(speaker.LateCalls(), c.late) << "work " << c.work / kMs << " ms";
  }
  // With a device: the program wakes late once, from the delay of the 1 ms note, and is still
  // within the device's slack or not.
  struct DeviceCase {
    std::int64_t lateWake;
    std::int64_t late;
  };
  for (DeviceCase c : {DeviceCase{18 * kMs, 0}, DeviceCase{40 * kMs, 1}}) {
    SpeakerQueue queue(4096);
    SpeakerRenderer renderer(queue);
    // The 1 ms note's delay begins 157 ms into the tune.
    FakeDevice device(
        renderer,
        {.lateWakeAfterNs = (123 + 157) * kMs, .lateWakeNs = c.lateWake, .steadyWakes = true});
    TimelineSpeaker speaker(device, &queue, &renderer);
    device.Pass(123 * kMs);
    PlayFrom(speaker, kLongTune);
    EXPECT_EQ(speaker.LateCalls(), c.late) << "woke " << c.lateWake / kMs << " ms late";
  }
  // A change held up on its way to the device, here by a full queue that frees a place only
  // after `waits` milliseconds, within the device's slack (20 ms) or not.
  struct QueueCase {
    int waits;
    std::int64_t late;
  };
  for (QueueCase c : {QueueCase{0, 0}, QueueCase{20, 0}, QueueCase{21, 1}}) {
    FakeTime time;
    SpeakerQueue queue(2);
    SpeakerQueue deviceQueue(1);
    SpeakerRenderer device(deviceQueue);
    std::vector<std::int16_t> frames(512);
    device.Render(frames, time.now);
    TimelineSpeaker speaker(time, &queue, &device);
    int waited = 0;
    SpeakerEvent e;
    time.onWait = [&] {
      if (++waited == c.waits) {
        queue.Pop(e);
      }
    };
    for (std::uint16_t hz : {100, 200}) {
      speaker.Sound(hz);
    }
    if (c.waits == 0) {
      queue.Pop(e);
    }
    speaker.Sound(300);
    EXPECT_EQ(speaker.LateCalls(), c.late) << "queued after " << c.waits << " ms";
  }
}

TEST(TimelineSpeaker, IsQuietOnlyOnceOffAndPastItsLastDelay) {
  FakeTime time;
  TimelineSpeaker speaker(time, nullptr, nullptr);
  EXPECT_TRUE(speaker.QuietFor(0));  // never sounded
  speaker.Sound(440);
  speaker.Delay(100);
  time.now += 500 * kMs;
  EXPECT_FALSE(speaker.QuietFor(100 * kMs));  // still sounding, however long ago
  speaker.NoSound();
  EXPECT_FALSE(speaker.QuietFor(0));
  time.now += 100 * kMs;
  EXPECT_TRUE(speaker.QuietFor(100 * kMs - 1));
  EXPECT_FALSE(speaker.QuietFor(100 * kMs));
  speaker.Delay(1000);  // a rest counts until it is over
  EXPECT_FALSE(speaker.QuietFor(0));
  time.now += 200 * kMs;
  EXPECT_TRUE(speaker.QuietFor(100 * kMs));
  EXPECT_FALSE(speaker.QuietFor(300 * kMs));
}

}  // namespace
