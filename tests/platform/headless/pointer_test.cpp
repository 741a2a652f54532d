// The mouse on the headless machine: pointer items of the key script and how they reach a
// program beside its keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/headless/script.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/program_end.h"

namespace platform::headless {
namespace {

// A click is on the screen; a drag may go beyond it, as a pointer that leaves the window does.
TEST(PointerScript, ClickTakesAPixelOfTheScreenAndDragAPointAnywhere) {
  struct Case {
    const char* text;
    bool good;
    PointerEvent event;
  };
  const std::vector<Case> cases = {
      {"click 0 0", true, PointerEvent::Press(0, 0)},
      {"click 639 479", true, PointerEvent::Press(639, 479)},
      {"drag 17 200  # on the way", true, PointerEvent::Drag(17, 200)},
      {"click 640 0", false, {}},
      {"click 0 480", false, {}},
      {"click -1 5", false, {}},
      {"drag 0 480", true, PointerEvent::Drag(0, 480)},
      {"drag -1 -5", true, PointerEvent::Drag(-1, -5)},
      {"drag 32767 -32768", true, PointerEvent::Drag(32767, -32768)},
      {"drag 32768 0", false, {}},
      {"drag 0 -32769", false, {}},
      {"drag +5 0", false, {}},
      {"drag - 0", false, {}},
      {"click 5", false, {}},
      {"drag 1 2 3", false, {}},
      {"click x 2", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Script script;
    std::string error;
    EXPECT_EQ(ParseScript(std::string("key a\n") + c.text + "\n", script, error), c.good);
    if (c.good) {
      ASSERT_EQ(script.items.size(), 2u);
      EXPECT_EQ(script.items[1].kind, ScriptItem::Kind::kPointer);
      EXPECT_EQ(script.items[1].line, 2);
      EXPECT_EQ(script.items[1].pointer, c.event);
    } else {
      EXPECT_EQ(error.substr(0, 8), "line 2: ");
    }
  }
}

struct Rig {
  explicit Rig(const std::string& text) : machine(Parsed(text), {}, err) {}
  static Script Parsed(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(text, script, error)) << error;
    return script;
  }
  std::ostringstream err;
  Machine machine;
  KeyBuffer keys;
  PointerQueue pointer;
};

// What one wait for input brought: the keys' characters, or "P x y" / "D x y" for each
// pointer event. Each wait brings one kind only.
std::string TakeInput(Rig& r) {
  r.machine.WaitInput(r.keys, r.pointer);
  EXPECT_TRUE(r.keys.Empty() != r.pointer.Empty()) << "keys and pointer events together";
  std::string got;
  while (!r.keys.Empty()) {
    got += static_cast<char>(r.keys.Pop().character);
  }
  while (!r.pointer.Empty()) {
    const PointerEvent e = r.pointer.Pop();
    got += (e.kind == PointerEvent::Kind::kPress ? "P " : "D ") + std::to_string(e.x) + " " +
           std::to_string(e.y) + ";";
  }
  return got;
}

TEST(PointerInput, KeysAndPointerEventsComeInTheScriptsOrder) {
  // All at once, and some later: the order holds either way.
  Rig r("key a\nclick 10 20\ndrag 11 21\nkey b c\ndrag 30 40\nwait 5\nkey d\nclick 1 2\n");
  std::vector<std::string> got;
  for (int i = 0; i < 6; ++i) {
    got.push_back(TakeInput(r));
  }
  EXPECT_EQ(got,
            (std::vector<std::string>{"a", "P 10 20;D 11 21;", "bc", "D 30 40;", "d", "P 1 2;"}));
  EXPECT_THROW(r.machine.WaitInput(r.keys, r.pointer), ProgramEnd);
}

TEST(PointerInput, AKeyReadBetweenWaitsForInputDoesNotGoPastAPointerEvent) {
  Rig r("key a\nclick 10 20\nkey b\n");
  EXPECT_EQ(TakeInput(r), "a");
  // A program reading the key after its wait asks for keys again; the click stays first.
  r.keys.Push(KeyStroke::Char('x'));
  r.machine.WaitKeys(r.keys);
  EXPECT_EQ(r.keys.Size(), 1u);
  r.keys.Pop();
  EXPECT_EQ(TakeInput(r), "P 10 20;");
  EXPECT_EQ(TakeInput(r), "b");
}

TEST(PointerInput, AProgramThatNeverAskedForTheMousePassesItBy) {
  for (const bool polls : {false, true}) {
    SCOPED_TRACE(polls ? "polling" : "waiting");
    Rig r("click 5 5\ndrag 6 6\nkey a\n");
    if (polls) {
      for (int i = 0; i < 3 && r.keys.Empty(); ++i) {
        r.machine.PollKeys(r.keys);
      }
    } else {
      r.machine.WaitKeys(r.keys);
    }
    ASSERT_EQ(r.keys.Size(), 1u);
    EXPECT_EQ(r.keys.Pop(), KeyStroke::Char('a'));
    EXPECT_TRUE(r.pointer.Empty());
  }
}

TEST(PointerQueue, WhenFullADragTakesThePlaceOfTheDragBeforeItAndAnythingElseIsDropped) {
  PointerQueue q;
  for (std::size_t i = 0; i + 1 < PointerQueue::kCapacity; ++i) {
    ASSERT_TRUE(q.Push(PointerEvent::Press(static_cast<int>(i), 0)));
  }
  ASSERT_TRUE(q.Push(PointerEvent::Drag(1, 1)));
  EXPECT_TRUE(q.Push(PointerEvent::Drag(2, 2)));
  EXPECT_FALSE(q.Push(PointerEvent::Press(3, 3)));
  EXPECT_EQ(q.Size(), PointerQueue::kCapacity);
  for (std::size_t i = 0; i + 1 < PointerQueue::kCapacity; ++i) {
    EXPECT_EQ(q.Pop(), PointerEvent::Press(static_cast<int>(i), 0));
  }
  EXPECT_EQ(q.Pop(), PointerEvent::Drag(2, 2));
  EXPECT_TRUE(q.Empty());

  // A press as the last: a drag cannot replace it.
  for (std::size_t i = 0; i < PointerQueue::kCapacity; ++i) {
    q.Push(PointerEvent::Press(0, 0));
  }
  EXPECT_FALSE(q.Push(PointerEvent::Drag(9, 9)));
}

}  // namespace
}  // namespace platform::headless
