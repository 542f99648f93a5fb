/*
 * Turns a packed DOS date and time into a time_t, read as local time through mktime, after
 * rejecting fields that name no real calendar moment.
 */
#include "platform/local_time.h"

#include "platform/dos_time.h"

namespace bundlet {
namespace {

int days_in_month(int year, int month) {
  static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is leap, 2100 is not.
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

}  // namespace

bool dos_local_time(uint16_t date, uint16_t time, time_t* result) {
  DosMoment moment = unpack_dos_time(date, time);
  if (moment.month < 1 || moment.month > 12 || moment.day < 1 ||
      moment.day > days_in_month(moment.year, moment.month)) {
    return false;
  }
  // Packed seconds run up to 62 (31 * 2), so 60 and 62 are refused here.
  if (moment.hour > 23 || moment.minute > 59 || moment.second > 59) return false;
  tm local{};
  local.tm_year = moment.year - 1900;
  local.tm_mon = moment.month - 1;
  local.tm_mday = moment.day;
  local.tm_hour = moment.hour;
  local.tm_min = moment.minute;
  local.tm_sec = moment.second;
  // -1 lets mktime decide whether daylight saving time applies.
  local.tm_isdst = -1;
  *result = mktime(&local);
  return *result != time_t(-1);
}

}  // namespace bundlet
