#include "platform/machine/speaker_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::machine {

namespace {

// The band-limited step: the integral of a Kaiser-windowed sinc cut off at 20 kHz, spanning
// kTaps frames, tabulated at kPhases points a frame and interpolated between them.
constexpr double kCutoffHz = 20000;
constexpr double kKaiserBeta = 8.5;
constexpr int kPhases = 256;

// Speaker filter corners.
constexpr double kDcBlockerHz = 20;
constexpr double kSpeakerHighPassHz = 120;
constexpr double kSpeakerLowPassHz = 4500;

// Filter state this small is set to zero: no denormals, and silence becomes exact zeros.
constexpr double kTiny = 1e-9;

double Flush(double v) {
  return std::abs(v) < kTiny ? 0.0 : v;
}

double BesselI0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 64; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) {
      break;
    }
  }
  return sum;
}

}  // namespace

struct SpeakerRenderer::StepTable {
  // rows[p][k]: the step's value minus the ideal step, at k - kLatencyFrames + p / kPhases
  // frames after the edge. Row kPhases reaches a whole frame on, so every phase interpolates
  // between two rows that share their ideal step.
  std::array<std::array<double, kTaps>, kPhases + 1> rows{};

  StepTable() {
    const double half = kLatencyFrames;
    const double band = 2 * kCutoffHz / kSampleRate;
    const double i0Beta = BesselI0(kKaiserBeta);
    auto kernel = [&](double x) {
      const double r = x / half;
      const double window = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - r * r))) / i0Beta;
      const double arg = std::numbers::pi * band * x;
      return band * (x == 0 ? 1.0 : std::sin(arg) / arg) * window;
    };
    // The running integral over [-half, half] by Simpson's rule on each table step.
    constexpr int kPoints = kTaps * kPhases;
    std::array<double, kPoints + 1> integral{};
    const double dx = 1.0 / kPhases;
    for (int i = 0; i < kPoints; ++i) {
      const double a = -half + i * dx;
      integral[i + 1] =
          integral[i] + dx / 6 * (kernel(a) + 4 * kernel(a + dx / 2) + kernel(a + dx));
    }
    const double total = integral[kPoints];
    for (int p = 0; p <= kPhases; ++p) {
      for (int k = 0; k < kTaps; ++k) {
        const int i = std::min(k * kPhases + p, kPoints);
        rows[p][k] = integral[i] / total - (k >= kLatencyFrames ? 1.0 : 0.0);
      }
    }
  }
};

const SpeakerRenderer::StepTable& SpeakerRenderer::SharedTable() {
  static const StepTable table;
  return table;
}

double SpeakerRenderer::OnePoleHighPass::Step(double x) {
  const double y = b0 * (x - x1) - a1 * y1;
  x1 = x;
  y1 = Flush(y);
  return y1;
}

double SpeakerRenderer::BiquadLowPass::Step(double x) {
  const double y = Flush(b0 * x + s1);
  s1 = Flush(b1 * x - a1 * y + s2);
  s2 = Flush(b0 * x - a2 * y);
  return y;
}

namespace {

// Bilinear-transformed first-order high-pass and Butterworth low-pass, corners prewarped.
template <typename HighPass>
HighPass MakeHighPass(double hz) {
  const double k = std::tan(std::numbers::pi * hz / kSampleRate);
  HighPass f;
  f.b0 = 1 / (1 + k);
  f.a1 = (k - 1) / (k + 1);
  return f;
}

template <typename LowPass>
LowPass MakeLowPass(double hz) {
  const double k = std::tan(std::numbers::pi * hz / kSampleRate);
  const double q = std::numbers::sqrt2 / 2;
  const double norm = 1 / (1 + k / q + k * k);
  LowPass f;
  f.b0 = k * k * norm;
  f.b1 = 2 * f.b0;
  f.a1 = 2 * (k * k - 1) * norm;
  f.a2 = (1 - k / q + k * k) * norm;
  return f;
}

}  // namespace

SpeakerRenderer::SpeakerRenderer(SpeakerQueue& queue, RenderOptions options)
    : queue_(queue),
      options_(options),
      table_(SharedTable()),
      dcBlocker_(MakeHighPass<OnePoleHighPass>(kDcBlockerHz)),
      speakerHigh_(MakeHighPass<OnePoleHighPass>(kSpeakerHighPassHz)),
      speakerLow_(MakeLowPass<BiquadLowPass>(kSpeakerLowPassHz)) {}

void SpeakerRenderer::Render(std::span<std::int16_t> out) {
  if (!havePending_) {
    havePending_ = queue_.Pop(pending_);
  }
  std::size_t i = 0;
  while (i < out.size()) {
    if (Idle()) {
      // Nothing sounds and nothing rings: zeros up to the next event.
      std::size_t run = out.size() - i;
      if (havePending_) {
        run = static_cast<std::size_t>(
            std::clamp<std::int64_t>(pending_.frame - frame_, 0, static_cast<std::int64_t>(run)));
      }
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i), run, std::int16_t{0});
      i += run;
      frame_ += static_cast<std::int64_t>(run);
      if (i == out.size()) {
        break;
      }
    }
    out[i++] = Step();
  }
  position_.store(frame_, std::memory_order_release);
}

void SpeakerRenderer::Render(std::span<std::int16_t> out, std::int64_t nowNs) {
  originNs_.store(nowNs - NsForFrames(frame_), std::memory_order_release);
  Render(out);
}

std::optional<std::int64_t> SpeakerRenderer::OriginNs() const {
  const std::int64_t origin = originNs_.load(std::memory_order_acquire);
  if (origin == kNoOrigin) {
    return std::nullopt;
  }
  return origin;
}

bool SpeakerRenderer::Idle() const {
  return !on_ && framesSinceChange_ >= static_cast<std::int64_t>(kRing) &&
         (!options_.filters ||
          (dcBlocker_.x1 == 0 && dcBlocker_.y1 == 0 && speakerHigh_.x1 == 0 &&
           speakerHigh_.y1 == 0 && speakerLow_.s1 == 0 && speakerLow_.s2 == 0));
}

std::int16_t SpeakerRenderer::Step() {
  if (on_) {
    AdvancePhase();
  }
  while (havePending_ && pending_.frame <= frame_) {
    if (pending_.frame < frame_) {
      late_.store(late_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    Apply(pending_.divisor);
    havePending_ = queue_.Pop(pending_);
  }

  double y = level_;
  if (options_.bandLimited) {
    const std::size_t slot = static_cast<std::size_t>(frame_) & kRingMask;
    levels_[slot] = level_;
    y = levels_[static_cast<std::size_t>(frame_ - kLatencyFrames) & kRingMask] + residue_[slot];
    residue_[slot] = 0;
  }
  if (options_.filters) {
    y = speakerLow_.Step(speakerHigh_.Step(dcBlocker_.Step(y)));
  }
  if (framesSinceChange_ < static_cast<std::int64_t>(kRing)) {
    ++framesSinceChange_;
  }
  ++frame_;
  return static_cast<std::int16_t>(std::lrint(std::clamp(y, -32768.0, 32767.0)));
}

void SpeakerRenderer::AdvancePhase() {
  double next = phase_ + step_;
  if (!audible_) {
    phase_ = next - std::floor(next);
    return;
  }
  // Audible tones are under half the sample rate: at most one edge a frame.
  if (next >= 1) {
    next -= 1;
    phase_ = next;
    SetLevel(kAmplitude, next * framesPerCycle_);
  } else {
    const bool fell = phase_ < 0.5 && next >= 0.5;
    phase_ = next;
    if (fell) {
      SetLevel(-kAmplitude, (next - 0.5) * framesPerCycle_);
    }
  }
}

void SpeakerRenderer::Apply(std::uint32_t divisor) {
  if (divisor == 0) {
    on_ = false;
    SetLevel(0, 0);
    return;
  }
  if (!on_) {
    on_ = true;
    phase_ = 0;
  }
  const double hz = PitchHz(divisor);
  step_ = hz / kSampleRate;
  framesPerCycle_ = kSampleRate / hz;
  audible_ = hz < kSampleRate / 2.0;
  SetLevel(audible_ ? (phase_ < 0.5 ? kAmplitude : -kAmplitude) : 0.0, 0);
}

void SpeakerRenderer::SetLevel(double level, double ago) {
  const double delta = level - level_;
  if (delta == 0) {
    return;
  }
  level_ = level;
  framesSinceChange_ = 0;
  if (!options_.bandLimited) {
    return;
  }
  // The step's remainder around the edge, for this frame and the kTaps - 1 after it.
  const double pos = std::clamp(ago, 0.0, 1.0) * kPhases;
  const int p = std::min(static_cast<int>(pos), kPhases - 1);
  const double w = pos - p;
  const auto& lo = table_.rows[static_cast<std::size_t>(p)];
  const auto& hi = table_.rows[static_cast<std::size_t>(p) + 1];
  for (std::size_t k = 0; k < kTaps; ++k) {
    const double r = lo[k] + w * (hi[k] - lo[k]);
    residue_[static_cast<std::size_t>(frame_ + static_cast<std::int64_t>(k)) & kRingMask] +=
        delta * r;
  }
}

}  // namespace platform::machine
