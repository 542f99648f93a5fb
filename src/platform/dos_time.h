// The DOS date and time that index records carry and files are given: date
// bits 15-9 year - 1980, 8-5 month, 4-0 day; time bits 15-11 hours, 10-5
// minutes, 4-0 seconds / 2.
#pragma once

#include <cstdint>

namespace bundlet {

struct DosMoment {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;  // rounded down to even when packed
};

// Packs `moment`; false, with 0 and 0, when its year lies outside 1980-2107.
inline bool pack_dos_time(const DosMoment& moment, uint16_t& date, uint16_t& time) {
  date = 0;
  time = 0;
  if (moment.year < 1980 || moment.year > 2107) return false;
  date = static_cast<uint16_t>((moment.year - 1980) << 9 | moment.month << 5 | moment.day);
  time = static_cast<uint16_t>(moment.hour << 11 | moment.minute << 5 | moment.second / 2);
  return true;
}

// The fields of a DOS date and time, as stored; nothing is checked.
inline DosMoment unpack_dos_time(uint16_t date, uint16_t time) {
  DosMoment moment;
  moment.year = 1980 + (date >> 9);
  moment.month = (date >> 5) & 0x0F;
  moment.day = date & 0x1F;
  moment.hour = time >> 11;
  moment.minute = (time >> 5) & 0x3F;
  moment.second = (time & 0x1F) * 2;
  return moment;
}

}  // namespace bundlet
