// bacsi.qev: the header directory, the tail and its signature, the direct
// index and the extension area.
#include "checker.h"
#include "pair_stamp.h"

namespace qevbuild {
namespace check_detail {

// bacsi.qev: header, tail and signature.
bool Checker::checkContainer() {
  // Returns false only when the header cannot be read. A file that ends inside the direct index or
  // the tail is reported, but the checks go on, as their reads return null outside the file.
  const int64_t size = bacsi_.size();
  if (size < kHeaderBytes) {
    fault("header", "", "bacsi.qev is " + num(size) + " bytes, shorter than its header directory (" + num(kHeaderBytes) + ")");
    return false;
  }
  qev::decodeHeader(bacsi_.span(0, kHeaderBytes), &set_);
  if (size < kDirectIndexEnd)
    fault("direct index", "", "bacsi.qev is " + num(size) + " bytes and ends inside the direct index (" + num(kDirectIndexEnd) + ")");
  // A tail start equal to the file size means that no tail was read. The extension and IBAN checks
  // test for exactly this before they use a position from the tail.
  tailStart_ = size;
  if (version_ >= qev::kTailFormatVersion) {
    if (size < kTailBytes) {
      fault("tail", "", "bacsi.qev is " + num(size) + " bytes, shorter than the tail (" + num(kTailBytes) + ")");
    } else {
      tailStart_ = size - kTailBytes;
      const uint8_t *tail = bacsi_.span(tailStart_, kTailBytes);
      // These three values come from the tail and not from the header, so they must be set before
      // the extension area and the IBAN table are checked.
      set_.crushRec2Pos = qev::le32(tail + qev::kTailExtensionPos);
      set_.crushRec2Len = qev::le32(tail + qev::kTailExtensionStride);
      set_.ibanCountry = qev::le32(tail + qev::kTailIbanPos);
      if (version_ >= qev::kSignedFormatVersion &&
          std::memcmp(tail + kTailBytes - qev::kTailSignatureSize, qev::kTailSignature, qev::kTailSignatureSize) != 0)
        fault("tail", "last 5 bytes",
              "not the signature 2D 4E 20 55 3F, which format " + num(version_) + " requires");
      checkPairStamp();
    }
  }
  return true;
}

// The compiler's stamp: a pair changed after it was compiled would let a
// search index of the pair before answer for it.
void Checker::checkPairStamp() {
  int32_t release = 0;
  const StampState state = readPairStamp(bacs_.span(0, bacs_.size()), static_cast<size_t>(bacs_.size()),
                                         bacsi_.span(0, bacsi_.size()), static_cast<size_t>(bacsi_.size()), &release);
  if (state == StampState::None) {
    r_.notes.push_back("the pair carries no stamp of its compiler: a search index beside it is bound to it by samples only");
  } else if (state == StampState::Stale) {
    fault("tail", "pair stamp",
          "its digest is not that of the pair: a file was changed after it was compiled (compile it again)");
  }
}

// Each entry of the direct index names the first record of its block.
void Checker::checkDirectIndex() {
  // Indexed by the first four digits of a sort code: 123456 belongs to block 1234. Branch records
  // start at 2, so a 0 in `first` can stand for a block without records.
  std::vector<int64_t> first(10000, 0), last(10000, 0);
  std::vector<bool> split(10000, false);
  for (int64_t n = 2; n <= lastBranch_; ++n) {
    const int32_t sc = recs_[static_cast<size_t>(n)].sortCode;
    if (!isSortCode(sc)) continue;
    const size_t p = static_cast<size_t>(sc / 100);
    if (!first[p]) {
      // The records of a block must follow each other without a gap. With a block at records 10,
      // 11 and 15, the last one seen is 11 when 15 arrives, not 14, so 15 is reported. `split`
      // limits this to one fault a block.
      first[p] = n;
    } else if (last[p] != n - 1 && !split[p]) {
      split[p] = true;
      fault("bacs.qev", recordName(n),
            "lies apart from the rest of block " + sixDigits(sc).substr(0, 4) + " (which starts at record " +
                num(first[p]) + "): a sort-code search stops before it");
    }
    last[p] = n;
  }
  for (size_t p = 1; p <= static_cast<size_t>(qev::kLastHiddenBlock); ++p)
    if (first[p])
      fault("direct index", recordName(first[p]),
            "block " + sixDigits(static_cast<int64_t>(p) * 100).substr(0, 4) +
                " has its entry under the header directory: a sort-code search cannot find it");
  // With entries of four bytes, block 0100 takes bytes 396 to 399 and block 0101 takes bytes 400
  // to 403. The long at byte 399 shares bytes with both, so it can serve sort codes 000000 to
  // 000099 only while neither block has records.
  const bool noPrefixLong = !first[100] && !first[101];
  if (noPrefixLong) {
    if (const uint8_t *v = bacsi_.span(kNoPrefixLong, qev::kDirectIndexEntry)) {
      const int64_t got = qev::le32(v);
      if (got != first[0])
        fault("direct index", "byte " + num(kNoPrefixLong),
              "names record " + num(got) + "; the first record of sort codes 000000 to 000099 is " +
                  (first[0] ? "record " + num(first[0]) : std::string("none (0)")));
    }
  } else if (first[0]) {
    r_.notes.push_back("sort codes 000000 to 000099 (from record " + num(first[0]) +
                       ") cannot be found by sort code: the entries of blocks 0100 and 0101 decide the long at "
                       "byte 399");
  }
  // The entry of block p starts at (p - 1) times the entry size, which puts block 0027 at byte 104
  // when entries are four bytes long. Block 0000 has no entry of its own here and is covered by
  // the long above.
  for (size_t p = 27; p <= 9999; ++p) {
    if ((p == 100 || p == 101) && noPrefixLong && first[0]) continue;  // overlaid by the long at 399
    const uint8_t *v = bacsi_.span(static_cast<int64_t>(p - 1) * qev::kDirectIndexEntry, qev::kDirectIndexEntry);
    if (!v) break;  // reported with the file size
    const int64_t got = qev::le32(v);
    // This also passes an empty block whose entry is 0.
    if (got == first[p]) continue;
    const std::string block = "block " + sixDigits(static_cast<int64_t>(p) * 100).substr(0, 4);
    if (!first[p])
      fault("direct index", block, "names record " + num(got) + ", but no record has a sort code in the block");
    else
      fault("direct index", block,
            "names " + (got ? "record " + num(got) : std::string("no record")) +
                "; the first record of the block is record " + num(first[p]));
  }
}

void Checker::checkExtension() {
  // A position of 0 means that the data set has no extension area, which is not a fault.
  if (version_ < qev::kTailFormatVersion || tailStart_ == bacsi_.size() || set_.crushRec2Pos == 0) return;
  const int64_t pos = set_.crushRec2Pos, stride = set_.crushRec2Len;
  if (pos < 1) {
    fault("extension area", "tail", "position " + num(pos) + " lies before the start of bacsi.qev");
    return;
  }
  if (stride < kExtensionBytes) {
    fault("extension area", "tail", "stride " + num(stride) + " is below the " + num(kExtensionBytes) + " bytes of an entry");
    return;
  }
  if (pos - 1 < kDirectIndexEnd)
    fault("extension area", "tail", "position " + num(pos) + " lies over the direct index");
  // Positions count from 1, and each record up to count_ has an entry. The last entry needs only
  // its own bytes and not a full stride: with position 40001, stride 100 and three records it
  // starts at byte 40200.
  const int64_t end = pos - 1 + (count_ - 1) * stride + kExtensionBytes;
  // The end of the file is tested before the tail, since an entry past the file also lies past the
  // tail's start. Only an area that passes both tests is registered for the overlap check.
  if (end > bacsi_.size())
    fault("extension area", "record " + num(count_),
          "its entry ends at byte " + num(end) + ", past the end of bacsi.qev (" + num(bacsi_.size()) + ")");
  else if (end > tailStart_)
    fault("extension area", "record " + num(count_), "its entry ends at byte " + num(end) + ", inside the tail");
  else
    extent("extension area", pos - 1, end);
}

}  // namespace check_detail
}  // namespace qevbuild
