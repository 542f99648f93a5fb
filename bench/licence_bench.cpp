// The licence pager on a licence of the largest size a bundle may carry:
// cutting it into pages, laying out one page, and a whole reading of it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_fixtures.h"
#include "licence/licence.h"
#include "screen/text_flow.h"
#include "testing/headless_terminal.h"

namespace bundlet {
namespace {

const std::string& full_licence() {
  static const std::string text = licence_prose(LICENCE_SIZE_LIMIT);
  return text;
}

AcceptanceField agree_field() { return AcceptanceField{"AGREE", "     "}; }

void BM_Paginate(benchmark::State& state) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  AcceptanceField field = agree_field();
  RowBuffer buffer;
  const std::string& text = full_licence();
  int last = -1;
  for (auto _ : state) {
    Pager pager{ui, field, buffer, text.c_str(), static_cast<int>(text.size())};
    last = paginate(pager);
    benchmark::DoNotOptimize(pager.page_starts);
  }
  free_rows(buffer);
  if (last < 0) state.SkipWithError("pagination failed");
  state.counters["pages"] = last + 1;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Paginate);

// One reading page's share of the licence, laid out into its text area.
void BM_FlowTextPage(benchmark::State& state) {
  HeadlessTerminal terminal;
  Ui ui(terminal);
  RowBuffer buffer;
  TextArea area;
  if (compose_pager(ui, "", buffer, false, true, area) < 0) {
    state.SkipWithError("the page could not be composed");
    return;
  }
  const char* text = full_licence().c_str();
  int consumed = 0;
  for (auto _ : state) {
    int last = area.top;
    consumed = flow_text(area.top, PAGE_TEXT_LEFT, area.bottom, PAGE_TEXT_RIGHT, text, 0, buffer,
                         &last);
    benchmark::DoNotOptimize(last);
  }
  free_rows(buffer);
  state.counters["bytes_per_page"] = consumed;
  state.counters["rows"] = area.bottom - area.top + 1;
  state.SetBytesProcessed(state.iterations() * consumed);
}
BENCHMARK(BM_FlowTextPage);

// A user's whole way through the pager: every page forward, then the word.
void BM_RunPagerToAcceptance(benchmark::State& state) {
  const std::string& text = full_licence();
  int accepted = 1;
  for (auto _ : state) {
    HeadlessTerminal terminal;
    for (int page = 0; page < MAX_PAGES; ++page) terminal.pg_dn();
    terminal.type("agree").enter();
    Ui ui(terminal);
    AcceptanceField field = agree_field();
    RowBuffer buffer;
    accepted &= run_pager(ui, field, text.c_str(), static_cast<int>(text.size()), buffer);
    free_rows(buffer);
  }
  if (!accepted) state.SkipWithError("the pager did not accept the word");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RunPagerToAcceptance);

}  // namespace
}  // namespace bundlet
