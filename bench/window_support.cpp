/*
 * Runs a program in a real X window and turns what it does into benchmark figures. DataSet lays
 * out the files and ProgramOptions the environment; XScreen then finds the program's window, sends
 * it keys and compares its pixels with a Marker, which is worked out by drawing the same moment
 * off screen. Measure naps and samples /proc through ProcessMeter, and Median, Percentile and
 * AgainstGoal turn the results into text. The X error handler belongs to the whole process, so all
 * XScreen objects share one list of connections behind a mutex.
 */
#include "window_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

#include "game/screen_rig.h"
#include "mkassets/asset_files.h"
#include "platform/framebuffer.h"

namespace bench {

int EnvCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) {
    return fallback;
  }
  // The whole text must be a number, so "5s" falls back, as do 0 and 100000. An overflowing number
  // comes back from strtol as its largest or smallest value and fails the range test, which also
  // keeps the cast to int exact.
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0 && value < 100000 ? static_cast<int>(value)
                                                                    : fallback;
}

double MeasureSeconds() {
  return EnvCount("TOLVO_BENCH_SECONDS", 5);
}

int Runs() {
  return EnvCount("TOLVO_BENCH_RUNS", 3);
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepMs(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  // The vector is a copy, so the caller's order stays. Four values 1, 2, 4, 9 give (2 + 4) / 2 =
  // 3.
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  // Ten values at p = 95 give a rank of ceil(9.5) = 10, so index 9. At p = 0 the rank is 0 and
  // must be raised to 1, or the unsigned subtraction would wrap round.
  const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  const std::size_t index = static_cast<std::size_t>(std::max(1.0, rank)) - 1;
  return values[std::min(index, values.size() - 1)];
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string AgainstGoal(const std::string& figure, double value, double goal,
                        const std::string& unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", goal);
  // The unrounded value is what is judged: 2.04 printed as "2.0" against a goal of 2 still reads
  // MISSED.
  return figure + " (goal <= " + text + unit + ")" + (value <= goal ? " met" : " MISSED");
}

std::string NoFigure(const std::string& problem) {
  return problem.rfind("skipped", 0) == 0 ? problem : "not measured: " + problem;
}

void UseXFromThreads() {
  static const bool done = XInitThreads() != 0;
  (void)done;
}

// ---- The X screen ------------------------------------------------------------------------------

namespace {

// A window can go between our finding it and our looking at it. Errors on our connections are
// answered by an empty result; Xlib's own handler would end the process. Those of other
// connections (SDL's, in this process) go to the handler that was there before.
std::mutex connectionsMutex;
std::vector<::Display*> ourConnections;
XErrorHandler previousHandler = nullptr;

int OnXError(::Display* display, XErrorEvent* error) {
  {
    // The lock covers only the search, so the previous handler runs without it and may itself lead
    // back to code that takes this mutex.
    std::lock_guard<std::mutex> lock(connectionsMutex);
    if (std::find(ourConnections.begin(), ourConnections.end(), display) != ourConnections.end()) {
      return 0;
    }
  }
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

struct XScreen::Connection {
  ::Display* display = nullptr;
  bool xtest = false;
};

XScreen::XScreen(const std::string& display) : c_(std::make_unique<Connection>()) {
  // An empty name would be the display of our own environment.
  c_->display = display.empty() ? nullptr : XOpenDisplay(display.c_str());
  if (c_->display != nullptr) {
    std::lock_guard<std::mutex> lock(connectionsMutex);
    // Installed once for the process. A second XSetErrorHandler would return OnXError itself as
    // the previous handler, and an error on another connection would then recurse without end.
    static const bool installed = [] {
      previousHandler = XSetErrorHandler(OnXError);
      return true;
    }();
    (void)installed;
    ourConnections.push_back(c_->display);
  }
  if (c_->display != nullptr) {
    int event = 0, error = 0, major = 0, minor = 0;
    c_->xtest = XTestQueryExtension(c_->display, &event, &error, &major, &minor) == True;
  }
}

XScreen::~XScreen() {
  if (c_->display != nullptr) {
    {
      // The constructor put this display in the list, so the search finds it. The lock must end
      // before XCloseDisplay, whose final sync can call OnXError, which takes the same mutex.
      std::lock_guard<std::mutex> lock(connectionsMutex);
      ourConnections.erase(std::find(ourConnections.begin(), ourConnections.end(), c_->display));
    }
    XCloseDisplay(c_->display);
  }
}

bool XScreen::Open() const {
  return c_->display != nullptr;
}

bool XScreen::CanType() const {
  return c_->xtest;
}

std::optional<XScreen::Window> XScreen::FindWindow() {
  if (c_->display == nullptr) {
    return std::nullopt;
  }
  ::Window root = DefaultRootWindow(c_->display);
  ::Window rootReturn = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(c_->display, root, &rootReturn, &parent, &children, &count) == 0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  long largest = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    // A window that has gone since XQueryTree gives 0 here, OnXError having swallowed the error.
    // InputOnly windows have no pixels to read.
    if (XGetWindowAttributes(c_->display, children[i], &a) == 0 || a.map_state != IsViewable ||
        a.c_class != InputOutput) {
      continue;
    }
    // The scale is the whole number of times the screen fits both ways. For a 640 x 480 screen, a
    // window of 1300 x 1000 gives min(2, 2) = 2, and one of 600 x 480 gives 0 and is passed over.
    const int scale =
        std::min(a.width / platform::kScreenWidth, a.height / platform::kScreenHeight);
    const long area = static_cast<long>(a.width) * a.height;
    if (scale >= 1 && area > largest) {
      largest = area;
      found = Window{children[i], {{a.x, a.y, a.width, a.height}, scale}};
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

std::optional<XScreen::Window> XScreen::WaitForWindow(int timeoutMs) {
  const std::int64_t deadline = NowNs() + std::int64_t{timeoutMs} * 1'000'000;
  while (true) {
    // Looking comes before the deadline test, so even a timeout of 0 gets one look.
    if (std::optional<Window> window = FindWindow()) {
      return window;
    }
    if (c_->display == nullptr || NowNs() > deadline) {
      return std::nullopt;
    }
    SleepMs(10);
  }
}

bool XScreen::WaitForNoWindow(int timeoutMs) {
  const std::int64_t deadline = NowNs() + std::int64_t{timeoutMs} * 1'000'000;
  // Without a connection FindWindow is empty, so this returns true at once.
  while (FindWindow()) {
    if (NowNs() > deadline) {
      return false;
    }
    SleepMs(10);
  }
  return true;
}

void XScreen::Focus(const Window& window) {
  if (c_->display != nullptr) {
    XSetInputFocus(c_->display, window.id, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the focus change, so that keys sent next by Key go to
    // this window.
    XSync(c_->display, False);
  }
}

unsigned long XScreen::Pixel(int x, int y) {
  if (c_->display == nullptr) {
    // The bits above the low 24 make this differ from every 0xRRGGBB colour, so Shows is false for
    // an unreadable pixel. WaitFor with `shown` false therefore takes it as the colour having
    // gone.
    return 0xFFFFFFFFul;
  }
  XImage* image =
      XGetImage(c_->display, DefaultRootWindow(c_->display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return 0xFFFFFFFFul;
  }
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

bool XScreen::Shows(const Window& window, int lx, int ly, unsigned long rgb) {
  return Pixel(window.map.X(lx), window.map.Y(ly)) == rgb;
}

bool XScreen::WaitFor(const Window& window, int lx, int ly, unsigned long rgb, bool shown,
                      int timeoutMs, int everyMs) {
  const std::int64_t deadline = NowNs() + std::int64_t{timeoutMs} * 1'000'000;
  while (true) {
    if (Shows(window, lx, ly, rgb) == shown) {
      return true;
    }
    if (c_->display == nullptr || NowNs() > deadline) {
      return false;
    }
    SleepMs(everyMs);
  }
}

bool XScreen::Key(const std::string& name) {
  // xtest is set only on an open connection, so this test also covers a null display.
  if (!c_->xtest) {
    return false;
  }
  const KeySym sym = XStringToKeysym(name.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(c_->display, sym);
  if (code == 0) {
    return false;
  }
  XTestFakeKeyEvent(c_->display, code, True, CurrentTime);
  XTestFakeKeyEvent(c_->display, code, False, CurrentTime);
  // Xlib buffers requests; without the flush the key events could stay in this process.
  XFlush(c_->display);
  return true;
}

// ---- Processes -------------------------------------------------------------------------------

namespace {

std::vector<std::string> TaskIds(pid_t pid) {
  std::vector<std::string> ids;
  const std::string path = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(path.c_str());
  // A process that has ended has no such directory, and the empty list leaves the meter's figures
  // as they were.
  if (dir == nullptr) {
    return ids;
  }
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') {
      ids.emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  return ids;
}

}  // namespace

ProcessMeter::ProcessMeter(pid_t pid) : pid_(pid) {
  // The first Sample must run while started_ is false, so that threads already there take their
  // present counts as baseline. Otherwise all they did before the measurement would be added in.
  Sample();
  started_ = true;
}

std::optional<ProcessMeter::Counts> ProcessMeter::ReadTask(const std::string& tid) const {
  const std::string base = "/proc/" + std::to_string(pid_) + "/task/" + tid;
  // Time on the processor in nanoseconds, first of schedstat's three numbers.
  std::ifstream schedstat(base + "/schedstat");
  Counts counts;
  // The read fails when the thread ended after being listed; Sample then keeps its last known
  // counts.
  if (!(schedstat >> counts.cpuNs)) {
    return std::nullopt;
  }
  std::ifstream status(base + "/status");
  std::string line;
  bool seen = false;
  while (std::getline(status, line)) {
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      const std::string k = key;
      // Only the start of the line is compared, so a "nonvoluntary" line does not match the
      // "voluntary" key as well and is counted once.
      if (line.compare(0, k.size(), k) == 0) {
        counts.switches += std::atoll(line.c_str() + k.size());
        seen = true;
      }
    }
  }
  if (!seen) {
    return std::nullopt;
  }
  return counts;
}

void ProcessMeter::Sample() {
  for (const std::string& tid : TaskIds(pid_)) {
    const std::optional<Counts> counts = ReadTask(tid);
    if (!counts) {
      continue;
    }
    readable_ = true;
    auto known = std::find_if(tasks_.begin(), tasks_.end(),
                              [&](const auto& task) { return task.first == tid; });
    if (known != tasks_.end()) {
      known->second.last = *counts;
    } else {
      // A thread that was there at the start counts from then; a newer one from its birth.
      tasks_.push_back({tid, Task{started_ ? Counts{} : *counts, *counts}});
    }
  }
}

double ProcessMeter::CpuSeconds() const {
  std::int64_t ns = 0;
  for (const auto& [tid, task] : tasks_) {
    // Ended threads stay in tasks_, so the sum never loses them. A thread going from 2.0 s to 2.5
    // s adds 0.5 s, and one born later that reached 0.3 s adds 0.3 s: 0.8 s in all.
    ns += task.last.cpuNs - task.first.cpuNs;
  }
  return static_cast<double>(ns) / 1e9;
}

std::int64_t ProcessMeter::Switches() const {
  std::int64_t n = 0;
  for (const auto& [tid, task] : tasks_) {
    n += task.last.switches - task.first.switches;
  }
  return n;
}

std::optional<Usage> Measure(pid_t pid, double seconds) {
  ProcessMeter meter(pid);
  if (!meter.Readable()) {
    return std::nullopt;
  }
  const std::int64_t start = NowNs();
  const std::int64_t end = start + static_cast<std::int64_t>(seconds * 1e9);
  while (NowNs() < end) {
    // The last nap is cut to the time left: 0.25 s is slept as about 100, 100 and 50 ms, with a
    // sample after each.
    SleepMs(std::min(100.0, static_cast<double>(end - NowNs()) / 1e6));
    meter.Sample();
  }
  // Signal 0 sends nothing; it only asks whether the pid exists and may be signalled.
  if (kill(pid, 0) != 0) {
    return std::nullopt;
  }
  Usage usage;
  // Naps overrun, so the rates are divided by the time that really passed, not the time asked for.
  // 0.8 s of processor time over 5 s is 16 %; several busy threads can exceed 100 %.
  usage.seconds = static_cast<double>(NowNs() - start) / 1e9;
  usage.cpuPercent = 100.0 * meter.CpuSeconds() / usage.seconds;
  usage.wakeupsPerSecond = static_cast<double>(meter.Switches()) / usage.seconds;
  return usage;
}

std::optional<double> PeakMemoryMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) {
      // The kernel gives this line in kB, so 51200 becomes 50.
      return static_cast<double>(std::atoll(line.c_str() + 6)) / 1024.0;
    }
  }
  return std::nullopt;
}

DataSet::DataSet() {
  for (const assets::AssetFile& file : assets::AssetFiles()) {
    dir_.Write(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
}

// Empty when the file cannot be opened or holds nothing but blank and "CRITICAL:" lines.
std::string DataSet::LastError() const {
  std::ifstream file(ErrorFile());
  std::string line, last;
  while (std::getline(file, line)) {
    if (!line.empty() && line.compare(0, 9, "CRITICAL:") != 0) {
      last = line;
    }
  }
  return last;
}

testing_support::ChildProcess::Options ProgramOptions(const std::string& display,
                                                      const DataSet& data) {
  testing_support::ChildProcess::Options options;
  options.errorFile = data.ErrorFile();
  options.environment = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
                         "SDL_DISKAUDIOFILE=/dev/null"};
  options.unset = {"SDL_RENDER_DRIVER"};
  return options;
}

// Call it before SDL starts its video and sound here, since it picks its drivers then. The
// settings must stay the same as those in ProgramOptions, or the two kinds of run are no longer
// comparable.
void UseWindowEnvironment(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  unsetenv("SDL_RENDER_DRIVER");
}

// ---- Moments of the game ----------------------------------------------------------------------

namespace {

// Scans row by row from `fromY`, so it gives the topmost match, and the leftmost in that row. With
// no match the Marker is not Valid().
Marker FirstOfColour(game::fixtures::ScreenRig& r, int colour, int fromY) {
  for (int y = fromY; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (r.At(x, y) == colour) {
        return {x, y, testing_support::PaletteRgb(colour)};
      }
    }
  }
  return {};
}

}  // namespace

Marker TitleMarker() {
  pictures::GamePictures pictures = game::fixtures::SyntheticPictures();
  for (const assets::AssetFile& file : assets::PictureFiles()) {
    if (file.name == "Tolvo.ttl") {
      // The title is the one picture that must be the real one, since the marker is compared with
      // what the running program shows.
      pictures.title.block = file.bytes;
    }
  }
  game::fixtures::ScreenRig r(game::rules::PlayMode::kNormal, nullptr, pictures);
  r.screen.ShowTitle();
  // The lit pixel nearest the middle of the title zone, which stones never reach.
  Marker best;
  long bestDistance = std::numeric_limits<long>::max();
  for (int y = 160; y <= 300; ++y) {
    for (int x = 180; x <= 460; ++x) {
      const int colour = r.At(x, y);
      // Squared distance is enough for comparing: (313, 226) gives 9 + 16 = 25. On a tie the pixel
      // found first stays, and if none is lit the Marker is not Valid().
      const long distance = static_cast<long>(x - 310) * (x - 310) + (y - 222) * (y - 222);
      if (colour != 0 && distance < bestDistance) {
        bestDistance = distance;
        best = {x, y, testing_support::PaletteRgb(colour)};
      }
    }
  }
  return best;
}

Marker MenuFrameMarker() {
  game::fixtures::ScreenRig r;
  r.screen.HighlightItem(0);
  return FirstOfColour(r, game::kYellow, 0);
}

Marker PitMarker() {
  game::fixtures::ScreenRig r;
  r.screen.DrawPit();
  // Starting half way down keeps yellow pixels in the upper half from being taken for the border.
  return FirstOfColour(r, game::kYellow, platform::kScreenHeight / 2);
}

}  // namespace bench
