/*
 * Builds the repeatable inputs the benchmarks share: licence prose made from a fixed set of
 * paragraphs wrapped greedily at 72 columns with CR LF, pseudo-random payload bytes from a seeded
 * xorshift generator, and file sizes spread over rising weights. payload_spec joins these into one
 * BundleSpec, calling licence_prose for its licence and payload_share then fill_payload for each
 * file, so equal arguments give equal bundles. write_whole_file puts a byte string on disk and
 * throws when the stream fails.
 */
#include "bench_fixtures.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace bundlet {

namespace {

// A word joins the current line only while the line, one space and the word stay within this many
// characters.
constexpr int WRAP_COLUMN = 72;

// Paragraphs in the register of a software licence; sections cycle through
// them with their own numbers.
const char* const PARAGRAPHS[] = {
    "This License Agreement is a legal agreement between you, either an individual or a "
    "single entity, and the publisher of the software product that accompanies it, which "
    "includes computer software and may include associated media, printed materials and "
    "online or electronic documentation.",
    "By installing, copying or otherwise using the software product, you agree to be bound "
    "by the terms of this agreement.  If you do not agree to the terms of this agreement, "
    "do not install or use the software product; you may return it to your place of "
    "purchase for a full refund.",
    "The software product is protected by copyright laws and international copyright "
    "treaties, as well as other intellectual property laws and treaties.  The software "
    "product is licensed, not sold.",
    "You may install and use one copy of the software product on a single computer.  You "
    "may also store or install a copy of the software product on a storage device, such as "
    "a network server, used only to install or run the software product on your other "
    "computers over an internal network; however, you must acquire and dedicate a licence "
    "for each separate computer on which the software product is installed or run from "
    "the storage device.",
    "You may not reverse engineer, decompile or disassemble the software product, except "
    "and only to the extent that such activity is expressly permitted by applicable law "
    "notwithstanding this limitation.",
    "Without prejudice to any other rights, the publisher may terminate this agreement if "
    "you fail to comply with its terms and conditions.  In such event, you must destroy "
    "all copies of the software product and all of its component parts.",
    "The publisher warrants that the software product will perform substantially in "
    "accordance with the accompanying written materials for a period of ninety days from "
    "the date of receipt.  Any implied warranties on the software product are limited to "
    "ninety days.",
    "To the maximum extent permitted by applicable law, in no event shall the publisher or "
    "its suppliers be liable for any special, incidental, indirect or consequential "
    "damages whatsoever, including, without limitation, damages for loss of business "
    "profits, business interruption, loss of business information or any other pecuniary "
    "loss, arising out of the use of or inability to use the software product.",
};
// The modulus by which sections pick their paragraphs.
constexpr int PARAGRAPH_COUNT = sizeof(PARAGRAPHS) / sizeof(PARAGRAPHS[0]);

// Greedy wrap of one paragraph into lines ended by CR LF.
std::string wrap(const std::string& paragraph) {
  std::string out;
  size_t line_start = 0;
  size_t word = 0;
  while (word < paragraph.size()) {
    // A word runs up to the next space, or to the end of the paragraph when no space follows.
    size_t end = paragraph.find(' ', word);
    if (end == std::string::npos) end = paragraph.size();
    // line_start is the offset just after the last CR LF appended, so this is the length of the
    // line being built.
    size_t line_length = out.size() - line_start;
    // The first word of a line is never broken, even when longer than the column; for example, a
    // 60-character line and a 12-character word give 60 + 1 + 12 = 73 > 72, so the word starts a
    // new line.
    if (line_length > 0 && line_length + 1 + (end - word) > WRAP_COLUMN) {
      out += "\r\n";
      line_start = out.size();
    } else if (line_length > 0) {
      out += ' ';
    }
    out.append(paragraph, word, end - word);
    // Runs of spaces, such as the double spaces after full stops, are skipped, so words on a line
    // are joined by one space; npos means only trailing spaces remain.
    word = paragraph.find_first_not_of(' ', end);
    if (word == std::string::npos) break;
  }
  // The last line is ended too; an empty paragraph yields just CR LF.
  return out + "\r\n";
}

}  // namespace

std::string licence_prose(size_t bytes) {
  std::string text;
  // Whole sections are appended until the text reaches at least `bytes`; with `bytes` of 0 the
  // loop never runs.
  for (int section = 1; text.size() < bytes; ++section) {
    std::string heading = std::to_string(section) + ". SECTION " + std::to_string(section);
    text += heading + "\r\n\r\n";
    // Each paragraph is followed by a blank line, since wrap already ends its last line; section 1
    // uses paragraphs 0 and 3, section 2 uses 1 and 6.
    text += wrap(PARAGRAPHS[(section - 1) % PARAGRAPH_COUNT]) + "\r\n";
    text += wrap(PARAGRAPHS[(section * 3) % PARAGRAPH_COUNT]) + "\r\n";
  }
  // The cut may fall mid-word or between CR and LF.
  text.resize(bytes);
  return text;
}

void fill_payload(char* bytes, size_t count, uint64_t seed) {
  // xorshift64: fast, and incompressible enough that no layer can cheat.
  uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  for (size_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Each step keeps only the low byte of the state.
    bytes[i] = static_cast<char>(state);
  }
}

uint64_t payload_share(uint64_t total, int files, int index) {
  // Weights 1..files, so the sizes differ; the last file takes the rest.
  uint64_t weights = uint64_t(files) * (files + 1) / 2;
  uint64_t used = 0;
  // Sum of the earlier files' shares, each rounded down.
  for (int i = 0; i < index; ++i) used += total * (i + 1) / weights;
  // For total 100 over 3 files the weights sum to 6, giving 16, 33 and the remainder 100 - 49 =
  // 51, so the shares always add up to `total`.
  return index == files - 1 ? total - used : total * (index + 1) / weights;
}

BundleSpec payload_spec(uint64_t total, int files) {
  BundleSpec spec;
  spec.image = std::string(4096, '\x7f');
  spec.description = "Benchmark payload";
  spec.copyright = "Copyright (c) the Bundlet authors";
  spec.accept_word = "AGREE";
  spec.licence = licence_prose(LICENCE_SIZE_LIMIT - 9);  // "@AGREE@\r\n" is 9 bytes
  for (int i = 0; i < files; ++i) {
    BundleFile file;
    file.name = "PART" + std::to_string(i) + ".BIN";
    file.bytes.resize(payload_share(total, files, i));
    // The seed i + 1 gives each file its own pattern.
    fill_payload(file.bytes.data(), file.bytes.size(), i + 1);
    file.date = PAYLOAD_DATE;
    file.time = PAYLOAD_TIME;
    spec.files.push_back(std::move(file));
  }
  return spec;
}

void write_whole_file(const std::filesystem::path& path, const std::string& bytes) {
  // trunc discards anything already at `path`.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check after the write also catches a failed open, since a stream that did not open stays
  // failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace bundlet
