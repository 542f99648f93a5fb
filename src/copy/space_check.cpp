#include <cstdint>
#include <string>

#include "copy/copy.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace bundlet {

namespace {

// Whole clusters that hold `size` bytes; an empty file needs none. A
// cluster size of 0 (unknown) counts in bytes.
uint64_t clusters_for(uint64_t size, uint32_t bytes_per_cluster) {
  if (bytes_per_cluster == 0) return size;
  return (size + bytes_per_cluster - 1) / bytes_per_cluster;
}

}  // namespace

void format_count(uint64_t value, char* output) {
  if (value <= INT32_MAX) {
    format_long(static_cast<int32_t>(value), output);
    return;
  }
  int n = 0;
  do {
    output[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  output[n] = '\0';
  reverse_text(output);
}

void report_space_needed(Ui& ui, uint64_t bytes) {
  char number[24];
  format_count(bytes, number);
  // The number goes into the template before the product's name joins it,
  // so that nothing in the name is taken for a placeholder.
  Text rest = fill_template(MSG_SPACE, number);
  if (!rest) {
    ui.error_box(MSG_MEMORY);
    return;
  }
  std::string message = std::string(MSG_SPACE_LEAD) + ui.product_name() + rest.get();
  ui.error_box(message.c_str());
}

int check_disk_space(const Archive& archive, FileLayer& files, Ui& ui, uint64_t& payload_total) {
  uint64_t free_clusters = 0;
  uint32_t bytes_per_cluster = 0;
  files.disk_free(&free_clusters, &bytes_per_cluster);

  uint64_t needed = 0;
  payload_total = 0;
  for (int i = FIRST_FILE_ENTRY; i < archive.index.entry_count; ++i) {
    uint32_t size = archive.index.records[i].size;
    payload_total += size;
    needed += clusters_for(size, bytes_per_cluster);
  }
  if (free_clusters >= needed) return 1;
  uint64_t unit = bytes_per_cluster == 0 ? 1 : bytes_per_cluster;
  report_space_needed(ui, needed * unit);
  return 0;
}

}  // namespace bundlet
