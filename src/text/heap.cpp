#include "text/heap.h"

#include <new>

namespace bundlet {

namespace {

// The one piece of process-wide state of the heap, owned by this file and
// set only through FailingAllocations (the tests): how many
// more allocations succeed before every one fails; -1, as in every real
// run, when none is made to fail. Single-threaded, as the run is.
int successes_left = -1;

// False when a FailingAllocations guard says this allocation fails.
bool allocation_allowed() {
  if (successes_left < 0) return true;
  if (successes_left == 0) return false;
  --successes_left;
  return true;
}

}  // namespace

Text allocate_text(size_t bytes) {
  if (!allocation_allowed()) return nullptr;
  return Text(new (std::nothrow) char[bytes]);
}

Block allocate_block(size_t bytes) {
  if (!allocation_allowed()) return nullptr;
  return Block(new (std::nothrow) uint8_t[bytes]);
}

FailingAllocations::FailingAllocations(int successes) : outer_(successes_left) {
  successes_left = successes;
}

FailingAllocations::~FailingAllocations() { successes_left = outer_; }

void FailingAllocations::end() { successes_left = -1; }

}  // namespace bundlet
