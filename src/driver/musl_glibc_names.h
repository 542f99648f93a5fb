// Read first by every file of a program built on musl (bundlet-sfx and the
// test of its runtime): the two glibc names that libstdc++'s headers, which
// were configured on glibc, use. Nothing else of glibc is assumed.
#pragma once

// glibc's version test; musl is no glibc of any version.
#define __GLIBC_PREREQ(major, minor) 0

// glibc's internal name of the POSIX locale_t, which musl declares under its
// POSIX name only (the stub uses no locale; the headers still name the type).
#define __locale_t locale_t
