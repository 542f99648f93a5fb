// The real bundlet-sfx at a pseudo-terminal, read through libvterm: how long
// a bundle takes from its start to its first whole screen, and what one turn
// of a licence page costs (time until the new page stands, bytes sent to the
// terminal, processor time of the program).
//
//   bundlet_terminal_run [STARTS [TURNS]]     defaults: 20 starts, 200 turns
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install_steps.h"

using namespace bundlet;
using namespace bundlet::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed wall-clock time in milliseconds, as a fraction.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Taking the values by value lets the sort leave the caller's vector alone; an even count takes
// the upper middle (4 values give index 2), and an empty one gives 0.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Replaces the demo licence with 150 short clauses separated by '^', long enough to fill many
// pages.
BundleSpec long_licence_bundle() {
  BundleSpec spec = demo_bundle({});
  spec.licence.clear();
  for (int i = 1; i <= 150; ++i) {
    if (i > 1) spec.licence += "^";
    spec.licence += "Clause " + std::to_string(i) + ": the licensee keeps it.";
  }
  return spec;
}

}  // namespace

int main(int argc, char** argv) {
  int starts = argc > 1 ? std::atoi(argv[1]) : 20;
  int turns = argc > 2 ? std::atoi(argv[2]) : 200;
  BundleSpec spec = long_licence_bundle();

  std::vector<double> start_ms;
  for (int i = 0; i < starts; ++i) {
    // Each start runs a new InstallRun, so every timing covers a fresh program start.
    InstallRun run(spec);
    Clock::time_point begun = Clock::now();
    testing::AssertionResult shown = run.start();
    // The notice is checked only when the start itself succeeded; either failure ends up in
    // `shown` with its message.
    if (shown) shown = run.shows_screen(notice_screen(run.name, spec.description, spec.copyright));
    if (!shown) {
      std::fprintf(stderr, "the notice did not show: %s\n", shown.message());
      return 1;
    }
    // The time covers the start and the wait until the whole notice stands.
    start_ms.push_back(ms_since(begun));
  }
  std::printf("start-up to the whole notice: median %.2f ms, best %.2f ms (%d starts)\n",
              median(start_ms), *std::min_element(start_ms.begin(), start_ms.end()), starts);

  InstallRun run(spec);
  if (!run.start() || !run.pass_notice() || !run.shows_page(0)) {
    std::fprintf(stderr, "the first licence page did not show\n");
    return 1;
  }
  int last = run.last_page();
  // Output bytes and processor time are recorded after the first page stands, so only the turns
  // are counted.
  size_t bytes_before = run.session.output().size();
  double cpu_before = run.session.processor_ms();
  std::vector<double> turn_ms;
  int page = 0;
  int step = 1;
  for (int i = 0; i < turns; ++i) {
    // The walk bounces: with last 3 the pages go 0, 1, 2, 1, 0, 1, and so on, reversing when the
    // next page would be below 0 or at `last`.
    if (page + step < 0 || page + step >= last) step = -step;
    Clock::time_point begun = Clock::now();
    // Each turn is timed from the key press until the new page is shown.
    run.session.press(step > 0 ? Key::PG_DN : Key::PG_UP);
    page += step;
    if (!run.shows_page(page)) {
      std::fprintf(stderr, "licence page %d did not show\n", page);
      return 1;
    }
    turn_ms.push_back(ms_since(begun));
  }
  double cpu_used = run.session.processor_ms() - cpu_before;
  // Total bytes sent during the turns, divided per turn when printed.
  size_t bytes = run.session.output().size() - bytes_before;
  std::printf("page turn until the page stands: median %.2f ms; %.0f bytes and %.3f ms of "
              "program processor time a turn (%d turns over %d pages)\n",
              median(turn_ms), static_cast<double>(bytes) / turns, cpu_used / turns, turns, last);
  return 0;
}
