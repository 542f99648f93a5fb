// Plain heap blocks for texts and buffers. Every allocation of the run goes
// through here so that a failure shows the memory message instead of ending
// the process, and tests can make an allocation fail on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace bundlet {

using Text = std::unique_ptr<char[]>;
using Block = std::unique_ptr<uint8_t[]>;

// Null when the block cannot be had.
Text allocate_text(size_t bytes);
Block allocate_block(size_t bytes);

// Test hook: the allocation after `successes` more successful ones fails,
// and every one after it too until the next call. A negative count (the
// default) lets every allocation succeed that the heap allows.
void fail_allocations_after(int successes);

}  // namespace bundlet
