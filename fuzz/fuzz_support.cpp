/*
 * Cuts a fuzz input into parts and turns them into a data set on disk that the engine can open. An
 * Input moves through the caller's bytes without owning them, and splitDataset uses it to get the
 * two files, which installDataset writes to the scratch folder before pointing the engine there.
 * joinDataset builds the same layout in the other direction, for seeds. The folder's path is the
 * state shared here: the first scratchDir call creates it, and later calls reuse it.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cards/card_table.h"
#include "state/registry.h"
#include "qevbank.h"
#include "validation/table_cache.h"

namespace qevfuzz {

uint8_t Input::u8() {
  if (n_ == 0) return 0;
  --n_;
  return *p_++;
}

uint16_t Input::u16() {
  // The low byte needs its own statement, since C++ does not fix which operand of | is evaluated
  // first. Bytes 34 12 give 0x1234.
  const uint16_t lo = u8();
  return static_cast<uint16_t>(lo | (u8() << 8));
}

uint32_t Input::u32() {
  const uint32_t lo = u16();
  return lo | (static_cast<uint32_t>(u16()) << 16);
}

std::vector<uint8_t> Input::take(size_t n) {
  if (n > n_) n = n_;
  std::vector<uint8_t> out(p_, p_ + n);
  p_ += n;
  n_ -= n;
  return out;
}

std::string Input::until(uint8_t stop) {
  size_t n = 0;
  while (n < n_ && p_[n] != stop) ++n;
  std::string out(reinterpret_cast<const char *>(p_), n);
  // Steps over the stop byte only when one was found, so the position never passes the end.
  if (n < n_) ++n;
  p_ += n;
  n_ -= n;
  return out;
}

std::vector<uint8_t> Input::rest() { return take(n_); }

std::vector<uint8_t> expandZeroRuns(const std::vector<uint8_t> &coded, size_t cap) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < coded.size() && out.size() < cap; ++i) {
    if (coded[i] != kZeroRunEscape) {
      out.push_back(coded[i]);
      continue;
    }
    // Length bytes missing at the end count as zero: a final FE decodes to FE itself, and a final
    // FE 05 to five zeros.
    size_t n = 0;
    if (i + 1 < coded.size()) n = coded[i + 1];
    if (i + 2 < coded.size()) n |= static_cast<size_t>(coded[i + 2]) << 8;
    i += 2;
    if (n == 0)
      out.push_back(kZeroRunEscape);
    else
      out.insert(out.end(), n < cap - out.size() ? n : cap - out.size(), 0);
  }
  return out;
}

std::vector<uint8_t> packZeroRuns(const std::vector<uint8_t> &plain) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < plain.size();) {
    if (plain[i] == kZeroRunEscape) {
      out.push_back(kZeroRunEscape);
      out.push_back(0);
      out.push_back(0);
      ++i;
      continue;
    }
    size_t run = 0;
    while (i + run < plain.size() && plain[i + run] == 0 && run < 0xFFFF) ++run;
    // A coded run costs three bytes, so four zeros is the shortest run that gets smaller. Zeros
    // beyond 65535 start another run.
    if (run >= 4) {
      out.push_back(kZeroRunEscape);
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(static_cast<uint8_t>(run >> 8));
      i += run;
    } else {
      out.push_back(plain[i]);
      ++i;
    }
  }
  return out;
}

DatasetFiles splitDataset(Input &in) {
  DatasetFiles files;
  // A length above what is left takes everything, leaving the index file empty.
  files.bacs = in.take(in.u32());
  files.bacsi = expandZeroRuns(in.rest(), kMaxIndexFile);
  return files;
}

std::vector<uint8_t> joinDataset(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi) {
  std::vector<uint8_t> out;
  const uint32_t n = static_cast<uint32_t>(bacs.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  out.insert(out.end(), bacs.begin(), bacs.end());
  const std::vector<uint8_t> coded = packZeroRuns(bacsi);
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

namespace {

std::string scratch;

void removeTree(const std::string &path, bool keepTop) {
  if (DIR *d = opendir(path.c_str())) {
    while (dirent *e = readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      const std::string child = path + "/" + e->d_name;
      struct stat st;
      // lstat does not follow links, so a link to a folder is unlinked and its target's contents
      // stay.
      if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        removeTree(child, false);
      else
        unlink(child.c_str());
    }
    closedir(d);
  }
  if (!keepTop) rmdir(path.c_str());
}

void removeScratch() {
  if (!scratch.empty()) removeTree(scratch.substr(0, scratch.size() - 1), false);
}

}  // namespace

const std::string &scratchDir() {
  if (scratch.empty()) {
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qevfuzz.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp replaces the X's in place, hence the writable, terminated copy.
    if (!mkdtemp(buf.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    scratch = std::string(buf.data()) + "/";
    std::atexit(removeScratch);
  }
  return scratch;
}

void clearScratch() { removeTree(scratchDir().substr(0, scratchDir().size() - 1), true); }

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that it runs even after a short write; it can also report buffered data
  // that failed to reach the disk.
  return std::fclose(f) == 0 && ok;
}

void resetEngine() {
  qev::resetEngineState();
}

void installDataset(const DatasetFiles &files) {
  // The reset comes before the old files are deleted, so the engine has closed them by then.
  resetEngine();
  clearScratch();
  const std::string &dir = scratchDir();
  if (!writeFile(dir + "bacs.qev", files.bacs) || !writeFile(dir + "bacsi.qev", files.bacsi)) {
    std::perror("writing the data set");
    std::abort();
  }
  SetDataPath(dir.c_str());
}

}  // namespace qevfuzz
