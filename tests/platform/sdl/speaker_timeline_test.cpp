#include "platform/sdl/speaker_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/sdl/speaker_queue.h"
#include "platform/sdl/speaker_renderer.h"
#include "speaker_print.h"

namespace {

using platform::sdl::kFramesPerMs;
using platform::sdl::RealTime;
using platform::sdl::SpeakerEvent;
using platform::sdl::SpeakerQueue;
using platform::sdl::SpeakerRenderer;
using platform::sdl::TimelineSpeaker;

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
    FakeTime time;
    SpeakerQueue queue(64);
    SpeakerQueue deviceQueue(1);
    SpeakerRenderer device(deviceQueue);
    TimelineSpeaker speaker(time, &queue, &device);
    speaker.Sound(440);
    speaker.Delay(100);
    speaker.NoSound();
    std::vector<std::int16_t> frames(static_cast<std::size_t>(c.rendered));
    device.Render(frames);
    time.now += c.pause;
    const std::int64_t pausedNs = time.now;
    speaker.Sound(660);
    speaker.Delay(10);
    EXPECT_EQ(Drain(queue), (std::vector<SpeakerEvent>{
                                {kLead, DivisorOf(440)}, {end, 0}, {c.noteAt, DivisorOf(660)}}))
        << "pause " << c.pause / kMs << " ms";
    // Re-anchored, the note's delay runs from when it started; otherwise on from the tune.
    const std::int64_t fromNs = c.reanchors ? pausedNs : pausedNs - c.pause;
    EXPECT_EQ(time.waits.back(), fromNs + 10 * kMs) << "pause " << c.pause / kMs << " ms";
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

// A sound device on the fake clock: it starts at once and asks for a buffer of 512 frames
// whenever the buffer before it has been played. Waits pass a millisecond at a time.
class FakeDevice : public RealTime {
 public:
  explicit FakeDevice(SpeakerRenderer& renderer) : renderer_(renderer), startNs_(now_) { Run(); }
  std::int64_t NowNs() override { return now_; }
  void WaitUntilNs(std::int64_t when) override {
    // Wakes late, by a varying amount under a few milliseconds.
    when += (++wakes_ * 7919) % 5 * kMs / 2;
    while (now_ < when) {
      now_ = std::min(when, now_ + kMs);
      Run();
    }
  }
  void Pass(std::int64_t ns) { WaitUntilNs(now_ + ns); }
  const std::vector<std::int16_t>& Output() const { return output_; }

 private:
  void Run() {
    const std::int64_t played = (now_ - startNs_) * 48 / kMs;
    while (static_cast<std::int64_t>(output_.size()) <= played) {
      std::vector<std::int16_t> buffer(512);
      renderer_.Render(buffer);
      output_.insert(output_.end(), buffer.begin(), buffer.end());
    }
  }

  SpeakerRenderer& renderer_;
  std::int64_t now_ = 3'000 * kMs;
  std::int64_t startNs_;
  std::int64_t wakes_ = 0;
  std::vector<std::int16_t> output_;
};

TEST(TimelineSpeaker, ADeviceFedThroughTheTimelinePlaysTheTuneAsRenderedDirectly) {
  SpeakerQueue queue(4096);
  SpeakerRenderer renderer(queue);
  FakeDevice device(renderer);
  TimelineSpeaker speaker(device, &queue, &renderer);
  device.Pass(123 * kMs);
  const std::int64_t start = renderer.Position() + kLead;
  Play(speaker, kTune);
  const std::int64_t gapStart = speaker.TimelineFrame();
  device.Pass(200 * kMs);
  const std::int64_t again = renderer.Position() + kLead;
  Play(speaker, kTune);
  device.Pass(100 * kMs);

  // The same events pushed directly.
  std::vector<SpeakerEvent> events = TuneEvents(kTune, start);
  std::vector<SpeakerEvent> second = TuneEvents(kTune, again);
  events.insert(events.end(), second.begin(), second.end());
  ASSERT_GT(again, gapStart);
  SpeakerQueue direct(64);
  for (const SpeakerEvent& e : events) {
    ASSERT_TRUE(direct.Push(e));
  }
  SpeakerRenderer reference(direct);
  std::vector<std::int16_t> expected(device.Output().size());
  reference.Render(expected);
  EXPECT_EQ(device.Output(), expected);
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
