// What a publisher gets wrong, and the one line (and status) that says what
// to do about it.
#include "tool/tool_test_kit.h"

namespace bundlet {
namespace {

// "%" stands for the scratch folder in the words and messages below.
std::string in_folder(const std::string& text, const std::string& folder) {
  // Replaces each '%' with the folder and a slash, so "%A.TXT" in folder /tmp/s becomes
  // /tmp/s/A.TXT.
  std::string expanded;
  for (char c : text) expanded += c == '%' ? folder + "/" : std::string(1, c);
  return expanded;
}

// Each ASCII character is followed by a zero byte, giving UTF-16 little-endian; `mark` puts the
// byte order mark FF FE first.
std::string utf16le(const std::string& ascii, bool mark) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

class Mistakes : public Tool {
 protected:
  // Writes one input file for each mistake the cases below make; some of them are sized to reach a
  // particular limit.
  void SetUp() override {
    Tool::SetUp();
    write("tabbed.txt", "\u2022\tinstall\n");
    write("notepad.txt", utf16le("Terms of use.\r\n", true));
    write("nomark.txt", utf16le("Terms of use.\r\n", false));
    write("windows.txt", "\x93Terms\x94 of use\x85\n");
    write("latin1.txt", "Terms of use, \xe9t\xe9.\n");
    write("word.rtf", "{\\rtf1\\ansi Terms of use.}");
    write("page.html", "\n<!DOCTYPE html>\n<html><body>Terms</body></html>\n");
    write("saved.pdf", "%PDF-1.7\n%binary");
    write("word.docx", std::string("PK\x03\x04", 4) + "rest");
    // 10 << 20 is 10485760 bytes. The description limit of 65534 allows 3 * 65534 + 3 = 196605
    // source bytes, so the file is refused by its size before it is read.
    write("nul.txt", std::string(10 << 20, '\0'));
    // That is 55 characters that code page 437 lacks: 20 are told one by one and 35 are counted in
    // a last line.
    write("bad-chars.txt", std::string(30, '\x01') + std::string(25, '\0'));
    write("big-long-name.sh", "#!/bin/sh\n");
    write("a/README", "a");
    write("b/README", "b");
    fs::create_directory(dir / "docs");
    // The file begins with the stub image but has no archive after it, so it is reported as
    // incomplete rather than as no bundle.
    write("TRUNCATED", STUB_IMAGE + std::string(1000, 'x'));
    write("NOTBUNDLE", std::string(100, 'n'));
    BundleSpec spec;
    spec.image = STUB_IMAGE;
    spec.description = spec.licence = spec.copyright = "t";
    spec.files = {{"DATA.BIN", std::string(5000, 'd')}};
    // The index says more than the file holds: a download cut short and
    // patched together, or a copy that lost a piece.
    BundleLayout layout = lay_out_bundle(spec);
    IndexRecord data = layout.records[FIRST_FILE_ENTRY];
    // Growing the size by 1048576 bytes puts the entry's end well past the end of the file.
    data.size += 1 << 20;
    rewrite_record(layout, FIRST_FILE_ENTRY, data);
    write("CUT", layout.bytes);
    cut_message = "bundlet: %CUT is incomplete: get a new copy (entry 4 (\"DATA.BIN\") ends at byte " +
                  std::to_string(data.offset + data.size) + ", the file has " +
                  std::to_string(layout.bytes.size()) + ")\n";
  }
  // The expected standard error for extracting CUT. It holds numbers computed in SetUp, so it
  // cannot be written inline in the cases.
  std::string cut_message;
};

TEST_F(Mistakes, EachGetsOneLineThatSaysWhatToDo) {
  const std::vector<std::string> pack_words = {
      "pack", "-o", "%OUT", "--description", "%desc.txt", "--licence", "%lic.txt",
      "--copyright", "%copy.txt", "--stub", "%STUB", "--publisher", "Demo Publisher"};
  // An extra word is replaced only where it matches a word already present exactly, and never for
  // --as. A joined form such as "--stub=%STUB" or "-o%OUT" is therefore added beside the standard
  // option.
  auto pack_with = [&](std::vector<std::string> extra) {
    std::vector<std::string> words = pack_words;
    for (const std::string& word : extra) {
      // A text option given again takes the place of the standard one.
      auto same = std::find(words.begin(), words.end(), word);
      // The erase also takes the value that follows the option, for example "--licence" together
      // with "%lic.txt".
      if (word.rfind("--", 0) == 0 && same != words.end() && word != "--as") {
        words.erase(same, same + 2);
      }
    }
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
  };
  struct Case {
    std::vector<std::string> words;
    std::string err;  // the whole of standard error, "%" for the folder
    int status;
  } cases[] = {
      // Texts from word processors and Windows editors.
      {pack_with({"--description", "%tabbed.txt", "%A.TXT"}),
       "bundlet: note: %tabbed.txt: 1 TAB stored as blanks up to the next multiple of 8 columns\n",
       0},
      {pack_with({"--licence", "%tabbed.txt", "%A.TXT"}),
       "bundlet: note: %tabbed.txt: 1 TAB stored as one blank each: the licence flows into rows "
       "of its own, so columns are not kept\n",
       0},
      {pack_with({"--licence", "%notepad.txt", "%A.TXT"}),
       "bundlet: note: %notepad.txt: read as UTF-16 (little-endian, with a byte order mark) and "
       "converted; saved as UTF-8 it needs no conversion\n",
       0},
      {pack_with({"--licence", "%nomark.txt", "%A.TXT"}),
       "bundlet: note: %nomark.txt: read as UTF-16 (little-endian, without a byte order mark) "
       "and converted; saved as UTF-8 it needs no conversion\n",
       0},
      {pack_with({"--licence", "%windows.txt", "%A.TXT"}),
       "bundlet: %windows.txt: not UTF-8 (line 1, column 1: byte 93); it looks like "
       "Windows-1252: save it as UTF-8\n",
       1},
      {pack_with({"--copyright", "%latin1.txt", "%A.TXT"}),
       "bundlet: %latin1.txt: not UTF-8 (line 1, column 15: byte E9); it looks like Latin-1 or "
       "Windows-1252: save it as UTF-8\n",
       1},
      {pack_with({"--licence", "%word.rtf", "%A.TXT"}),
       "bundlet: %word.rtf: not plain text but an RTF document: save it as plain text (UTF-8)\n",
       1},
      {pack_with({"--licence", "%page.html", "%A.TXT"}),
       "bundlet: %page.html: not plain text but an HTML page: save it as plain text (UTF-8)\n", 1},
      {pack_with({"--description", "%saved.pdf", "%A.TXT"}),
       "bundlet: %saved.pdf: not plain text but a PDF document: save it as plain text (UTF-8)\n",
       1},
      {pack_with({"--licence", "%word.docx", "%A.TXT"}),
       "bundlet: %word.docx: not plain text but a ZIP file (a .docx or .odt document?): save it "
       "as plain text (UTF-8)\n",
       1},
      // The size of a text is told before any character in it.
      {pack_with({"--description", "%nul.txt", "%A.TXT"}),
       "bundlet: %nul.txt is 10485760 bytes, far too large: a description holds at most 65534 "
       "bytes in code page 437\n",
       1},
      // Command-line conventions.
      {{"pack", "--level", "9"},
       "bundlet: unknown option '--level'\nTry 'bundlet pack --help'.\n", 2},
      {{"list", "-x", "%OUT"}, "bundlet: unknown option '-x'\nTry 'bundlet list --help'.\n", 2},
      {{"unpack"}, "bundlet: unknown command 'unpack'\nTry 'bundlet --help'.\n", 2},
      {{"pack", "--as", "X", "%A.TXT"},
       "bundlet: --as NAME follows the FILE it names: pack FILE --as NAME\n"
       "Try 'bundlet pack --help'.\n",
       2},
      {{"extract", "%OUT", "--overwrite=yes"},
       "bundlet: option '--overwrite' takes no value\nTry 'bundlet extract --help'.\n", 2},
      {{"help", "pack", "list"}, "bundlet: help takes one COMMAND\nTry 'bundlet help --help'.\n",
       2},
      {pack_with({"-o%OUT", "--stub=%STUB", "%A.TXT"}), "", 0},
      {pack_with({"--accept-word", "", "%A.TXT"}),
       "bundlet: --accept-word: the word is empty; leave the option out to accept with ENTER "
       "alone\n",
       1},
      {pack_with({"--accept-word= AGREE ", "%A.TXT"}),
       "bundlet: --accept-word ' AGREE ': blanks before or after the word cannot be seen on "
       "screen; give the word alone\n",
       1},
      // Files a bundle cannot carry as they are.
      {pack_with({"%docs"}),
       "bundlet: %docs is a folder: a bundle carries flat files; to ship a tree, pack a tarball "
       "of it (tar -czf docs.tar.gz %docs) and a README that says how to unpack it\n",
       1},
      {pack_with({"%a/README", "%b/README"}),
       "bundlet: file name \"README\" is given twice: %a/README and %b/README; store one under "
       "another name with --as NAME\n",
       1},
      {pack_with({"%big-long-name.sh"}),
       "bundlet: file name \"big-long-name.sh\" is longer than 12 bytes; store it under another "
       "name: pack ... %big-long-name.sh --as NAME\n",
       1},
      {pack_with({"%big-long-name.sh", "--as", "SETUP.SH", "%a/README", "--as=README.A",
                  "%b/README"}),
       "", 0},
      // Bundles that are none, or no longer whole.
      {{"list", "%NOTBUNDLE"}, "bundlet: %NOTBUNDLE is not a bundle (no archive at its end)\n", 1},
      {{"verify", "%TRUNCATED"},
       "bundlet: %TRUNCATED is incomplete: get a new copy (the archive at its end is missing)\n",
       1},
      {{"extract", "%CUT", "--accept-licence"}, cut_message, 1},
  };
  const std::string folder = dir.string();
  // Expands the folder in both the words and the expected error. It labels any failure with the
  // command and its last word, and removes OUT so that each case starts without a bundle from the
  // one before.
  for (const Case& c : cases) {
    std::vector<std::string> words;
    for (const std::string& word : c.words) words.push_back(in_folder(word, folder));
    Result result = run(words);
    std::string shown = words[0] + " " + (words.size() > 1 ? words.back() : "");
    EXPECT_EQ(result.err, in_folder(c.err, folder)) << shown;
    EXPECT_EQ(result.status, c.status) << shown;
    fs::remove(dir / "OUT");
  }
}

TEST_F(Mistakes, ATextWithManyBadCharactersTellsTheFirstTwenty) {
  Result result = pack({"--description", path("bad-chars.txt"), path("A.TXT")});
  EXPECT_EQ(result.status, 1);
  std::istringstream lines(result.err);
  std::vector<std::string> told;
  for (std::string line; std::getline(lines, line);) told.push_back(line);
  // The 21 lines are the first 20 characters refused plus one line counting the rest.
  ASSERT_EQ(told.size(), 21u) << result.err;
  // A refused character is placed as line:column, here the first character of the first line.
  EXPECT_EQ(told[0], "bundlet: " + path("bad-chars.txt") +
                         ":1:1: character U+0001 is not in code page 437");
  EXPECT_EQ(told[20], "bundlet: " + path("bad-chars.txt") +
                          ": and 35 more characters that code page 437 lacks");
}

TEST_F(Mistakes, VersionAndHelpOfHelp) {
  for (const char* word : {"--version", "-V"}) {
    Result version = run({word});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 only matches at the start, so the output must begin with the version
    // line.
    EXPECT_EQ(version.out.rfind("bundlet " BUNDLET_VERSION_TEXT "\nbundle format: ", 0), 0u)
        << version.out;
  }
  Result help = run({"help", "help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: bundlet help [COMMAND]\n", 0), 0u) << help.out;
}

}  // namespace
}  // namespace bundlet
