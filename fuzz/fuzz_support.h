// Shared pieces of the fuzz targets: cutting one input into parts, a scratch
// folder per process, and putting the engine back as it is at load.
#ifndef QEV_FUZZ_SUPPORT_H
#define QEV_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qevfuzz {

// Reads an input front to back; past its end every read gives zeros or
// nothing.
class Input {
 public:
  Input(const uint8_t *data, size_t size) : p_(data), n_(size) {}
  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  // Up to n bytes (fewer at the end of the input).
  std::vector<uint8_t> take(size_t n);
  // Bytes up to the next `stop` byte (which is consumed) or the end.
  std::string until(uint8_t stop);
  std::vector<uint8_t> rest();
  size_t left() const { return n_; }

 private:
  const uint8_t *p_;
  size_t n_;
};

// The zero-run coding of "bacsi.qev" inside an input, which keeps seeds
// small (the direct index is mostly zeros): the byte 0xFE and a
// little-endian u16 n stand for n zero bytes, or for the byte 0xFE itself
// when n is 0; every other byte stands for itself.  Decoding stops at `cap`
// bytes.
constexpr uint8_t kZeroRunEscape = 0xFE;
std::vector<uint8_t> expandZeroRuns(const std::vector<uint8_t> &coded, size_t cap);
std::vector<uint8_t> packZeroRuns(const std::vector<uint8_t> &plain);

// The largest "bacsi.qev" a data-set input decodes to.
constexpr size_t kMaxIndexFile = 512 * 1024;

// A data-set pair in one input: a u32 length, that many bytes of
// "bacs.qev" (fewer at the end of the input), then the rest of the input,
// zero-run coded, as "bacsi.qev".
struct DatasetFiles {
  std::vector<uint8_t> bacs, bacsi;
};
DatasetFiles splitDataset(Input &in);
std::vector<uint8_t> joinDataset(const std::vector<uint8_t> &bacs, const std::vector<uint8_t> &bacsi);

// A folder for this process, with a trailing separator; removed at exit.
const std::string &scratchDir();
// Removes every file in the scratch folder (and folders an update made).
void clearScratch();
bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes);

// Closes every data set, drops every decoded table and puts the engine
// state, options and VQDir back as they are at load.
void resetEngine();

// Writes the pair into the scratch folder and points the engine at it.
void installDataset(const DatasetFiles &files);

}  // namespace qevfuzz

#endif
