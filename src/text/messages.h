// The fixed texts that reach the error box. A pair of single quotes is a
// placeholder for fill_template.
#pragma once

namespace bundlet {

inline constexpr const char* MSG_MEMORY =
    "An error was encountered while trying to allocate memory.";
inline constexpr const char* MSG_OPEN =
    "The file '' could not be opened.";
inline constexpr const char* MSG_READ =
    "The copy program was unable to read the file ''.";
inline constexpr const char* MSG_INDEX =
    "The file index table contains errors.  Get a new copy of this program.";
inline constexpr const char* MSG_LICENCE_SIZE =
    "License Agreement exceeds the maximum size that can be supported.";
// The free-space message: its lead, the product's name, then its rest.
inline constexpr const char* MSG_SPACE_LEAD = "There is not enough space to copy the ";
inline constexpr const char* MSG_SPACE =
    " software files.  A minimum of '' bytes are required.";
inline constexpr const char* MSG_CREATE =
    "An error was encountered while trying to create a file.";
inline constexpr const char* MSG_WRITE =
    "An error was encountered while writing to the output file.";

// The names a bundle shows when it gives none of its own: the grantor on
// the notice, and what the messages call the files.
inline constexpr const char* DEFAULT_PUBLISHER = "Vantor";
inline constexpr const char* DEFAULT_PRODUCT = "Bundlet";

// Appended to every message by the error box.
inline constexpr const char* CLOSING_SENTENCE = "  The copy program cannot continue.";

}  // namespace bundlet
