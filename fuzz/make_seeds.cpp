// Writes the seed corpus of the fuzz targets: small data sets compiled from
// a few rows of the sample directory and cut-down reference tables, update
// packages and texts.  Run from the build: make_fuzz_seeds <source tree>
// <corpus folder>; the seeds it writes are checked in.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "branch_csv.h"
#include "branch_texts_builder.h"
#include "compile.h"
#include "dataset_writer.h"
#include "format/reader.h"
#include "present/branch_texts_format.h"
#include "search/free_text_rows_format.h"
#include "search_index_builder.h"
#include "fuzz_support.h"
#include "packer.h"
#include "search_indexes.h"
#include "signature_key.h"

namespace {

// A file that cannot be opened gives an empty string and no message. someBranches and rowsStarting
// then throw at all.at(0), because they need a header row, while everyNth returns an empty table.
std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rows lose their "\n" but keep a "\r" if the file has one. A newline at the very end adds no
// empty row, and an empty text gives an empty list.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void writeText(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Stops the whole program at the first seed that cannot be written, so callers need no check of
// their own. Seeds written before that stay on disk.
void writeSeed(const std::string &path, const std::vector<uint8_t> &bytes) {
  if (!qevfuzz::writeFile(path, bytes)) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
  std::cout << path << ": " << bytes.size() << " bytes\n";
}

std::vector<uint8_t> bytesOf(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The header row, the first rows and the rows whose sort code starts with
// one of `prefixes`.
std::string someBranches(const std::string &csv, const std::vector<std::string> &prefixes, size_t first) {
  // The split is by line and the match is on the start of the raw line, so the sort code must be
  // the first column, without quotes, and no field may hold a line break. An empty text makes
  // at(0) throw.
  const std::vector<std::string> all = lines(csv);
  std::string out = all.at(0) + "\n";
  // Row 0 is the header, so `first` counts data rows: 2 keeps rows 1 and 2 whatever their code,
  // and 0 keeps only the prefix matches.
  for (size_t i = 1; i < all.size(); ++i) {
    bool take = i <= first;
    // Gathered into one flag so that a row matching several prefixes is still written once. A row
    // shorter than the prefix simply does not match.
    for (const std::string &p : prefixes) take = take || all[i].compare(0, p.size(), p) == 0;
    if (take) out += all[i] + "\n";
  }
  return out;
}

// Every `step`th row of a table (and its header row when it has one).
std::string everyNth(const std::string &text, size_t step, bool header) {
  // The row number counts from the top of the file, header included. With step 40 rows 0, 40, 80
  // and so on are kept, so row 0 stays even when `header` is false. The step must not be 0, as it
  // is a divisor.
  const std::vector<std::string> all = lines(text);
  std::string out;
  for (size_t i = 0; i < all.size(); ++i)
    if ((header && i == 0) || i % step == 0) out += all[i] + "\n";
  return out;
}

// Keeps the header and the rows that begin with one of `codes`. Unlike someBranches it writes a
// row once for each code that matches, so no code may be repeated or be the start of another; the
// two-letter country codes passed by main meet this.
std::string rowsStarting(const std::string &text, const std::vector<std::string> &codes) {
  const std::vector<std::string> all = lines(text);
  std::string out = all.at(0) + "\n";
  for (size_t i = 1; i < all.size(); ++i)
    for (const std::string &c : codes)
      if (all[i].compare(0, c.size(), c) == 0) out += all[i] + "\n";
  return out;
}

// Prints every error the compiler collected and ends the program, so a caller that gets an image
// back can use it without a check.
qevbuild::DatasetImage compile(const qevbuild::CompileInputs &inputs) {
  qevbuild::DatasetImage image;
  std::vector<std::string> errors;
  if (!qevbuild::compileDataSet(inputs, &image, &errors)) {
    for (const std::string &e : errors) std::cerr << e << "\n";
    std::exit(1);
  }
  return image;
}

// The packer's own way to a package, with the same exit on failure as compile; shapes it does not
// produce come from rawPackage instead.
std::vector<uint8_t> package(int32_t release, const std::vector<qevpack::PackageEntry> &entries, size_t chunk) {
  std::vector<uint8_t> out;
  std::string error;
  if (!qevpack::buildPackage(release, entries, chunk, &out, &error)) {
    std::cerr << error << "\n";
    std::exit(1);
  }
  return out;
}

// Builds a little-endian u16 length, then that many bytes of text and flags, then the data-set
// pair in the rest. Each text ends in a newline, also an empty one, so the six fields keep their
// places. For the "uk_account" seed the texts have 16 + 5 + 6 + 8 characters, plus 6 newlines and
// 2 flag bytes, which makes 43: the input starts with the bytes 43, 0.
std::vector<uint8_t> validateSeed(const std::vector<std::string> &texts, uint16_t flags,
                                  const qevbuild::DatasetImage &image) {
  std::string joined;
  for (const std::string &t : texts) joined += t + "\n";
  // The flags go inside the counted part, as its last two bytes with the low one first, so they
  // must be added before the size is taken.
  joined += static_cast<char>(flags & 0xFF);
  joined += static_cast<char>(flags >> 8);
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(joined.size()));
  out.push_back(static_cast<uint8_t>(joined.size() >> 8));
  for (char c : joined) out.push_back(static_cast<uint8_t>(c));
  const std::vector<uint8_t> set = qevfuzz::joinDataset(image.bacs, image.bacsi);
  out.insert(out.end(), set.begin(), set.end());
  return out;
}

// Packages for the signature target: signed by the key it trusts, not
// signed, signed by its other key, altered after signing, and too short to
// hold a signature.
void writeSignatureSeeds(const std::string &corpus) {
  const std::vector<uint8_t> signer = qevfuzz::fixedKeys(0).secretKey, other = qevfuzz::fixedKeys(1).secretKey;
  const std::vector<uint8_t> plain =
      package(11, {{"bacs.qev", bytesOf("signed data set"), ""}, {"notes.txt", bytesOf("release 11"), ""}}, 8);
  // Both are copies because signPackage works on the package in place; `plain` has to stay
  // unsigned for its own seed.
  std::vector<uint8_t> good = plain, byOther = plain;
  if (signer.empty() || other.empty() || !qevpack::signPackage(&good, signer) ||
      !qevpack::signPackage(&byOther, other)) {
    std::cerr << "cannot sign the signature seeds\n";
    std::exit(1);
  }
  std::vector<uint8_t> altered = good;
  // Flips one bit of the last byte after signing, so the length stays that of the signed package
  // and only the content differs.
  altered.back() ^= 0x20;
  writeSeed(corpus + "signature/signed", good);
  writeSeed(corpus + "signature/unsigned", plain);
  writeSeed(corpus + "signature/other_key", byOther);
  writeSeed(corpus + "signature/altered", altered);
  writeSeed(corpus + "signature/short", std::vector<uint8_t>(good.begin(), good.begin() + 60));
}

// ---- Update packages ---------------------------------------------------------

// A package written field by field, for shapes the packer does not make.
struct RawEntry {
  std::string location, name;
  std::vector<uint8_t> bytes;
  // Plain bytes per chunk, before compression. It must be above 0: rawPackage moves forward by
  // this amount, and 0 would keep its loop on the same spot for ever.
  size_t chunk = 4096;
};

// Low byte first: 300 becomes 2C 01 00 00.
void putLE32(std::vector<uint8_t> &p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Layout: a 272-byte header, then for each entry the location and the name, each behind its u32
// length, 16 zero bytes, the chunks, and a u32 0. A chunk is its packed size, its plain size and
// the zlib data. updateSeeds and refusedUpdateInputs compute byte offsets from this layout, so a
// change here must be carried over to their sums.
std::vector<uint8_t> rawPackage(int32_t release, const std::vector<RawEntry> &entries, bool endMarker) {
  std::vector<uint8_t> p;
  putLE32(p, static_cast<uint32_t>(release));
  // 4 bytes of release and 268 zeros make the 272 that the offsets below start from.
  p.resize(p.size() + 268, 0);
  for (const RawEntry &e : entries) {
    putLE32(p, static_cast<uint32_t>(e.location.size()));
    p.insert(p.end(), e.location.begin(), e.location.end());
    putLE32(p, static_cast<uint32_t>(e.name.size()));
    p.insert(p.end(), e.name.begin(), e.name.end());
    p.resize(p.size() + 16, 0);
    // An entry without bytes skips the loop and has only its closing 0. The last chunk may be
    // shorter: 215 bytes at 64 a chunk give 64, 64, 64 and 23.
    for (size_t at = 0; at < e.bytes.size(); at += e.chunk) {
      const size_t n = std::min(e.chunk, e.bytes.size() - at);
      // On the way in `packed` is the room in the buffer, at its worst-case size; compress2 then
      // sets it to the bytes really used. That is why only the first `packed` bytes of `buf` are
      // copied.
      uLongf packed = compressBound(static_cast<uLong>(n));
      std::vector<uint8_t> buf(packed);
      if (compress2(buf.data(), &packed, e.bytes.data() + at, static_cast<uLong>(n), 9) != Z_OK) std::exit(1);
      putLE32(p, static_cast<uint32_t>(packed));
      putLE32(p, static_cast<uint32_t>(n));
      p.insert(p.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(packed));
    }
    // Stands where the next chunk's packed size would be, and so ends the entry.
    putLE32(p, 0);
  }
  // Stands where the next entry's location length would be. Without it a caller can append a
  // further entry by hand, as updateSeeds does.
  if (endMarker) putLE32(p, 0);
  return p;
}

// Takes the package by value, so one whole package can be cut at several places. `n` must not
// exceed its size, or resize would add zeros instead of cutting.
std::vector<uint8_t> cutAt(std::vector<uint8_t> p, size_t n) {
  p.resize(n);
  return p;
}

// Packages every install must get right today.
void updateSeeds(const std::string &dir, const qevbuild::DatasetImage &few) {
  const std::vector<uint8_t> notes = bytesOf("release notes\n");
  writeSeed(dir + "dataset_and_notes",
            rawPackage(11, {{"bacs.qev", "bacs.qev", few.bacs, 65536}, {"bacsi.qev", "bacsi.qev", few.bacsi, 65536},
                            {"/sdcard/notes.txt", "notes.txt", notes}},
                       true));
  // An entry without chunks, an entry of one byte a chunk, and no end marker:
  // the package stops where the next entry would begin.
  writeSeed(dir + "no_end_marker",
            rawPackage(12, {{"empty.dat", "empty.dat", {}}, {"bytes.dat", "bytes.dat", bytesOf("abcdef"), 1}}, false));
  // The name length 0 ends the package, even with an entry after it.
  std::vector<uint8_t> stop = rawPackage(13, {{"a.txt", "a.txt", notes}}, false);
  // A location of three bytes, "xyz", followed by a name length of 0. The package was made without
  // an end marker, so these bytes sit exactly where an entry begins.
  putLE32(stop, 3);
  stop.insert(stop.end(), {'x', 'y', 'z'});
  putLE32(stop, 0);
  const std::vector<uint8_t> after = rawPackage(0, {{"b.txt", "b.txt", notes}}, true);
  // Skips the 272-byte header of the second package, so that only its entry and end marker follow
  // the zero name length.
  stop.insert(stop.end(), after.begin() + 272, after.end());
  writeSeed(dir + "name_length_ends", stop);
  // A chunk that inflates to less than it claims.
  std::vector<uint8_t> shortChunk = rawPackage(14, {{"c.txt", "c.txt", notes}}, true);
  // Offset 306, the packed size of the first chunk, when location and name have five characters
  // each, as "c.txt" and "g.txt" do. The plain size follows 4 bytes later. Longer or shorter names
  // in these two seeds would need another sum.
  const size_t chunkHeader = 272 + 4 + 5 + 4 + 5 + 16;
  // The notes are 14 bytes long, so the claim becomes 15 while the zlib data still inflates to 14.
  shortChunk[chunkHeader + 4] = static_cast<uint8_t>(shortChunk[chunkHeader + 4] + 1);
  writeSeed(dir + "chunk_claims_more", shortChunk);
  // A chunk that claims 0 bytes and holds one.
  std::vector<uint8_t> longChunk = rawPackage(15, {{"g.txt", "g.txt", bytesOf("b")}}, true);
  // Clears only the plain size. The packed size stays above 0, so the chunk is not taken for the
  // end of the entry.
  for (int i = 0; i < 4; ++i) longChunk[chunkHeader + 4 + static_cast<size_t>(i)] = 0;
  writeSeed(dir + "chunk_holds_more", longChunk);
}

// Packages the install must refuse whole, each leaving the old files as they
// are: cut inside an entry, names it will not write, one data file alone, a
// chunk over the cap.
void refusedUpdateInputs(const std::string &dir, const qevbuild::DatasetImage &few) {
  const std::vector<uint8_t> notes = bytesOf(std::string(200, 'n') + " release notes\n");
  const std::vector<uint8_t> whole = rawPackage(20, {{"notes.txt", "notes.txt", notes, 64}}, true);
  // "notes.txt" has 9 characters, so the location ends at 272 + 4 + 9 = 285, and the name with its
  // 16 zero bytes ends at 285 + 4 + 9 + 16 = 314, where the first chunk starts.
  const size_t afterLocation = 272 + 4 + 9, afterSysT = afterLocation + 4 + 9 + 16;
  // Steps over the chunk's two sizes and its data. Two bytes of the packed size are enough,
  // because a chunk of 64 plain bytes packs to far less than 65536.
  const size_t afterChunk = afterSysT + 8 + (whole[afterSysT] | whole[afterSysT + 1] << 8);
  writeSeed(dir + "cut_after_location", cutAt(whole, afterLocation));
  writeSeed(dir + "cut_after_systime", cutAt(whole, afterSysT));
  // The first chunk is complete here, but the other three and the closing 0 are gone, so the cut
  // falls between chunks and still inside the entry.
  writeSeed(dir + "cut_after_chunk", cutAt(whole, afterChunk));
  // The ordinary second entry matters: an install that merely skipped the bad name and went on
  // would leave kept.txt behind, which shows that the package was not refused whole.
  writeSeed(dir + "parent_step_then_file",
            rawPackage(22, {{"../escape", "../escape", notes}, {"kept.txt", "kept.txt", notes}}, true));
  writeSeed(dir + "staged_suffix", rawPackage(23, {{"x.upd", "x.upd", notes}}, true));
  writeSeed(dir + "release_record_entry", rawPackage(24, {{"vqrelease.qev", "vqrelease.qev", {9, 0, 0, 0}}}, true));
  writeSeed(dir + "package_entry", rawPackage(25, {{"update.tmp", "update.tmp", notes}}, true));
  writeSeed(dir + "name_twice", rawPackage(26, {{"d.txt", "d.txt", notes}, {"d.txt", "d.txt", bytesOf("x")}}, true));
  writeSeed(dir + "long_location",
            rawPackage(27, {{std::string(300, 'l'), "e.txt", notes}, {"f.txt", "f.txt", notes}}, true));
  writeSeed(dir + "long_name",
            rawPackage(30, {{"g.txt", std::string(300, 'g'), notes}, {"h.txt", "h.txt", notes}}, true));
  writeSeed(dir + "bacs_without_bacsi", rawPackage(28, {{"bacs.qev", "bacs.qev", few.bacs, 65536}}, true));
  // The first chunk holds 2 MiB and the second the one byte left. Zeros pack very well, so the
  // seed stays small although its chunk is over the cap.
  writeSeed(dir + "chunk_over_1mib",
            rawPackage(29, {{"big.dat", "big.dat", std::vector<uint8_t>(2 * 1024 * 1024 + 1, 0), 2 * 1024 * 1024}},
                       true));
}

// ---- Crushed text ------------------------------------------------------------

// A field shape (a byte the target reads as one of the stored fields, or
// past them a width and a limit) and a text.
void textPackSeeds(const std::string &dir) {
  // The result is not looked at, since the folder may exist already; if it could not be made, the
  // first writeSeed ends the program.
  mkdir(dir.c_str(), 0755);
  auto seed = [](std::initializer_list<uint8_t> shape, const std::string &text) {
    std::vector<uint8_t> out(shape);
    out.insert(out.end(), text.begin(), text.end());
    return out;
  };
  writeSeed(dir + "bic", seed({0}, "MXSBGB20"));
  writeSeed(dir + "title", seed({7}, "  st. mary's (upper) road, 12-14  "));
  writeSeed(dir + "punctuation", seed({6}, "_^]\\[@?>=<;:/.-,+*)('&%$#\"!"));
  writeSeed(dir + "ends_on_0x20", seed({12, 3, 4}, "AB!("));
  writeSeed(dir + "one_byte", seed({4}, "a"));
  writeSeed(dir + "not_stored", seed({2}, "CAF\xc9 {B}\tx"));
  writeSeed(dir + "whole_width", seed({0x81, 255}, std::string(340, 'Z')));
}

// ---- Branch CSV ----------------------------------------------------------------

// The structured form of the csv_round_trip target: the columns, then rows
// of tab-separated fields.
std::vector<uint8_t> structuredCsv(const std::string &csv, const std::vector<std::string> &keep, size_t rows) {
  // Writes the byte 1 for the structured form, the number of columns, one byte for each column
  // giving its place in branchColumns(), then the rows. Parsing first removes the CSV quoting, so
  // fields go out as plain text.
  std::vector<qevbuild::CsvRow> parsed;
  std::string error;
  if (!qevbuild::parseCsv(csv, "seed", &parsed, &error)) {
    std::cerr << error << "\n";
    std::exit(1);
  }
  const std::vector<std::string> &all = qevbuild::branchColumns();
  std::vector<size_t> columns;  // in the dump's list
  std::vector<size_t> source;   // in the CSV
  for (const std::string &name : keep)
    for (size_t c = 0; c < parsed[0].fields.size(); ++c)
      if (parsed[0].fields[c].text == name) {
        // Runs only for names found in the CSV header, so `columns` and `source` grow together and
        // stay parallel. The order is that of `keep`, not of the CSV. Each name must also be in
        // branchColumns(), or the place written would be one past its end.
        columns.push_back(static_cast<size_t>(std::find(all.begin(), all.end(), name) - all.begin()));
        source.push_back(c);
      }
  // The count and the column numbers are single bytes, so neither may pass 255.
  std::vector<uint8_t> out = {1, static_cast<uint8_t>(columns.size())};
  for (size_t c : columns) out.push_back(static_cast<uint8_t>(c));
  // Row 0 is the header. A CSV with fewer rows than asked for gives what it has.
  for (size_t r = 1; r <= rows && r < parsed.size(); ++r) {
    std::string line;
    // Tabs and line breaks are the separators and are not escaped, so the chosen fields must not
    // contain them.
    for (size_t i = 0; i < source.size(); ++i) line += (i ? "\t" : "") + parsed[r].fields[source[i]].text;
    line += "\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

void csvRoundTripSeeds(const std::string &dir, const std::string &few, const std::string &irish) {
  mkdir(dir.c_str(), 0755);
  // The byte 0 in front marks plain CSV text, where structuredCsv puts a 1.
  std::vector<uint8_t> raw = {0};
  raw.insert(raw.end(), few.begin(), few.end());
  writeSeed(dir + "few_banks", raw);
  // The leading 0 is built as a string of its own, since a literal that starts with a zero byte
  // would convert to an empty string.
  writeSeed(dir + "crlf_bom_quotes",
            bytesOf(std::string(1, '\0') + "\xef\xbb\xbfSortCode,BranchName,Town,Phone,DeletedDate\r\n"
                                           "400001,\"High \"\"Street\"\", west\",  leeds  ,01132,01/02/2003\r\n"
                                           "\r\n400001, Market Place ,LEEDS,,\r\n"));
  // Every column but the names of other banks (which must match a branch of
  // that bank), so that any row of the sample is taken.
  std::vector<std::string> own;
  for (const std::string &c : qevbuild::branchColumns())
    if (c.find("BankShortName") == std::string::npos && c.find("BankFullName") == std::string::npos)
      own.push_back(c);
  // The test above also drops the owner bank's two names, because "OwnerBankShortName" contains
  // "BankShortName"; they are put back here, at the end of the list.
  own.push_back("OwnerBankShortName");
  own.push_back("OwnerBankFullName");
  writeSeed(dir + "structured", structuredCsv(few, own, 4));
  writeSeed(dir + "structured_irish", structuredCsv(irish, own, 3));
  writeSeed(dir + "structured_few_columns",
            structuredCsv(few, {"SortCode", "BranchName", "Postcode", "STDCode", "Phone", "BACSStatus", "FPSStatus"}, 3));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: make_fuzz_seeds <source tree> <corpus folder>\n";
    return 2;
  }
  const std::string src = std::string(argv[1]) + "/data/";
  const std::string corpus = std::string(argv[2]) + "/";
  const std::string &work = qevfuzz::scratchDir();

  // A cut-down reference folder and branch directory.
  for (const char *sub : {"ref", "ref/modulus", "ref/iban"}) mkdir((work + sub).c_str(), 0755);
  writeText(work + "ref/modulus/valacdos.txt", everyNth(readText(src + "reference/modulus/valacdos.txt"), 40, false));
  writeText(work + "ref/modulus/scsubtab.txt", readText(src + "reference/modulus/scsubtab.txt"));
  writeText(work + "ref/iban/countries.tsv",
            rowsStarting(readText(src + "reference/iban/countries.tsv"), {"GB", "IE", "DE", "MT", "NO"}));
  writeText(work + "ref/building_societies.csv", readText(src + "reference/building_societies.csv"));
  // One branch of each bank, so that every settlement and handling bank has
  // its names, and a few redirected, building-society and Irish branches.
  const std::vector<std::string> banks = {"040043", "053006", "070116", "086011", "107907", "125012",
                                          "134020", "160014", "200915", "230511", "800045", "900107"};
  std::vector<std::string> more = banks;
  for (const char *p : {"04007", "05300", "07013", "9001"}) more.push_back(p);
  writeText(work + "branches.csv", someBranches(readText(src + "sample/branches.csv"), more, 0));
  writeText(work + "few.csv", someBranches(readText(src + "sample/branches.csv"), banks, 0));

  qevbuild::CompileInputs full;
  full.branches = work + "branches.csv";
  full.cards = src + "reference/cards/ranges.csv";
  full.aliases = src + "sample/postcode_aliases.csv";
  full.redirects = src + "sample/redirects.csv";
  full.reference = work + "ref";
  const qevbuild::DatasetImage sample = compile(full);
  qevbuild::CompileInputs bare;
  bare.branches = work + "few.csv";
  bare.validationTablesOptional = true;  // a data set of branches alone
  const qevbuild::DatasetImage few = compile(bare);

  // A format without the extension area, built directly.
  qevbuild::DatasetSource old;
  old.formatVersion = 1000;
  old.withExtension = false;
  for (int i = 0; i < 3; ++i) {
    qevbuild::BranchRecord r;
    r.sortCode = 400000 + i;
    r.branchName = i ? "HIGH STREET" : "MARKET PLACE";
    r.ownerBankFullName = "NORTHERN EXAMPLE BANK PLC";
    r.ownerBankCode = 4012;
    r.town = "LEEDS";
    r.postcode = "LS1 6HD";
    r.bacsStatus = "M";
    old.branches.push_back(r);
  }
  std::string error;
  if (!qevbuild::addSearchTables(old, {{"LS1 6HD", "LS2 7EE"}}, {{400001, 400002}}, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  qevbuild::DatasetImage oldImage;
  if (!qevbuild::buildDataset(old, &oldImage, &error)) {
    std::cerr << error << "\n";
    return 1;
  }

  writeSeed(corpus + "dataset/sample", qevfuzz::joinDataset(sample.bacs, sample.bacsi));
  writeSeed(corpus + "dataset/few", qevfuzz::joinDataset(few.bacs, few.bacsi));
  writeSeed(corpus + "dataset/format1000", qevfuzz::joinDataset(oldImage.bacs, oldImage.bacsi));
  writeSeed(corpus + "dataset/empty", {});
  {
    // The index of the few branches as the search-index target reads it:
    // its data without sections, then a branch texts section of one kind
    // (flags: 1 a terminated pool, 6 none and searches' flags, 9 with the
    // validation's section too, 33 with the candidate texts' section).
    const std::vector<uint8_t> index = qevbuild::buildSearchIndexWith(few.bacs.data(), few.bacs.size(),
                                                                     few.bacsi.data(), few.bacsi.size(), {});
    const std::vector<uint8_t> texts =
        qevbuild::buildBranchTexts(few.bacs.data(), few.bacs.size(), few.bacsi.data(), few.bacsi.size());
    const size_t dataAt = qev::kIndexHeaderBytes + qev::kIndexCountsBytes +
                          4 * static_cast<size_t>(qev::le32(&index[qev::kIndexBlocksAt]));
    const std::vector<uint8_t> pair = qevfuzz::joinDataset(few.bacs, few.bacsi);
    auto searchSeed = [&](const char *name, uint8_t flags, uint8_t textsKind, uint8_t detail, uint16_t damage,
                          const std::vector<uint8_t> &textsBytes, const std::vector<uint8_t> &rowsFields = {}) {
      std::vector<uint8_t> seed;
      auto put = [&seed](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) seed.push_back(static_cast<uint8_t>(v >> (8 * i)));
      };
      put(static_cast<uint32_t>(qev::le32(&index[96])), 2);
      put(static_cast<uint32_t>(qev::le32(&index[100])), 2);
      put(static_cast<uint32_t>(qev::le32(&index[108])), 1);
      put(flags, 1);
      put(static_cast<uint32_t>(qev::le32(&index[112])), 1);
      put(static_cast<uint32_t>(qev::le32(&index[116])), 2);
      put(static_cast<uint32_t>(qev::le32(&index[120])), 1);
      put(static_cast<uint32_t>(index.size() - dataAt), 2);
      seed.insert(seed.end(), index.begin() + static_cast<long>(dataAt), index.end());
      seed.insert(seed.end(), rowsFields.begin(), rowsFields.end());
      put(textsKind, 1);
      put(detail, 1);
      put(damage, 2);
      put(static_cast<uint32_t>(textsBytes.size()), 2);
      seed.insert(seed.end(), textsBytes.begin(), textsBytes.end());
      seed.insert(seed.end(), pair.begin(), pair.end());
      writeSeed(corpus + "search_index/" + name, seed);
    };
    // Kinds of branch texts section (search_index_fuzz.cpp): none, raw
    // bytes, a fitted header, the builder's own (4: damaged after packing).
    const std::vector<uint8_t> afterHeader(texts.begin() + qev::kBranchTextsHeader, texts.end());
    const uint8_t banks = texts[4];
    searchSeed("few", 1, 3, 0, 0, {});
    searchSeed("few_unterminated", 6, 0, 0, 0, {});
    searchSeed("texts_raw", 1, 1, 0, 0, texts);
    searchSeed("texts_fitted", 1, 2, banks, 0, afterHeader);
    searchSeed("few_validation", 9, 3, 0, 0, {});
    searchSeed("texts_damaged", 1, 3 | 4, 0, 200, {});
    searchSeed("texts_tight", 1, 3, 12, 0, {});
    searchSeed("texts_flipped", 1, 3, 0, 0, {0x10, 0x00, 0x07, 0x40, 0x01, 0xFF, 0x00, 0x02, 0x80});
    // The same with the pair's own candidate texts as the section's slots,
    // dictionaries and rows: u8 bytes of a row, u16 where its rows begin, u16
    // length and the bytes after the section's header.
    const std::vector<uint8_t> rows = qevbuild::buildFreeTextRows(
        few.bacs.data(), few.bacs.size(), qevbuild::indexPostingsOf(few.bacs.data(), few.bacs.size()));
    if (rows.size() >= qev::kFreeTextRowsHeader) {
      std::vector<uint8_t> fields;
      auto put = [&fields](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) fields.push_back(static_cast<uint8_t>(v >> (8 * i)));
      };
      put(static_cast<uint32_t>(qev::le32(&rows[12])), 1);
      put(static_cast<uint32_t>(qev::le32(&rows[20])), 2);
      put(static_cast<uint32_t>(rows.size() - qev::kFreeTextRowsHeader), 2);
      fields.insert(fields.end(), rows.begin() + static_cast<long>(qev::kFreeTextRowsHeader), rows.end());
      searchSeed("few_rows", 1 | 32, 0, 0, 0, {}, fields);
    }
  }

  writeSeed(corpus + "validate/uk_account",
            validateSeed({"4111111111111111", "12/30", "040071", "12345678", "", ""}, 0, sample));
  writeSeed(corpus + "validate/iban",
            validateSeed({"5555555555554444", "", "", "", "", "GB29 NWBK 6016 1331 9268 19"}, 0, sample));
  writeSeed(corpus + "validate/society",
            validateSeed({"378282246310005", "01/20", "07-01-30", "21034567", "ABC/123", "IE29AIBK93115212345678"}, 3,
                         sample));
  writeSeed(corpus + "validate/no_tables", validateSeed({"4111111111111111", "13/99", "400001", "1", "", "DE"}, 64, few));

  const std::vector<qevpack::PackageEntry> files = {{"bacs.qev", few.bacs, ""}, {"bacsi.qev", few.bacsi, ""}};
  writeSeed(corpus + "update/dataset", package(7, files, qevpack::kDefaultChunkSize));
  writeSeed(corpus + "update/small_chunks",
            package(8, {{"notes.txt", bytesOf(std::string(300, 'x') + "release notes"), "/sdcard/notes.txt"}}, 64));
  writeSeed(corpus + "update/outside", package(9, {{"../escape", bytesOf("no"), ""}, {"a/b", bytesOf("x"), ""}}, 16));
  std::vector<uint8_t> cut = package(10, files, 4096);
  cut.resize(cut.size() / 2);
  writeSeed(corpus + "update/truncated", cut);
  writeSeed(corpus + "update/empty", {});
  writeSignatureSeeds(corpus);
  updateSeeds(corpus + "update/", few);
  refusedUpdateInputs(corpus + "update/", few);
  textPackSeeds(corpus + "text_pack/");
  csvRoundTripSeeds(corpus + "csv_round_trip/", readText(work + "few.csv"),
                    someBranches(readText(src + "sample/branches.csv"), {"9001"}, 0));

  writeSeed(corpus + "text/street", bytesOf("1 high st.\nHIGH\nROAD\n\x20\x01\x05"));
  writeSeed(corpus + "text/names", bytesOf("The Royal Bank of Scotland plc\nN WALES & CO LIMITED\nST\n\xff\x00\x10"));
  writeSeed(corpus + "text/postcode", bytesOf("sw1a 1aa\nN1 2AB\nCRO 2AB\n\x90\x01\x20"));
  writeSeed(corpus + "text/wildcards", bytesOf("*ND*\nLONDON\nL*D^\n\x10\x00\x00"));
  writeSeed(corpus + "text/long",
            bytesOf(std::string(300, 'A') + " " + std::string(40, ' ') + "B\n" + std::string(270, 'Z') + "\n" +
                    std::string(258, '&') + "\n\x2c\x01\xfe"));
  writeSeed(corpus + "text/spaces", bytesOf("A     B\t12     \tC\nABC\nABD\n\x05\x00\xfd"));
  return 0;
}
