#include "platform/machine/speaker_output.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::machine::RealTime;
using platform::machine::SpeakerOutput;

class FakeTime : public RealTime {
 public:
  std::int64_t NowNs() override { return now; }
  void WaitUntilNs(std::int64_t when) override { now = std::max(now, when); }
  std::int64_t now = 1'000'000'000;
};

constexpr std::int64_t kRest = 2'000'000'000;

// A device started but never sounded rests the rest's length after its start; never while a
// call of the speaker's runs.
TEST(SpeakerOutput, AStreamNoCallReachedRestsFromItsStart) {
  FakeTime time;
  SpeakerOutput output(time, 64, kRest);
  EXPECT_FALSE(output.RestDue());  // nothing plays
  output.StartStream();
  time.now += kRest - 1;
  EXPECT_FALSE(output.RestDue());
  time.now += 1;
  {
    const SpeakerOutput::Call call(output);
    EXPECT_FALSE(output.RestDue());
  }
  EXPECT_TRUE(output.RestDue());
}

// On the stream the rest counts from the end of what sounded; after it silence goes on timing
// on a timeline of its own, and a later stream gets a new timeline at the next call.
TEST(SpeakerOutput, TheRestCountsFromTheLastSoundAndANewStreamTakesTheTimeline) {
  FakeTime time;
  SpeakerOutput output(time, 64, kRest);
  output.StartStream();
  platform::machine::TimelineSpeaker* onStream = &output.Timeline();
  onStream->Sound(440);
  time.now += 3 * kRest;
  EXPECT_FALSE(output.RestDue());  // still sounding
  onStream->NoSound();
  onStream->Delay(100);
  EXPECT_FALSE(output.RestDue());
  time.now += kRest + 200'000'000;
  EXPECT_TRUE(output.RestDue());

  output.Rested();
  EXPECT_EQ(output.Renderer(), nullptr);
  EXPECT_FALSE(output.RestDue());
  platform::machine::TimelineSpeaker* silent = &output.Timeline();
  EXPECT_EQ(&output.Timeline(), silent);  // kept while no stream comes
  output.StartStream();
  EXPECT_NE(&output.Timeline(), silent);
}

}  // namespace
