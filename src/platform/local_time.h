// DOS dates and times (dos_time.h) read as the local time of this system.
#pragma once

#include <cstdint>
#include <ctime>

namespace bundlet {

// The moment a DOS date and time name in local time; false when they name
// no real moment (month 0, 31 February, hour 25, ...).
bool dos_local_time(uint16_t date, uint16_t time, time_t* result);

}  // namespace bundlet
