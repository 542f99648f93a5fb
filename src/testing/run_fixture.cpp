/*
 * Puts a bundle on the fixture's in-memory disk and reads its index through the fault layer, or
 * fills the index straight from records.
 */
#include "testing/run_fixture.h"

namespace bundlet {

int RunFixture::load(const BundleLayout& bundle, const std::string& own_path) {
  layout = bundle;
  disk.add_file(own_path, layout.bytes);
  return read(own_path);
}

int RunFixture::read(const std::string& own_path) {
  return read_index(archive, own_path.c_str(), own_path.c_str());
}

void RunFixture::index(const std::vector<IndexRecord>& file_records) {
  // Two records fill FIRST_FILE_ENTRY and the entry after it, and entry_count ends one past the
  // last record.
  int entry = FIRST_FILE_ENTRY;
  for (const IndexRecord& record : file_records) archive.index.records[entry++] = record;
  archive.index.entry_count = entry;
}

}  // namespace bundlet
