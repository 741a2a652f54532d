#include "platform/sdl/window_sound.h"

#include <dlfcn.h>

#include <span>

#include "platform/machine/clocks.h"

namespace platform::sdl {

namespace {

constexpr std::size_t kQueueCapacity = 4096;
constexpr int kDeviceFrames = 512;

// ALSA's library reports on standard error every step of looking for a card that is not there;
// without a card the programs are silent, and say nothing of it. The handler is set in the
// library itself, so it is loaded here (and kept: SDL loads the same one).
void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*fmt*/, ...) {}

void QuietSoundLibraries() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static const bool done = [] {
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
      if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(IgnoreAlsaError);
      }
    }
    // Nor does SDL log about the sound devices it tried.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    return true;
  }();
  (void)done;
}

// The time of the call tells the speaker's timeline how far the device has got.
void AudioCallback(void* userdata, Uint8* stream, int length) {
  auto* renderer = static_cast<machine::SpeakerRenderer*>(userdata);
  renderer->Render(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                           static_cast<std::size_t>(length) / 2),
                   machine::SteadyClockNs());
}

}  // namespace

WindowSound::WindowSound(machine::RealTime& time, std::int64_t restAfterNs)
    : output_(time, kQueueCapacity, restAfterNs) {}

machine::SpeakerOutput::Call WindowSound::Call(bool tone) {
  EnsureDevice(tone);
  return machine::SpeakerOutput::Call(output_);
}

void WindowSound::EnsureDevice(bool tone) {
  // Delays and silence need only the timeline; the device opens for the first tone.
  if (output_.HasTimeline() && (!tone || tried_)) {
    return;
  }
  if (tone) {
    tried_ = true;
    OpenDevice();
  }
  output_.NewTimeline();
}

void WindowSound::OpenDevice() {
  QuietSoundLibraries();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return;
  }
  SDL_AudioSpec want{};
  want.freq = machine::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceFrames;
  want.callback = AudioCallback;
  want.userdata = &output_.StartStream();
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 0);
  } else {
    output_.DropStream();
  }
}

void WindowSound::RestIfQuiet() {
  if (device_ == 0) {
    return;
  }
  if (output_.RestIfDue([this] {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
      })) {
    tried_ = false;
  }
}

void WindowSound::CloseDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
}

std::int64_t WindowSound::DeviceFrames() const {
  return output_.Renderer() != nullptr ? output_.Renderer()->Position() : 0;
}

}  // namespace platform::sdl
