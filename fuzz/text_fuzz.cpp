// The exported text operations over arbitrary texts, shorter and longer than
// the engine's 256-character working buffers, each in caller buffers of the
// sizes qevbank.h documents (heap blocks of exactly that size, so that a
// write past them is seen by the address sanitizer).  The input: three texts
// separated by newlines, then bytes for the numeric arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "qevbank.h"

namespace {

// A text cut to this size keeps at most 255 characters and its NUL. A Buf merely given it as a
// minimum grows past 256 for a longer text, so the two forms are not interchangeable.
constexpr size_t kText = 256;  // an output named "text" in qevbank.h

// A heap block of `size` bytes (at least the text and its NUL) holding the
// text, the rest zero.
class Buf {
 public:
  // Never shortens the text: the larger of `size` and the text plus its NUL wins, so 10 characters
  // with a size of 4 get 11 bytes. A size of 0 asks for the exact fit.
  explicit Buf(const std::string &s, size_t size = 0) {
    n_ = size > s.size() + 1 ? size : s.size() + 1;
    p_ = static_cast<char *>(std::calloc(n_, 1));
    std::memcpy(p_, s.data(), s.size());
  }
  // A block of exactly `size` bytes holding the text cut to fit.
  static Buf cut(const std::string &s, size_t size) { return Buf(s.substr(0, size ? size - 1 : 0), size); }
  static Buf out(size_t size) { return Buf(std::string(), size); }
  ~Buf() { std::free(p_); }
  // The source gives up its pointer, so the block is freed once; free accepts the null left
  // behind.
  Buf(Buf &&o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr; }
  Buf(const Buf &) = delete;
  Buf &operator=(const Buf &) = delete;
  char *get() { return p_; }
  size_t size() const { return n_; }

 private:
  char *p_;
  size_t n_;
};

// `size` arrives as 0 to 299, so it falls on both sides of the 256-byte buffers.
void primitives(const std::string &a, long size) {
  // The temporary block lives until the end of the full statement, long enough for the call, and
  // is then freed. Each operation therefore starts from an unmodified copy of the text.
  RTrim(Buf(a).get());
  LTrim(Buf(a).get());
  Trim(Buf(a).get());
  ToUpper(Buf(a).get());
  ToLower(Buf(a).get());
  Capitalise(Buf(a, kText).get(), size);
  Capitalise(Buf::cut(a, kText).get(), 255);
  localCapitalise(Buf(a, kText).get(), size);
  RemoveSpaces(Buf(a).get());
  RemovePunctuation(Buf(a).get());
  RemoveExtraSpaces(Buf(a).get());
  RemoveNonPrintable(Buf(a).get());
  RemoveLeadingNumber(Buf(a).get());
  RemoveNonWildcardPunctuation(Buf(a).get());
  removeMatchingChar(Buf(a).get());
  Cleanup(Buf(a).get());
  {
    // Source and second output are one block that fits the text exactly, so there is no slack to
    // hide a result longer than its source.
    Buf str(a), first = Buf::out(kText);
    GetFirstWord(first.get(), str.get(), str.get());
  }
  {
    Buf first = Buf::out(kText), rest = Buf::out(kText);
    GetFirstWord(first.get(), rest.get(), Buf::cut(a, kText).get());
  }
  // The block has at least the stated number of bytes, counting the NUL: a size of 0 gives Pad a
  // length of 1.
  Pad(Buf(a, static_cast<size_t>(size) + 1).get(), static_cast<size_t>(size) + 1);
  // The cast keeps the low byte, so 299 reaches recode as 43.
  recode(Buf(a).get(), static_cast<char>(size));
}

void names(const std::string &a, const std::string &b, const std::string &c) {
  {
    // The four calls share one destination, so each later one starts on what the earlier ones
    // left, including the call with a null source.
    Buf dest = Buf::out(kText);
    MakeCompare(Buf(a).get(), dest.get());
    MakeWildCompare(Buf(a).get(), dest.get());
    MakeCompareTruc(Buf(a).get(), dest.get());
    MakeCompare(nullptr, dest.get());
  }
  {
    // In-place use needs the cut: with the whole text a longer input would enlarge the block, and
    // a write past 256 bytes could go unseen.
    Buf same = Buf::cut(a, kText);
    MakeCompare(same.get(), same.get());
  }
  replaceWord(Buf::cut(a, kText).get(), Buf(b).get(), Buf(c).get());
  qevCardinal(Buf::cut(a, kText).get());
  {
    Buf src(a), dest = Buf::out(kText);
    onlyDigit(src.get(), dest.get());
  }
  {
    Buf src(a), dest = Buf::out(kText);
    noSpace(src.get(), dest.get());
  }
  {
    Buf src(a), dest = Buf::out(kText);
    onlyTextNoDigit(src.get(), dest.get());
  }
  {
    Buf src(a), dest = Buf::out(kText);
    onlyAlphaNumeric(src.get(), dest.get());
  }
  {
    Buf same = Buf::cut(a, kText);
    onlyAlphaNumeric(same.get(), same.get());
  }
  // Both orders are run, so that either text serves as either argument.
  LikeComp(Buf(a).get(), Buf(b).get());
  LikeComp(Buf(b).get(), Buf(a).get());
  LikeComp(nullptr, Buf(a).get());
  compareCharacters(Buf(a).get(), Buf(b).get());
  compareApprox(Buf(a).get(), Buf(b).get());
}

void postcodes(const std::string &a, const std::string &b, int number) {
  {
    Buf in(a, 8), oc = Buf::out(6), ic = Buf::out(4);
    CheckPostcode(in.get(), oc.get(), ic.get());
    CheckPostcode(Buf(a, 8).get(), nullptr, nullptr);
  }
  {
    Buf dest = Buf::out(kText);
    cleanPostcode(Buf(a).get(), dest.get());
  }
  {
    Buf same = Buf::cut(a, kText);
    cleanPostcode(same.get(), same.get());
  }
  ExpandOutcode(Buf(a, 6).get());
  {
    // The struct starts uninitialised, so ExpandPostcode has to fill it before ContractPostcode
    // reads it back as characters.
    expandedPostcode p;
    ExpandPostcode(Buf(a).get(), &p);
    Buf dest = Buf::out(8);
    ContractPostcode(dest.get(), Buf(a).get());
    ContractPostcode(dest.get(), reinterpret_cast<const char *>(&p));
  }
  {
    Buf sector = Buf::out(7);
    GetSectorCode(sector.get(), Buf(a).get(), Buf(b).get());
  }
  GetUnitInt(Buf(a, 3).get());
  GetUnitFromInt(Buf(a, 3).get(), number);
  // The remainder keeps the sign: an input value of 0 makes `number` -100, and -100 % 400 is still
  // -100, so negative units are tried here too.
  GetUnitFromInt(Buf(a, 3).get(), number % 400);
  mailcodeToInt(Buf(a, 2).get());
  mailcodeFromInt(Buf::out(2).get(), number);
  mailcodeFromInt(Buf::out(2).get(), number % 180);
}

void addresses(const std::string &a, const std::string &b, int size) {
  CleanupStreet(Buf(a, static_cast<size_t>(size)).get(), size);
  CleanupStreet(Buf(a, 254).get(), 254);
  // Same minimum block as the call before but a far larger stated size, so a write that trusted
  // the size alone would leave the block.
  CleanupStreet(Buf(a, 254).get(), 100000);
  {
    Buf full = Buf::out(kText);
    GetCountyFull(full.get(), Buf(a).get());
    Buf abbrev = Buf::out(kText);
    GetCountyAbbrev(abbrev.get(), Buf(a).get());
  }
  {
    Buf same = Buf::cut(a, kText);
    GetCountyFull(same.get(), same.get());
    GetCountyAbbrev(same.get(), same.get());
  }
  {
    Buf county = Buf::out(32), abbr = Buf::out(32);
    GetNonPafCounty(county.get(), abbr.get(), Buf(a).get());
  }
  {
    Buf last = Buf::out(kText), rest = Buf::out(kText);
    GetLastWord(last.get(), rest.get(), Buf(a).get());
    GetTrailingNumber(last.get(), rest.get(), Buf(a).get());
    SplitFields(last.get(), rest.get(), Buf(a).get());
  }
  {
    Buf same = Buf::cut(a, kText);
    Buf rest = Buf::out(kText);
    GetLastWord(same.get(), rest.get(), same.get());
  }
  {
    // Here the source doubles as the second output; the local named `rest` receives the first.
    Buf same = Buf::cut(a, kText);
    Buf rest = Buf::out(kText);
    SplitFields(rest.get(), same.get(), same.get());
  }
  {
    Buf number(a), std = Buf::out(6);
    GetSTDCode(number.get(), std.get());
  }
  {
    // Compression works inside an exact-fit block, so the coded text may not outgrow the original.
    // The second expansion is given text that was never compressed.
    Buf rec(a);
    compressSpaces(rec.get());
    Buf dest = Buf::out(kText);
    uncompressSpaces(dest.get(), rec.get());
    uncompressSpaces(dest.get(), Buf(b).get());
  }
}

void lineCoding(const std::string &a, const std::string &b) {
  using Coder = char *(*)(char *, char *);
  const Coder coders[] = {compressLine,
                          uncompressLine,
                          replaceSameLeadingCharsWithAlphabetic,
                          undoReplaceSameLeadingCharsWithAlphabetic,
                          replaceSameLeadingCharsWithChar,
                          undoReplaceSameLeadingCharsWithChar};
  // Each coder gets its own `last`, which carries state from line to line; the third pass brings
  // the first text back after a different one. The undo functions are fed raw text here, not coded
  // lines.
  for (Coder code : coders) {
    Buf last = Buf::out(kText);
    for (const std::string *line : {&a, &b, &a}) code(Buf::cut(*line, kText).get(), last.get());
  }
}

void codec(const std::string &a, long size) {
  // The stated length may pass 255 while the buffers are sized for at most 255. A length of 299
  // gives n = 255 and a destination of (85 + 1) * 4 + 1 = 345 bytes; a length of 0 still gives 5.
  const long len = size % 300;
  const size_t n = static_cast<size_t>(len > 255 ? 255 : len);
  Buf src(a, n);
  Buf dest = Buf::out((n / 3 + 1) * 4 + 1);
  bitUncrush(src.get(), dest.get(), len);
  Buf digits = Buf::out(24);
  // Subtracting 400 makes small inputs negative.
  STD(size - 400, digits.get());
  decodeSignature(getSignature(src.get()), Buf::out(31).get());
  // The unsigned product wraps and is reread as signed, spreading small inputs over 32 bits: 1
  // becomes -1640531535.
  decodeSignature(static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(size) * 2654435761u)), Buf::out(31).get());
}

void fail(const char *what, const std::string &in, const char *out) {
  std::fprintf(stderr, "%s: \"%s\" came back as \"%s\"\n", what, in.c_str(), out);
  std::abort();
}

// The text a C caller would pass: up to its first NUL, at most 255
// characters.
std::string asText(const std::string &s) { return s.substr(0, std::min(s.find('\0'), kText - 1)); }

// Codings that must give their text back.
void roundTrips(const std::string &a, const std::string &b) {
  // Space runs, for a text without tabs that fits a working buffer.
  const std::string plain = asText(a);
  if (plain.find('\t') == std::string::npos) {
    Buf rec(plain), dest = Buf::out(kText);
    compressSpaces(rec.get());
    uncompressSpaces(dest.get(), rec.get());
    // The comparison stops at the NUL in `dest`; asText has already removed any NUL from `plain`,
    // so the whole text is compared.
    if (plain != dest.get()) fail("compressSpaces then uncompressSpaces", plain, dest.get());
  }
  // Front coding of two lines, neither starting with a small letter.
  const std::string first = asText(a), second = asText(b);
  // Bytes from 0x80 up pass whether char is signed (below 'a') or unsigned (above 'z').
  auto codable = [](const std::string &s) { return s.empty() || s[0] < 'a' || s[0] > 'z'; };
  if (codable(first) && codable(second)) {
    // Coder and decoder keep separate histories and must see the lines in the same order. Sharing
    // one buffer would let the coder's update reach the decoder early.
    Buf codeLast = Buf::out(kText), plainLast = Buf::out(kText);
    for (const std::string *line : {&first, &second, &first}) {
      Buf coded = Buf::cut(*line, kText);
      compressLine(coded.get(), codeLast.get());
      uncompressLine(coded.get(), plainLast.get());
      if (*line != coded.get()) fail("compressLine then uncompressLine", *line, coded.get());
    }
  }
}

}  // namespace

// The order of these reads is the input format; changing it gives saved inputs another meaning.
// The one value `n` is then reduced or shifted differently for each group, while codec takes it
// whole.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qevfuzz::Input in(data, size);
  const std::string a = in.until('\n'), b = in.until('\n'), c = in.until('\n');
  const long n = in.u16();
  const int small = in.u8();
  primitives(a, n % 300);
  names(a, b, c);
  postcodes(a, b, static_cast<int>(n) - 100);
  addresses(a, b, small);
  lineCoding(a, b);
  codec(a, n);
  roundTrips(a, b);
  return 0;
}
