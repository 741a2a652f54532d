/*
 * Turns the text of a key script into a list of timed items, one line at a time, stopping at the
 * first line it can't read. Each line loses its line ending and its comment, is split at blanks
 * and is handled by its first word; `type` is caught earlier because its text must stay whole. A
 * running offset links the lines: `wait` raises it, `sync` sets it back to 0, and each item is
 * stamped with its value at that point.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <utility>

#include "platform/framebuffer.h"

namespace platform::headless {

namespace {

// Takes decimal digits only, up to the end of the word: `12x`, `-1` and `+1` are refused, and so
// is a number too big for 64 bits. A number above `max` has already been written to `value`, so
// use it only after true.
bool ParseNumber(std::string_view word, std::uint64_t max, std::uint64_t& value) {
  if (word.empty()) {
    return false;
  }
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size() && value <= max;
}

// A drag's x or y: -32768 to 32767, off the screen too.
bool ParseCoordinate(std::string_view word, int& value) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size() && value >= -32768 && value <= 32767;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t')
      ++i;
    if (i > start)
      words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

bool ParseScript(std::string_view text, Script& script, std::string& error) {
  // The list is cleared here but not on a fault, so after false it still holds the items read
  // before it.
  script.items.clear();
  std::uint64_t offset = 0;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // The last line may lack its newline: `substr(0, npos)` has taken all that was left, and the
    // empty view ends the loop.
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);

    auto fail = [&](std::string what) {
      error = "line " + std::to_string(lineNumber) + ": " + std::move(what);
      return false;
    };
    // Reads `offset` by reference, so `wait 100`, `key a`, `wait 50`, `key b` gives the keys
    // offsets 100 and 150. The pointer event stays default; click and drag fill it in afterwards.
    auto add = [&](ScriptItem::Kind kind, KeyStroke key, std::string shotName) {
      script.items.push_back({kind, offset, lineNumber, key, std::move(shotName), {}});
    };
    // `type` takes the rest of the line as it stands, '#' included.
    std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line.substr(first, 4) == "type" &&
        line.size() > first + 4 && (line[first + 4] == ' ' || line[first + 4] == '\t')) {
      // Only the one blank after `type` is skipped, so further blanks are typed too; each byte
      // becomes one keystroke.
      for (char c : line.substr(first + 5)) {
        add(ScriptItem::Kind::kKey, KeyStroke::Char(static_cast<std::uint8_t>(c)), {});
      }
      continue;
    }
    std::size_t hash = line.find('#');
    if (hash != std::string_view::npos)
      line = line.substr(0, hash);
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
      continue;
    }
    std::string_view command = words[0];
    if (command == "wait") {
      std::uint64_t ms = 0;
      if (words.size() != 2 || !ParseNumber(words[1], 1'000'000'000'000, ms)) {
        return fail("wait takes a number of milliseconds");
      }
      offset += ms;
    } else if (command == "sync") {
      if (words.size() != 1)
        return fail("sync takes nothing");
      // Added before the reset, because a sync carries the waits that came before it.
      add(ScriptItem::Kind::kSync, {}, {});
      offset = 0;
    } else if (command == "shot") {
      if (words.size() != 2)
        return fail("shot takes one name");
      if (words[1].find('/') != std::string_view::npos) {
        return fail("a shot's name names no directory");
      }
      add(ScriptItem::Kind::kShot, {}, std::string(words[1]));
    } else if (command == "key") {
      if (words.size() < 2)
        return fail("key takes at least one key");
      for (std::size_t i = 1; i < words.size(); ++i) {
        std::optional<KeyStroke> key;
        if (words[i] == "code" || words[i] == "ext") {
          // Character 0 marks an extended key, so a code is 1 or more.
          const bool code = words[i] == "code";
          std::uint64_t n = 0;
          // The bounds check comes first, so `key code` with no number fails instead of reading
          // past the words.
          if (i + 1 >= words.size() || !ParseNumber(words[i + 1], 255, n) || (code && n == 0)) {
            return fail(std::string(words[i]) + " takes a number from " + (code ? "1" : "0") +
                        " to 255");
          }
          key = code ? KeyStroke::Char(static_cast<std::uint8_t>(n))
                     : KeyStroke::Extended(static_cast<std::uint8_t>(n));
          // Steps over the number, which would otherwise be read as a key of its own: `key code 13
          // enter` gives two keys.
          ++i;
        } else {
          key = KeyByName(words[i]);
        }
        if (!key)
          return fail("no key is called '" + std::string(words[i]) + "'");
        add(ScriptItem::Kind::kKey, *key, {});
      }
    } else if (command == "click") {
      std::uint64_t x = 0;
      std::uint64_t y = 0;
      if (words.size() != 3 || !ParseNumber(words[1], kScreenWidth - 1, x) ||
          !ParseNumber(words[2], kScreenHeight - 1, y)) {
        return fail("click takes a pixel's x (0 to 639) and y (0 to 479)");
      }
      add(ScriptItem::Kind::kPointer, {}, {});
      script.items.back().pointer = PointerEvent::Press(static_cast<int>(x), static_cast<int>(y));
    } else if (command == "drag") {
      // A drag may leave the screen, as a pointer leaves the window with the button held.
      int x = 0;
      int y = 0;
      if (words.size() != 3 || !ParseCoordinate(words[1], x) || !ParseCoordinate(words[2], y)) {
        return fail("drag takes an x and a y from -32768 to 32767");
      }
      add(ScriptItem::Kind::kPointer, {}, {});
      script.items.back().pointer = PointerEvent::Drag(x, y);
    } else if (command == "type") {
      continue;  // "type" alone types nothing
    } else {
      return fail("unknown item '" + std::string(command) + "'");
    }
  }
  return true;
}

}  // namespace platform::headless
