// A bundle inspected without a terminal: `bundlet list` and `bundlet verify`
// and a bundle's own --list and --verify are these functions.
#pragma once

#include <string>

#include "driver/unattended_install.h"

namespace bundlet {

// "entry N ("NAME")", the name escaped, as messages about an entry say it.
std::string entry_words(const Archive& archive, int entry);

// What is wrong with a damaged extension block, in words.
std::string block_damage(BlockFault fault);

// A DOS date and time as "YYYY-MM-DD hh:mm:ss"; "-" for none.
std::string date_and_time(uint16_t date, uint16_t time);

// "image", "description", "licence", "copyright" or "file".
const char* role_of(int entry);

// Why read_index refused the bundle, in words for whoever handles it;
// `message` is the run's own, used when the index names no fault.
std::string index_refusal(const Archive& archive, const std::string& message);

// The acceptance word of the licence header, cut as the run cuts it. 0
// after a failed read.
int read_accept_word(Archive& archive, bool& has_word, std::string& word);

// The rows of a list: every entry with its size, date, mode and role (`wide`
// adds offsets and checksums), then the acceptance word.
void list_rows(const Archive& archive, bool has_word, const std::string& word, bool wide,
               LineOutput& output);

// Why the run would refuse the bundle, though its index reads (a licence
// over the limit, a text it cannot read, an image without the stub's mark);
// "" when it would run. A failed read gives the message `report` kept.
std::string run_refusal(Archive& archive, const KeptReport& report);

// Whether the bytes of `entry` are those the extension block records. 0
// after a failed read (the archive's report has the message).
int entry_matches(Archive& archive, int entry, bool& same);

// The list of the bundle, its acceptance word read. The exit status.
int list_bundle(UnattendedBundle& bundle, LineOutput& output);

// Checks that the bundle will run and recomputes every checksum; "ok", or
// each problem on `err`. The exit status.
int verify_bundle(UnattendedBundle& bundle, LineOutput& output);

}  // namespace bundlet
