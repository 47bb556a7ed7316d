// Crushed text and the stored record layouts, against bytes worked out by
// hand (not by the writer).
#include <gtest/gtest.h>

#include <cstddef>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format/codec.h"
#include "qevbank.h"

namespace {

// bitUncrush ends its output with a zero byte, which the conversion to std::string relies on. The
// buffer has the library's own maximum size, so a row may be as long as the widest field.
std::string uncrushed(const std::vector<uint8_t> &bytes) {
  char out[qev::kUncrushMax];
  bitUncrush(reinterpret_cast<const char *>(bytes.data()), out, static_cast<long>(bytes.size()));
  return out;
}

// One row of the table; why is printed when the row fails, so it should say which rule the bytes
// exercise.
struct UncrushCase {
  std::vector<uint8_t> stored;
  const char *text;
  const char *why;
};

class UncrushTable : public ::testing::TestWithParam<UncrushCase> {};

TEST_P(UncrushTable, Decodes) {
  const UncrushCase &c = GetParam();
  EXPECT_EQ(uncrushed(c.stored), c.text) << c.why;
}

// Each character less 32 is a 6-bit number, and four of them fill three bytes, lowest bits first.
// "ABC" gives 33 + 2176 + 143360 = 145569 = 0x0238A1, stored as A1 38 02. Bytes of 0x00 or 0x20 at
// the end count as padding, and spaces are trimmed from both ends of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, UncrushTable,
    ::testing::Values(
        UncrushCase{{0xA1, 0x38, 0x02}, "ABC", "A=33, B=34, C=35: 33 + 64*34 + 4096*35"},
        UncrushCase{{0x21}, "A", "one byte holds one character"},
        UncrushCase{{0x00}, "", "a zero byte is a space"},
        UncrushCase{{0x20, 0x20, 0x20}, "", "space bytes are padding"},
        UncrushCase{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "", "zero bytes decode to spaces"},
        // "A BC" = 33, 0, 34, 35: 33 + 0 + 4096*34 + 262144*35 = 0x8E2021
        UncrushCase{{0x21, 0x20, 0x8E}, "A BC", "an inner space survives; the middle 0x20 is not trailing"},
        // " AB" = 0, 33, 34: 64*33 + 4096*34 = 0x022840, then zero padding
        UncrushCase{{0x40, 0x28, 0x02, 0x00, 0x00}, "AB", "leading spaces are trimmed"},
        // "ABCD" + "E": D=36 -> 0x90 in byte 2; E=37 in the next group
        UncrushCase{{0xA1, 0x38, 0x92, 0x25, 0x00, 0x00}, "ABCDE", "two groups"},
        // "AB!(" packs to 0xA1 0x18 0x20; the last byte reads as padding and
        // the "(" that lived in it is lost.
        UncrushCase{{0xA1, 0x18, 0x20}, "AB!", "a trailing 0x20 byte is taken for padding"},
        UncrushCase{{0xA1, 0x08}, "AB", "B's high bits in byte 1"},
        UncrushCase{{0xFF, 0xFF, 0xFF}, "____", "every bit set: four underscores"}));

TEST(BitUncrush, FullWidthFieldFitsTheDocumentedBuffer) {
  std::vector<uint8_t> field(79, 0xFF);  // the widest field, every character "_"
  // The documented 109 bytes plus 8 guard bytes. All are set to 'Z' first, so a write just past
  // the documented size changes out[109].
  char out[109 + 8];
  std::memset(out, 'Z', sizeof out);
  bitUncrush(reinterpret_cast<const char *>(field.data()), out, 79);
  // 26 whole groups, then byte 79 alone: "_" and "#" (its top two bits).
  EXPECT_EQ(std::strlen(out), 106u);
  EXPECT_EQ(out[109], 'Z');           // nothing written past the documented size
}

TEST(BitUncrush, OddLengthsAndNulls) {
  char out[16] = "unchanged";
  // A null source leaves the output as it was, whereas a length of zero or less, tested below,
  // stores an empty string.
  bitUncrush(nullptr, out, 3);
  EXPECT_STREQ(out, "unchanged");
  const char src[3] = {0x21, 0, 0};
  bitUncrush(src, out, 0);
  EXPECT_STREQ(out, "");
  bitUncrush(src, out, -7);
  EXPECT_STREQ(out, "");
}

// The decoding read step by step as the format describes it: padding bytes
// off the end, three zero bytes after, one group of four characters for
// every three bytes and one more, the spaces trimmed.
std::string groupByGroup(const std::vector<uint8_t> &stored) {
  size_t len = stored.size();
  while (len > 0 && stored[len - 1] == 0x20) --len;
  std::vector<uint8_t> work(stored.begin(), stored.begin() + static_cast<long>(len));
  work.insert(work.end(), 3, 0);
  std::string text;
  for (size_t g = 0; g < len / 3 + 1; ++g) {
    const unsigned b0 = work[3 * g], b1 = work[3 * g + 1], b2 = work[3 * g + 2];
    text += static_cast<char>((b0 & 63) + 32);
    text += static_cast<char>((b0 >> 6) + 4 * (b1 & 15) + 32);
    text += static_cast<char>((b1 >> 4) + 16 * (b2 & 3) + 32);
    text += static_cast<char>((b2 >> 2) + 32);
  }
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Bytes of every kind a field holds: zero and space bytes (padding, and
// inside a text), and any other.
std::vector<uint8_t> storedBytes(size_t n, unsigned *seed) {
  std::vector<uint8_t> b(n);
  for (uint8_t &v : b) {
    *seed = *seed * 1103515245u + 12345u;
    const unsigned r = (*seed >> 16) & 0xFF;
    v = r < 40 ? 0x00 : r < 80 ? 0x20 : static_cast<uint8_t>(r * 37);
  }
  return b;
}

TEST(BitUncrush, EveryLengthReadsAsTheFormatDescribes) {
  unsigned seed = 2024;
  for (size_t n = 0; n <= 255; ++n)
    for (int round = 0; round < 40; ++round) {
      std::vector<uint8_t> b = storedBytes(n, &seed);
      // Padding of either kind, or none, at the end.
      const size_t pad = round % 4 == 0 ? 0 : (seed >> 8) % (n + 1);
      for (size_t i = n - pad; i < n; ++i) b[i] = round % 2 ? 0x20 : 0x00;
      const std::string want = groupByGroup(b);
      char out[qev::kUncrushMax];
      const uint8_t none = 0;
      const size_t len = qev::uncrushText(b.empty() ? &none : b.data(), static_cast<long>(n), out);
      EXPECT_EQ(std::string(out), want) << n << " bytes, round " << round;
      EXPECT_EQ(len, want.size());
      if (n >= 1 && n <= 6) {
        // The short fields' eight characters: the text, in its spaces.
        char raw[8];
        switch (n) {
          case 1: qev::uncrushShort<1>(b.data(), raw); break;
          case 2: qev::uncrushShort<2>(b.data(), raw); break;
          case 3: qev::uncrushShort<3>(b.data(), raw); break;
          case 4: qev::uncrushShort<4>(b.data(), raw); break;
          case 5: qev::uncrushShort<5>(b.data(), raw); break;
          default: qev::uncrushShort<6>(b.data(), raw); break;
        }
        std::string eight(raw, 8);
        eight.erase(0, eight.find_first_not_of(' ') == std::string::npos ? 8 : eight.find_first_not_of(' '));
        eight.erase(eight.find_last_not_of(' ') + 1);
        EXPECT_EQ(eight, want) << n << " bytes, round " << round;
      }
      if (n == 1) {
        const char first = qev::uncrushFirst(b[0]);
        EXPECT_EQ(first, want.empty() ? '\0' : want[0]) << "byte " << int(b[0]);
      }
    }
}

// A stored record with a distinct value at each field boundary, laid out by
// offset as the file format fixes them.
std::vector<uint8_t> handMadeRecord() {
  // 594 bytes is the whole stored record. Fields not set below stay zero.
  std::vector<uint8_t> b(594, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    // Stores the lowest byte first: 401276 is 0x061F7C, so bytes 0 to 3 become 7C 1F 06 00.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 401276);            // sortCode
  b[4] = 0xA1;                 // bankBIC starts: "ABC"
  b[5] = 0x38;
  b[6] = 0x02;
  // Offset 13 follows from the widths before it, 4 + 6 + 3. Numbers are not aligned in the file,
  // so they have to be put together byte by byte.
  put32(13, 7);                // subBranchSuffix
  // The date reads as day, month and a three-digit year in which 180 is 1980 and 222 is 2022, as
  // the number table at the end of this file shows.
  put32(41, 2512180);          // deletedDate 25/12/1980
  // All bits set must come back as -1 even where long has 64 bits, so the decoder has to extend
  // the sign.
  put32(46, 0xFFFFFFFF);       // mainBranchSortCode -1
  b[486] = 0x21;               // postcode "A"
  put32(297, 4012);            // ownerBankCode
  put32(492, 113);             // stdCode
  put32(496, 0x80000000u);     // phone: the most negative long
  b[500] = 0x2D;               // bacsStatus "M" (77 - 32 = 45)
  put32(536, 111111);          // bacsAllowed
  // A value above 0x7F, which shows that the character is copied as it is and not decoded as
  // crushed text.
  b[575] = 0xE9;               // chapsEReturnIndicator, raw
  put32(589, 123456);          // CCCCDebitAgencySortCode
  b[593] = 'R';                // CCCCReturnIndicator, raw
  return b;
}

TEST(DecodeCrushRec, FieldsComeFromTheirOffsets) {
  const std::vector<uint8_t> b = handMadeRecord();
  CrushRec r;
  // Fills the record with a pattern first, so a field that the decoder fails to set keeps 0x55 and
  // does not pass as zero.
  std::memset(&r, 0x55, sizeof r);
  qev::decodeCrushRec(b.data(), &r);
  EXPECT_EQ(r.sortCode, 401276);
  // The decoder copies text fields still crushed; turning them into characters is the separate
  // step that bitUncrush does.
  EXPECT_EQ(std::memcmp(r.bankBIC, "\xA1\x38\x02\0\0\0", 6), 0);
  EXPECT_EQ(r.subBranchSuffix, 7);
  EXPECT_EQ(r.deletedDate, 2512180);
  EXPECT_EQ(r.mainBranchSortCode, -1);
  EXPECT_EQ(r.ownerBankCode, 4012);
  EXPECT_EQ(static_cast<unsigned char>(r.postcode[0]), 0x21);
  EXPECT_EQ(r.stdCode, 113);
  // Written as a subtraction because 2147483648 does not fit a 32-bit long before the minus sign
  // is applied.
  EXPECT_EQ(r.phone, -2147483647L - 1);
  EXPECT_EQ(static_cast<unsigned char>(r.bacsStatus[0]), 0x2D);
  EXPECT_EQ(r.bacsAllowed, 111111);
  // Plain char may be signed, and 0xE9 would then compare as -23; the cast gives the stored value
  // back.
  EXPECT_EQ(static_cast<unsigned char>(r.chapsEReturnIndicator), 0xE9);
  EXPECT_EQ(r.CCCCDebitAgencySortCode, 123456);
  EXPECT_EQ(r.CCCCReturnIndicator, 'R');
}

TEST(DecodeCrushRec2, FieldsComeFromTheirOffsets) {
  // The extension entry is 35 bytes, with its own offsets counted from 0.
  std::vector<uint8_t> b(35, 0);
  b[0] = 0x71;             // StdCode2 113
  b[4] = 0x01;             // Phone2 1
  b[8] = 'G';              // ccccGBNIIndicator
  b[9] = 'M';              // FPSStatus
  // Lowest byte first again: 0x40 + 256 * 0x42 + 65536 * 0x0F = 64 + 16896 + 983040 = 1000000.
  b[19] = 0x40;            // FPSRedirectToSortCode 0x0F4240 = 1000000
  b[20] = 0x42;
  b[21] = 0x0F;
  // A number kept in a single byte. 200 and the 255 below exceed 127, so the checks read them
  // through unsigned char.
  b[23] = 0xC8;            // FPSSettlementBankConnection 200
  b[24] = 0x0C;            // FPSSettlementBank 12
  b[28] = 0xFF;            // FPSHandlingBankConnection 255
  b[33] = 'Y';
  b[34] = 'D';
  CrushRec2 r;
  qev::decodeCrushRec2(b.data(), &r);
  EXPECT_EQ(r.StdCode2, 113);
  EXPECT_EQ(r.Phone2, 1);
  EXPECT_EQ(r.ccccGBNIIndicator[0], 'G');
  EXPECT_EQ(r.FPSStatus[0], 'M');
  EXPECT_EQ(r.FPSRedirectToSortCode, 1000000);
  EXPECT_EQ(static_cast<unsigned char>(r.FPSSettlementBankConnection), 200);
  EXPECT_EQ(r.FPSSettlementBank, 12);
  EXPECT_EQ(static_cast<unsigned char>(r.FPSHandlingBankConnection), 255);
  EXPECT_EQ(r.FPSAccountNumberedFlag[0], 'Y');
  EXPECT_EQ(r.FPSAgencyType[0], 'D');
}

// Every field of the record and of the extension entry at the offset worked
// out by hand from the field widths, so that each offset has a golden value:
// a distinct long in each number field, distinct bytes in each text or
// character field, and between them the fields cover every byte once.
struct StoredField {
  const char *name;
  // Counted by hand in the file layout, unlike member, which the compiler supplies. The two can
  // differ, because the struct may have padding and a wider long.
  size_t stored;  // offset in the stored bytes
  size_t width;   // 4 for a long
  size_t member;  // offset of the field in CrushRec / CrushRec2
  // Chooses the check: a number is compared by its value, since its size in memory may not be 4,
  // and other fields byte by byte.
  bool number;
};

// #name turns the field's name into text, so that a failure can say which field is wrong. The 4 is
// the width in the file, not sizeof(long).
#define QEV_NUMBER(rec, name, at) {#name, at, 4, offsetof(rec, name), true}
#define QEV_BYTES(rec, name, at, width) {#name, at, width, offsetof(rec, name), false}

// Each row starts where the one before it ends: 0 + 4 = 4, 4 + 6 = 10, 10 + 3 = 13, down to 593 +
// 1 = 594. A change of one width moves all the rows after it.
const StoredField kRecordFields[] = {
    QEV_NUMBER(CrushRec, sortCode, 0),
    QEV_BYTES(CrushRec, bankBIC, 4, 6),
    QEV_BYTES(CrushRec, branchBIC, 10, 3),
    QEV_NUMBER(CrushRec, subBranchSuffix, 13),
    QEV_BYTES(CrushRec, shortBranchTitle, 17, 21),
    QEV_BYTES(CrushRec, centralBankCountryCode, 38, 2),
    QEV_BYTES(CrushRec, supervisoryBody, 40, 1),
    QEV_NUMBER(CrushRec, deletedDate, 41),
    QEV_BYTES(CrushRec, branchTypeIndicator, 45, 1),
    QEV_NUMBER(CrushRec, mainBranchSortCode, 46),
    QEV_BYTES(CrushRec, majorLocationName, 50, 23),
    QEV_BYTES(CrushRec, minorLocationName, 73, 23),
    QEV_BYTES(CrushRec, branchName, 96, 27),
    QEV_BYTES(CrushRec, branchName2, 123, 27),
    QEV_BYTES(CrushRec, fullBranchTitle, 150, 79),
    QEV_BYTES(CrushRec, ownerBankShortName, 229, 15),
    QEV_BYTES(CrushRec, ownerBankFullName, 244, 53),
    QEV_NUMBER(CrushRec, ownerBankCode, 297),
    QEV_BYTES(CrushRec, property, 301, 49),
    QEV_BYTES(CrushRec, street, 350, 45),
    QEV_BYTES(CrushRec, locality, 395, 45),
    QEV_BYTES(CrushRec, town, 440, 23),
    QEV_BYTES(CrushRec, county, 463, 23),
    QEV_BYTES(CrushRec, postcode, 486, 6),
    QEV_NUMBER(CrushRec, stdCode, 492),
    QEV_NUMBER(CrushRec, phone, 496),
    QEV_BYTES(CrushRec, bacsStatus, 500, 1),
    QEV_NUMBER(CrushRec, bacsLastChange, 501),
    QEV_NUMBER(CrushRec, bacsClosedClearing, 505),
    QEV_BYTES(CrushRec, bacsRedirectedFromFlag, 509, 1),
    QEV_NUMBER(CrushRec, bacsRedirectToSortCode, 510),
    QEV_NUMBER(CrushRec, bacsSettlementBank, 514),
    QEV_NUMBER(CrushRec, bacsSettlementSection, 518),
    QEV_NUMBER(CrushRec, bacsSettlementSubSection, 522),
    QEV_NUMBER(CrushRec, bacsHandlingBank, 526),
    QEV_NUMBER(CrushRec, bacsHandlingBankStream, 530),
    QEV_BYTES(CrushRec, bacsAccountNumberedFlag, 534, 1),
    QEV_BYTES(CrushRec, bacsDDIVoucherFlag, 535, 1),
    QEV_NUMBER(CrushRec, bacsAllowed, 536),
    QEV_BYTES(CrushRec, chapsPStatus, 540, 1),
    QEV_NUMBER(CrushRec, chapsPLastChange, 541),
    QEV_NUMBER(CrushRec, chapsPClosedClearing, 545),
    QEV_NUMBER(CrushRec, chapsPSettlementBank, 549),
    QEV_BYTES(CrushRec, chapsEStatus, 553, 1),
    QEV_NUMBER(CrushRec, chapsELastChange, 554),
    QEV_NUMBER(CrushRec, chapsEClosedClearing, 558),
    QEV_BYTES(CrushRec, chapsEEuroRoutingBICBank, 562, 6),
    QEV_BYTES(CrushRec, chapsEEuroRoutingBICBranch, 568, 3),
    QEV_NUMBER(CrushRec, chapsEEuroSettlementMember, 571),
    QEV_BYTES(CrushRec, chapsEReturnIndicator, 575, 1),
    QEV_BYTES(CrushRec, CCCCStatus, 576, 1),
    QEV_NUMBER(CrushRec, CCCCLastChange, 577),
    QEV_NUMBER(CrushRec, CCCCClosedClearing, 581),
    QEV_NUMBER(CrushRec, CCCCSettlementBank, 585),
    QEV_NUMBER(CrushRec, CCCCDebitAgencySortCode, 589),
    QEV_BYTES(CrushRec, CCCCReturnIndicator, 593, 1),
};

// Follows the same rule and ends at 34 + 1 = 35, the size of an extension entry.
const StoredField kExtensionFields[] = {
    QEV_NUMBER(CrushRec2, StdCode2, 0),
    QEV_NUMBER(CrushRec2, Phone2, 4),
    QEV_BYTES(CrushRec2, ccccGBNIIndicator, 8, 1),
    QEV_BYTES(CrushRec2, FPSStatus, 9, 1),
    QEV_NUMBER(CrushRec2, FPSLastChange, 10),
    QEV_NUMBER(CrushRec2, FPSClosedClearing, 14),
    QEV_BYTES(CrushRec2, FPSRedirectedFromFlag, 18, 1),
    QEV_NUMBER(CrushRec2, FPSRedirectToSortCode, 19),
    QEV_BYTES(CrushRec2, FPSSettlementBankConnection, 23, 1),
    QEV_NUMBER(CrushRec2, FPSSettlementBank, 24),
    QEV_BYTES(CrushRec2, FPSHandlingBankConnection, 28, 1),
    QEV_NUMBER(CrushRec2, FPSHandlingBank, 29),
    QEV_BYTES(CrushRec2, FPSAccountNumberedFlag, 33, 1),
    QEV_BYTES(CrushRec2, FPSAgencyType, 34, 1),
};

#undef QEV_NUMBER
#undef QEV_BYTES

// Stored bytes with field i holding the long 1000003 * (i + 1) (negative for
// every third) or the bytes i + 1, i + 2, ...
template <size_t N>
std::vector<uint8_t> everyFieldRecord(const StoredField (&fields)[N], size_t size) {
  std::vector<uint8_t> b(size, 0);
  // Notes which field claims each byte, with -1 for none. It checks the table itself, so that a
  // wrong row is not blamed on the decoder.
  std::vector<int> owner(size, -1);
  for (size_t i = 0; i < N; ++i) {
    const StoredField &f = fields[i];
    for (size_t k = 0; k < f.width; ++k) {
      // at() throws when a row reaches past the end of the record, which also guards the unchecked
      // writes to b below.
      EXPECT_EQ(owner.at(f.stored + k), -1) << f.name << " overlaps another field at byte " << f.stored + k;
      owner.at(f.stored + k) = static_cast<int>(i);
    }
    if (f.number) {
      // Field 0 gets 1000003, field 1 gets 2000006 and field 2 gets -3000009. The negative ones
      // show whether the sign survives, and the distinct values show whether two fields were
      // swapped.
      const int32_t v = static_cast<int32_t>(1000003 * (i + 1)) * (i % 3 == 2 ? -1 : 1);
      // Shifting the unsigned form gives the two's complement bytes without depending on how a
      // negative number is shifted.
      const uint32_t u = static_cast<uint32_t>(v);
      for (int k = 0; k < 4; ++k) b[f.stored + k] = static_cast<uint8_t>(u >> (8 * k));
    } else {
      // Field 2, three bytes wide, gets 3, 4, 5. The values start at 1 and stay below 256 for both
      // tables, so none looks like the zero fill and the cast loses nothing.
      for (size_t k = 0; k < f.width; ++k) b[f.stored + k] = static_cast<uint8_t>(i + 1 + k);
    }
  }
  // Together with the overlap check this proves that the fields cover the record exactly once,
  // with no gap.
  for (size_t at = 0; at < size; ++at) EXPECT_NE(owner[at], -1) << "byte " << at << " belongs to no field";
  return b;
}

template <typename Rec, size_t N>
void expectEveryField(const StoredField (&fields)[N], const Rec &r) {
  // Fields are reached through their offsets, so one loop serves both record types and a new field
  // needs just a new table row.
  const char *base = reinterpret_cast<const char *>(&r);
  for (size_t i = 0; i < N; ++i) {
    const StoredField &f = fields[i];
    if (f.number) {
      long v;
      // Copies as many bytes as a long has in memory, so a wrong upper half of a 64-bit long is
      // caught too.
      std::memcpy(&v, base + f.member, sizeof v);
      // Repeats the formula of everyFieldRecord; the two must be changed together.
      EXPECT_EQ(v, static_cast<long>(static_cast<int32_t>(1000003 * (i + 1)) * (i % 3 == 2 ? -1 : 1))) << f.name;
    } else {
      for (size_t k = 0; k < f.width; ++k)
        EXPECT_EQ(static_cast<unsigned char>(base[f.member + k]), i + 1 + k) << f.name << " byte " << k;
    }
  }
}

TEST(DecodeCrushRec, EveryFieldAtItsHandWorkedOffset) {
  const std::vector<uint8_t> b = everyFieldRecord(kRecordFields, 594);
  CrushRec r;
  std::memset(&r, 0x55, sizeof r);
  qev::decodeCrushRec(b.data(), &r);
  expectEveryField(kRecordFields, r);

  // And written back, the same bytes.
  std::vector<uint8_t> again(594, 0xAA);
  // The target is filled with 0xAA first, so a byte that the encoder leaves out keeps that value
  // and not the one in b.
  qev::encodeCrushRec(r, again.data());
  EXPECT_EQ(again, b);
}

TEST(DecodeCrushRec2, EveryFieldAtItsHandWorkedOffset) {
  // The size must equal the end of the last table row, or the coverage check in everyFieldRecord
  // fails.
  const std::vector<uint8_t> b = everyFieldRecord(kExtensionFields, 35);
  CrushRec2 r;
  std::memset(&r, 0x55, sizeof r);
  qev::decodeCrushRec2(b.data(), &r);
  expectEveryField(kExtensionFields, r);
}

// kind names the formatter to call, so one table can cover functions with different parameters.
struct NumberCase {
  const char *kind;
  long value;
  const char *text;
};

class NumberTextTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTable, Formats) {
  const NumberCase &c = GetParam();
  char out[qev::kNumberTextSize];
  // A std::string makes the comparisons below compare the text; == on two char pointers would
  // compare addresses.
  const std::string kind = c.kind;
  // The last branch takes "std" and any kind not listed above it, so a new kind needs a branch of
  // its own.
  if (kind == "sort")
    qev::zeroPadded(c.value, 6, out);
  else if (kind == "bank4")
    qev::zeroPadded(c.value, 4, out);
  else if (kind == "date")
    qev::dateText(c.value, out);
  else if (kind == "phone")
    qev::phoneText(c.value, out);
  else
    qev::diallingCodeText(c.value, out);
  EXPECT_STREQ(out, c.text) << c.kind << " " << c.value;
}

// Date 103222 has lost its leading zero: read as 0103222 it is day 01, month 03, year 222, so
// 01/03/2022. A negative phone drops its first digit, so -10123456 gives "0123456" and keeps the
// zero that a plain number would lose. A dialling code gets a 0 in front, 113 becoming "0113",
// unless it is negative: -353 gives "353".
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTable,
    ::testing::Values(NumberCase{"sort", 81122, "081122"}, NumberCase{"sort", 401276, "401276"},
                      NumberCase{"sort", 0, "000000"}, NumberCase{"bank4", 812, "0812"},
                      NumberCase{"date", 2512180, "25/12/1980"},  // 25 December 1980
                      NumberCase{"date", 103222, "01/03/2022"},   // day below 10: six digits
                      NumberCase{"date", 0, ""},
                      NumberCase{"phone", 2440011, "2440011"},
                      NumberCase{"phone", -10123456, "0123456"},  // 0 and six digits
                      NumberCase{"phone", -2147483647L - 1, "147483648"},
                      NumberCase{"std", 113, "0113"}, NumberCase{"std", 20, "020"},
                      NumberCase{"std", -353, "353"}));

// The number encodings by hand against the formatted print they stand in
// for, over values of every size and sign (the extremes of a long among
// them): the last digits of "000000000000%ld", "%.2s/%.2s/%04d" of those
// seven, "%ld" without the first digit of "%lu" for a negative telephone
// number, "0%ld" or "%lu" for a dialling code.
TEST(NumberText, AgreesWithFormattedPrint) {
  std::vector<long> values = {0, 1, -1, 9, 10, 99, 100, 999999, 1000000, 9999999, 10000000, -9999999,
                              2147483647L, -2147483647L - 1, LONG_MAX, LONG_MIN, LONG_MIN + 1};
  unsigned seed = 99;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const long magnitude = static_cast<long>(seed >> 3) % (i % 3 == 0 ? 1000 : i % 3 == 1 ? 10000000 : 2000000000);
    values.push_back(i % 4 == 0 ? -magnitude : magnitude);
  }
  auto mag = [](long v) { return v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v); };
  for (long v : values) {
    char out[qev::kNumberTextSize], want[64];
    for (int digits : {0, 1, 2, 3, 4, 6, 7, 12}) {
      std::snprintf(want, sizeof want, "000000000000%ld", v);
      qev::zeroPadded(v, digits, out);
      EXPECT_STREQ(out, want + std::strlen(want) - digits) << v << " in " << digits;
    }
    if (v != 0) {
      char d[64];
      std::snprintf(d, sizeof d, "000000000000%ld", v);
      const char *seven = d + std::strlen(d) - 7;
      std::snprintf(want, sizeof want, "%.2s/%.2s/%04d", seven, seven + 2,
                    1800 + (seven[4] - '0') * 100 + (seven[5] - '0') * 10 + (seven[6] - '0'));
      qev::dateText(v, out);
      EXPECT_STREQ(out, want) << "date " << v;
    }
    if (v >= 0) {
      std::snprintf(want, sizeof want, "%ld", v);
    } else {
      std::snprintf(want, sizeof want, "%lu", mag(v));
      std::memmove(want, want + 1, std::strlen(want));
    }
    qev::phoneText(v, out);
    EXPECT_STREQ(out, want) << "phone " << v;
    if (v >= 0)
      std::snprintf(want, sizeof want, "0%ld", v);
    else
      std::snprintf(want, sizeof want, "%lu", mag(v));
    qev::diallingCodeText(v, out);
    EXPECT_STREQ(out, want) << "dialling code " << v;
    std::snprintf(want, sizeof want, "%ld", v);
    EXPECT_EQ(qev::decimalText(v, out), std::strlen(want));
    EXPECT_STREQ(out, want);
  }
}

}  // namespace
