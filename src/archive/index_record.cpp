// The 25-byte index record and the names it carries.
#include <cstring>

#include "archive/archive.h"

namespace bundlet {
namespace {

uint32_t read_u32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t read_u16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void write_u32(uint32_t value, uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void write_u16(uint16_t value, uint8_t* bytes) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

IndexRecord decode_record(const uint8_t* bytes) {
  IndexRecord record;
  std::memcpy(record.name, bytes, 13);
  // A damaged record may lack the NUL at 12; every user of the name relies on it.
  record.name[12] = '\0';
  record.size = read_u32(bytes + 13);
  record.offset = read_u32(bytes + 17);
  record.date = read_u16(bytes + 21);
  record.time = read_u16(bytes + 23);
  return record;
}

void encode_record(const IndexRecord& record, uint8_t* bytes) {
  std::memcpy(bytes, record.name, 13);
  write_u32(record.size, bytes + 13);
  write_u32(record.offset, bytes + 17);
  write_u16(record.date, bytes + 21);
  write_u16(record.time, bytes + 23);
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
