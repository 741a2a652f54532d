#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_service.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/machine/speaker_output.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"

namespace platform::machine {

// Adaptors of the platform's services over a backend's machine `M`, each call handed on to the
// machine's member for it:
//   screen   bool OpenScreen(Framebuffer&), void CloseScreen(), and if it paces frames
//            void PaceFrame()
//   keys     void PollKeys(KeyBuffer&), void WaitKeys(KeyBuffer&), and if it has a mouse
//            void WaitInput(KeyBuffer&, PointerQueue&), and if it brings up a keyboard for
//            typed text void TextWanted(bool)
//   speaker  on a timeline (a machine with real time): SpeakerOutput::Call SpeakerCall(bool
//            tone), which readies the timeline (and for a tone the sound) for one call and
//            holds it while the call runs, and TimelineSpeaker& SpeakerTimeline(); or else
//            void SpeakerTone(std::uint16_t hz), void SpeakerOff(), void SpeakerDelay(ms)
//   clock    TimeOfDay ReadClock(const TimeOfDay* last, std::uint32_t hundredths), where a
//            null `last` asks for a plain reading
//   title    void SetTitle(std::string_view)
// A machine whose members are private makes Adaptors its friend.
struct Adaptors {
  template <class M>
  class Screen final : public Display {
   public:
    explicit Screen(M& m) : m_(m) {}
    bool Open(Framebuffer& frame) override { return m_.OpenScreen(frame); }
    void Close() override { m_.CloseScreen(); }
    void PaceFrame() override {
      if constexpr (requires { m_.PaceFrame(); }) {
        m_.PaceFrame();
      }
    }

   private:
    M& m_;
  };

  template <class M>
  class Keys final : public KeySource {
   public:
    explicit Keys(M& m) : m_(m) {}
    void Poll(KeyBuffer& buffer) override { m_.PollKeys(buffer); }
    void Wait(KeyBuffer& buffer) override { m_.WaitKeys(buffer); }
    void WaitForInput(KeyBuffer& buffer, PointerQueue& pointer) override {
      if constexpr (requires { m_.WaitInput(buffer, pointer); }) {
        m_.WaitInput(buffer, pointer);
      } else {
        m_.WaitKeys(buffer);
      }
    }
    void TextWanted(bool wanted) override {
      if constexpr (requires { m_.TextWanted(wanted); }) {
        m_.TextWanted(wanted);
      }
    }

   private:
    M& m_;
  };

  template <class M>
  class Sound final : public Speaker {
   public:
    explicit Sound(M& m) : m_(m) {}
    void NoSound() override {
      if constexpr (kOnTimeline) {
        const SpeakerOutput::Call call = m_.SpeakerCall(false);
        m_.SpeakerTimeline().NoSound();
      } else {
        m_.SpeakerOff();
      }
    }
    void Delay(std::uint16_t ms) override {
      if constexpr (kOnTimeline) {
        const SpeakerOutput::Call call = m_.SpeakerCall(false);
        m_.SpeakerTimeline().Delay(ms);
      } else {
        m_.SpeakerDelay(ms);
      }
    }

   protected:
    void StartTone(std::uint16_t hz) override {
      if constexpr (kOnTimeline) {
        const SpeakerOutput::Call call = m_.SpeakerCall(true);
        m_.SpeakerTimeline().Sound(hz);
      } else {
        m_.SpeakerTone(hz);
      }
    }

   private:
    static constexpr bool kOnTimeline = requires(M & m) { m.SpeakerCall(true); };
    M& m_;
  };

  template <class M>
  class Time final : public Clock {
   public:
    explicit Time(M& m) : m_(m) {}
    TimeOfDay GetTime() override { return m_.ReadClock(nullptr, 0); }
    TimeOfDay GetTimeWhenDue(const TimeOfDay& last, std::uint32_t hundredths) override {
      return m_.ReadClock(&last, hundredths);
    }

   private:
    M& m_;
  };

  template <class M>
  class Title final : public WindowTitle {
   public:
    explicit Title(M& m) : m_(m) {}
    void SetTitle(std::string_view title) override { m_.SetTitle(title); }

   private:
    M& m_;
  };
};

// All of them over one machine, for its backend.
template <class M>
class PartsOf {
 public:
  explicit PartsOf(M& m) : screen_(m), keys_(m), sound_(m), time_(m), title_(m) {}

  // The machine's backend, with the files and the text screen it has of its own.
  Backend MakeBackend(FileService& files, TextScreen& text) {
    return Backend{screen_, keys_, sound_, time_, files, text, &title_};
  }

 private:
  Adaptors::Screen<M> screen_;
  Adaptors::Keys<M> keys_;
  Adaptors::Sound<M> sound_;
  Adaptors::Time<M> time_;
  Adaptors::Title<M> title_;
};

}  // namespace platform::machine
