/*
 * Renders a list of speaker changes into a mono 16-bit WAV file. The length is worked out first
 * from the last change, so the header can be written with its final sizes; then the changes are
 * queued, and the renderer is asked for samples block by block, which are stored as little-endian
 * bytes. The changes must come in time order, as the last one sets the length.
 */
#include "platform/headless/sound_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/machine/speaker_queue.h"
#include "platform/machine/speaker_renderer.h"

namespace platform::headless {

namespace {

using machine::kFramesPerMs;
using machine::kSampleRate;

void PutLe(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

std::vector<char> WavHeader(std::uint32_t dataBytes) {
  std::vector<char> h;
  const auto text = [&h](const char* four) { h.insert(h.end(), four, four + 4); };
  text("RIFF");
  // The RIFF size counts what follows its own field: 36 of the header's 44 bytes, plus the data.
  PutLe(h, 36 + dataBytes, 4);
  text("WAVE");
  text("fmt ");
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);  // PCM
  PutLe(h, 1, 2);  // one channel
  PutLe(h, kSampleRate, 4);
  PutLe(h, kSampleRate * 2, 4);  // bytes a second
  PutLe(h, 2, 2);                // bytes a frame
  PutLe(h, 16, 2);               // bits a sample
  text("data");
  PutLe(h, dataBytes, 4);
  return h;
}

}  // namespace

bool WriteSoundWav(const std::string& path, std::span<const SpeakerChange> changes,
                   std::string& error) {
  const std::uint64_t endMs = changes.empty() ? 0 : changes.back().ms + kSoundTailMs;
  // A last change at 1000 ms ends the sound at 1250 ms, which is 60000 frames at 48 a millisecond;
  // with no changes the file is a bare header.
  const std::uint64_t frames = endMs * kFramesPerMs;
  // A WAV file counts its bytes in 32 bits.
  if (frames * 2 > 0xFFFFFFFFull - 36) {
    error = "the sound is too long for a WAV file";
    return false;
  }
  // Every change is queued before the rendering starts, so the queue holds them all.
  machine::SpeakerQueue queue(changes.size() + 1);
  for (const SpeakerChange& c : changes) {
    queue.Push({static_cast<std::int64_t>(c.ms) * kFramesPerMs,
                c.hz == 0 ? 0u : machine::PitDivisor(c.hz)});
  }
  machine::SpeakerRenderer renderer(queue);

  // Cleared so that an older error is not reported as the reason for a failure here.
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::vector<char> header = WavHeader(static_cast<std::uint32_t>(frames * 2));
  file.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::array<std::int16_t, 4096> block{};
  std::array<char, 2 * block.size()> bytes{};
  for (std::uint64_t done = 0; done < frames && file;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), frames - done));
    renderer.Render(std::span(block.data(), n));
    for (std::size_t i = 0; i < n; ++i) {
      // As unsigned, -2 is 0xFFFE and is stored as FE FF.
      const auto v = static_cast<std::uint16_t>(block[i]);
      bytes[2 * i] = static_cast<char>(v & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    file.write(bytes.data(), static_cast<std::streamsize>(2 * n));
    done += n;
  }
  // Pushes out the buffered bytes now, so that a late write failure is seen by the check below.
  file.flush();
  if (!file) {
    error = errno != 0 ? std::strerror(errno) : "the write failed";
    return false;
  }
  return true;
}

}  // namespace platform::headless
