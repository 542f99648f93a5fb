// Plain heap blocks for texts and buffers. The run's texts, screen rows and
// read buffers are allocated here, so that a failure shows the memory message
// instead of ending the process, and tests can make one fail on purpose. The
// strings and containers of the archive record, the tool and the doubles use
// the ordinary heap and are never made to fail.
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

// For tests: while it lives, the allocation after `successes` more
// successful ones fails, and every one after it. When it goes (or at end()),
// allocations succeed again as far as the heap allows; a guard made inside
// another one gives the outer one's failures back when it goes.
class FailingAllocations {
 public:
  explicit FailingAllocations(int successes);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Lets every allocation succeed again before the guard goes.
  void end();

 private:
  int outer_;
};

}  // namespace bundlet
