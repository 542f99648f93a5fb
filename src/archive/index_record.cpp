// The 25-byte index record and the names it carries.
#include <cstring>

#include "archive/archive.h"
#include "archive/little_endian.h"

namespace bundlet {

IndexRecord decode_record(const uint8_t* bytes) {
  IndexRecord record;
  std::memcpy(record.name, bytes, 13);
  // A damaged record may lack the NUL at 12; every user of the name relies on it.
  record.name[12] = '\0';
  record.size = static_cast<uint32_t>(read_le(bytes + 13, 4));
  record.offset = static_cast<uint32_t>(read_le(bytes + 17, 4));
  record.date = static_cast<uint16_t>(read_le(bytes + 21, 2));
  record.time = static_cast<uint16_t>(read_le(bytes + 23, 2));
  return record;
}

void encode_record(const IndexRecord& record, uint8_t* bytes) {
  std::memcpy(bytes, record.name, 13);
  write_le(record.size, bytes + 13, 4);
  write_le(record.offset, bytes + 17, 4);
  write_le(record.date, bytes + 21, 2);
  write_le(record.time, bytes + 23, 2);
}

std::string program_name_of(const char* start_path, const char* own_path) {
  const char* name = start_path ? base_name(start_path) : "";
  if (*name == '\0' && own_path) name = base_name(own_path);
  return name;
}

bool safe_file_name(const char* name) {
  std::string trimmed = trimmed_name(name);
  if (trimmed.empty() || trimmed == "." || trimmed == "..") return false;
  return trimmed.find('/') == std::string::npos;
}

}  // namespace bundlet
