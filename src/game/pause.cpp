#include <array>
#include <cmath>

#include "game/keyboard.h"
#include "game/screen.h"

namespace game {

namespace {

struct Star {
  double distance = 0;
  double angle = 0;  // radians, anticlockwise on the screen
  double speed = 0;  // growth of the distance per pass
  int colour = 0;
};

constexpr int kStars = 76;

void StartStar(Star& star, platform::RandomSource& random) {
  star.angle = random.Random(6283) / 1000.0;
  star.distance = 0;
  star.speed = 4 + random.Random(4000) / 1000.0;
  // The first number drawn is the doubled one.
  const int doubled = static_cast<int>(random.Random(2));
  star.colour = 11 + 2 * doubled + static_cast<int>(random.Random(2));
}

}  // namespace

void Screen::Pause(Keyboard& keyboard) {
  Clear();
  const int centreX = largestX / 2;
  const int centreY = largestY / 2;
  const auto drawStar = [&](const Star& star, int colour) {
    graphics.SetColor(colour);
    graphics.Circle(centreX + static_cast<int>(std::trunc(star.distance * std::cos(star.angle))),
                    centreY - static_cast<int>(std::trunc(star.distance * std::sin(star.angle))),
                    1);
  };

  std::array<Star, kStars> stars;
  for (Star& star : stars) {
    StartStar(star, random);
  }
  do {
    for (Star& star : stars) {
      drawStar(star, kBlack);
      const double before = star.distance;
      star.angle += before / 2400;
      star.distance = before + star.speed * (before / 800 + 1);
      if (star.distance > largestX) {
        StartStar(star, random);
      }
      drawStar(star, star.colour);
    }
    // The same speed on every machine; the headless clock adds nothing here.
    graphics.PaceFrame();
  } while (!keyboard.KeyWaiting());
  keyboard.ReadKeyCode();
  Clear();
}

}  // namespace game
