// The search limits: the lookup string classified once, its request keys
// built once, each index reached directly through its sorted entries, and
// the branch presented from its kept texts and its stored numbers.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "format/format.h"
#include "limits.h"

namespace qevlimit {

namespace {

using std::string_view;
using F = qev::BranchField;

// Plain ASCII ranges, so the result depends on no locale and accented bytes are neither digits nor
// letters.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
// Only a to z change (the ASCII gap of 32); any other byte passes through as it is.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool isWild(char c) { return c == '*' || c == '?' || c == '#' || c == '^'; }

string_view trim(string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A text of at most 255 characters in a fixed buffer.
struct Text {
  // At most 319 characters are kept, because set() reserves the last byte for a terminator. The
  // characters are uninitialised until something is stored, so only the first n may be read.
  char c[320];
  size_t n = 0;
  // The view points into this buffer: it dies with the Text and shows new contents once the Text
  // is overwritten.
  string_view view() const { return string_view(c, n); }
  void set(string_view s) {
    // A longer text is cut silently. The terminator is needed because keyOf() hands the buffer to
    // the engine's key builders as a C string.
    n = std::min(s.size(), sizeof c - 1);
    std::memcpy(c, s.data(), n);
    c[n] = '\0';
  }
};

// Splits at single spaces and drops trailing commas from each piece, so "SMITH LIMITED, LEEDS" has
// the word LIMITED but "UNLIMITED" does not. Two spaces in a row give an empty piece, which equals
// none of the words asked for.
bool hasWord(string_view s, string_view word) {
  for (size_t at = 0; at < s.size();) {
    size_t end = s.find(' ', at);
    if (end == string_view::npos) end = s.size();
    string_view w = s.substr(at, end - at);
    while (!w.empty() && w.back() == ',') w.remove_suffix(1);
    if (w == word) return true;
    at = end + 1;
  }
  return false;
}

// The comparison key of `s` (its first `max` characters), with or without
// the wildcard characters: the fast road for a text that no word rule
// touches, the engine's own key builder for any other.
void keyOf(string_view s, size_t max, bool wild, Text *out) {
  // The input is copied before `out` is touched. v below is a view of this copy, so the copy must
  // stay unchanged until the key is written.
  Text t;
  t.set(s.substr(0, max));
  for (size_t i = 0; i < t.n; ++i) t.c[i] = upper(t.c[i]);
  const string_view v = trim(t.view());
  // The tests run on the trimmed, upper-cased text, so their literals are in capitals. One hit is
  // enough to leave the fast road. The ending test wants more than three characters, so "PLC"
  // alone stays plain.
  const bool plain =
      !(v.size() >= 2 && v[1] == ' ' && (v[0] == 'N' || v[0] == 'E' || v[0] == 'W' || v[0] == 'S')) &&
      !(v.size() >= 1 && v[0] == '$') && v.substr(0, 4) != "THE " && !hasWord(v, "LIMITED") &&
      !hasWord(v, "SAINT") && !hasWord(v, "&") && !hasWord(v, "+") && !hasWord(v, "THE") &&
      !(v.size() > 3 && (v.substr(v.size() - 3) == "PLC" || v.substr(v.size() - 3) == "LTD"));
  if (!plain) {
    char key[QEV_UNCRUSH_MAX_SIZE * 2];
    // v may end before t does, when trailing blanks were trimmed, so it needs a terminator of its
    // own before it can be passed as a C string.
    Text src;
    src.set(v);
    if (wild)
      MakeWildCompare(src.c, key);
    else
      MakeCompare(src.c, key);
    out->set(key);
    return;
  }
  out->n = 0;
  // A letter equal to the one before it is dropped: "HALL" gives "HAL". A space is dropped too but
  // forgets the last letter, so "BILL LANE" gives "BILLANE". Digits are kept even when repeated.
  // Other punctuation is skipped without forgetting the letter, so "L-L" gives "L".
  char last = 0;
  for (char c : v) {
    if (c == ' ') {
      last = 0;
    } else if (isUpper(c)) {
      if (c != last) out->c[out->n++] = c;
      last = c;
    } else if (isDigit(c) || (wild && isWild(c))) {
      out->c[out->n++] = c;
      last = 0;
    }
  }
  out->c[out->n] = '\0';
}

// An empty `p` is a prefix of everything.
bool startsWith(string_view s, string_view p) { return s.size() >= p.size() && std::memcmp(s.data(), p.data(), p.size()) == 0; }

// The first walk position, within group `g` of an index, of a record with a
// text beginning with `pattern`; UINT32_MAX when none.
uint32_t firstWalk(const LimitData &d, IndexKind kind, const IndexGroup &g, string_view pattern) {
  const IndexEntry *e = d.entries[kind];
  // The entries must be ascending by text: all texts beginning with the pattern then form one run,
  // and the run starts at the first text not below the pattern.
  const IndexEntry *at = std::lower_bound(e + g.entryBegin, e + g.entryEnd, pattern,
                                          [&](const IndexEntry &x, string_view p) { return d.text(x.text) < p; });
  uint32_t best = UINT32_MAX;
  // The run is in text order, not walk order, so it has to be read to its end. With "BARK" first
  // walked at 9 and "BARKING" at 4, the pattern "BARK" answers 4.
  for (; at != e + g.entryEnd && startsWith(d.text(at->text), pattern); ++at) best = std::min(best, at->firstWalk);
  return best;
}

// Binary search for an exact key, so the groups must be ascending by key. The empty key finds a
// group whose own key is empty, which is how the dialling-code and BIC steps reach their single
// group.
const IndexGroup *groupOf(const LimitData &d, IndexKind kind, string_view key) {
  const IndexGroup *g = d.groups[kind], *end = g + d.groupCount[kind];
  // A key of four characters fills its array with no terminator, hence the bounded length.
  auto keyView = [](const IndexGroup &x) { return string_view(x.key, strnlen(x.key, 4)); };
  const IndexGroup *at =
      std::lower_bound(g, end, key, [&](const IndexGroup &x, string_view k) { return keyView(x) < k; });
  return at != end && keyView(*at) == key ? at : nullptr;
}

// The first record of index `kind` whose text begins with `pattern`,
// reached through the group of `key`; 0 when none.
long indexFirst(const LimitData &d, IndexKind kind, string_view key, string_view pattern) {
  const IndexGroup *g = groupOf(d, kind, key);
  if (!g) return 0;
  const uint32_t w = firstWalk(d, kind, *g, pattern);
  // The walk position counts from the start of the index's walk, not of the group. Zero can mean
  // "none" because records are numbered from 1.
  return w == UINT32_MAX ? 0 : d.walk[kind][w];
}

// The request's postcode as the search runs it: cleaned, then rewritten
// in its written form when it is a valid postcode.
void normalPostcode(string_view in, Text *out) {
  // Only the first eight characters count, and they are cut before the blanks are trimmed, so
  // leading blanks use up some of the eight.
  Text t;
  t.set(trim(in.substr(0, 8)));
  for (size_t i = 0; i < t.n; ++i) t.c[i] = upper(t.c[i]);
  if (t.n == 0) {
    out->n = 0;
    out->c[0] = '\0';
    return;
  }
  static const char *const kSlips[][2] = {{"1G", "IG"}, {"1M", "IM"}, {"1P", "IP"}, {"1V", "IV"}, {"0L", "OL"},
                                          {"0X", "OX"}, {"C0", "CO"}, {"P0", "PO"}, {"S0", "SO"}, {"Y0", "YO"}};
  if (t.n >= 2)
    for (const auto &s : kSlips)
      if (t.c[0] == s[0][0] && t.c[1] == s[0][1]) {
        // Digits typed for letters, or the reverse, are mended in the first two characters only:
        // "S01" becomes "SO1". The first pair that fits ends the search.
        t.c[0] = s[1][0];
        t.c[1] = s[1][1];
        break;
      }
  // The opposite slip, in the third place: "CRO 1AB" becomes "CR0 1AB".
  if (t.n >= 3 && std::memcmp(t.c, "CRO", 3) == 0) t.c[2] = '0';
  *out = t;
  // Validity, and the written form.
  const string_view v = trim(t.view().substr(0, 8));
  // The cleaned text is already in `out`, so every return from here on leaves it there, and a text
  // that is no valid postcode is still searched as cleaned.
  if (v.size() < 2) return;
  string_view outward = v, inward;
  // With five characters or more the last three are taken as the inward part, with or without a
  // space before them: "SW1A1AA" splits into "SW1A" and "1AA". A shorter text is all outward part.
  if (v.size() >= 5) {
    inward = v.substr(v.size() - 3);
    outward = trim(v.substr(0, v.size() - 3));
  }
  char shape[8];
  size_t n = 0;
  for (size_t i = 0; i < outward.size() && i < 5; ++i) {
    const char c = outward[i];
    // A zero directly before another digit gets its own letter, Z, which no accepted shape
    // contains: "B01" gives "AZN#" and fails, while "B10" gives "ANN#" and "CR0" gives "AAN#",
    // which pass.
    shape[n++] = isUpper(c) ? 'A' : isDigit(c) ? (c == '0' && i + 1 < outward.size() && isDigit(outward[i + 1]) ? 'Z' : 'N') : '?';
  }
  // The mark ends the shape, so a shape cannot match just the beginning of a longer one. It also
  // limits an accepted outward part to four characters, which the buffers below count on.
  shape[n++] = '#';
  bool valid = string_view("AN#ANN#AAN#AANN#ANA#AANA#").find(string_view(shape, n)) != string_view::npos;
  // The letters accepted in the last two places; C, I, K, M, O and V are not among them.
  static const string_view kInward = "ABDEFGHJLNPQRSTUWXYZ";
  if (!inward.empty())
    valid = valid && isDigit(inward[0]) && kInward.find(inward[1]) != string_view::npos &&
            kInward.find(inward[2]) != string_view::npos;
  if (outward == "GIR" && inward == "0AA") return;
  if (!valid) return;
  Text w;
  if (!inward.empty()) {
    // At most four outward characters, a space and three inward ones, eight in all: "M11AA" is
    // written "M1 1AA".
    char buf[16];
    size_t m = 0;
    for (char c : outward) buf[m++] = c;
    buf[m++] = ' ';
    for (char c : inward) buf[m++] = c;
    w.set(string_view(buf, std::min<size_t>(m, 8)));
  } else {
    // An outward part alone is filled with blanks to four characters, "M1" becoming "M1" and two
    // blanks. The postcode step trims them off again before it searches.
    char buf[8] = "    ";
    std::memcpy(buf, outward.data(), std::min<size_t>(outward.size(), 5));
    w.set(string_view(buf, std::max<size_t>(outward.size(), 4)));
  }
  *out = w;
}

// The result of one step of the cascade: a record, none, or a kind of
// request the limit does not cover.
enum class Step { Found, None, Unsupported };

// The steps of the search as methods over one lookup text, which must already be upper-cased.
// `rec` is the answer only right after a step has returned Found; a step that finds nothing may
// leave 0 in it.
struct Cascade {
  const LimitData &d;
  long rec = 0;

  // The sort-code step: six digits (separators allowed); a text with a
  // non-digit can match no sort code.
  Step sortCode(string_view p) {
    Text t;
    t.set(trim(p.substr(0, 8)));
    const std::string_view v = t.view();
    // The separators the search removes: the third character, then the
    // fifth of what is left.
    Text s;
    s.set(v);
    // Each move takes the terminator along and shortens the text by one. "20-00-00" becomes
    // "2000-00", and only then does the second separator stand at the fifth place, so the two
    // lines cannot change order.
    if (s.n > 2 && (s.c[2] == ' ' || s.c[2] == '-')) std::memmove(s.c + 2, s.c + 3, s.n-- - 2);
    if (s.n > 4 && (s.c[4] == ' ' || s.c[4] == '-')) std::memmove(s.c + 4, s.c + 5, s.n-- - 4);
    // Seven characters are enough to tell a text that is too long from one of exactly six.
    s.n = std::min<size_t>(s.n, 7);
    bool digits = s.n > 0, wild = false;
    for (size_t i = 0; i < s.n; ++i) {
      digits = digits && isDigit(s.c[i]);
      wild = wild || isWild(s.c[i]);
    }
    if (wild) return Step::Unsupported;
    // None sends the text on to the next steps, which is the way of any name. Text made of digits
    // alone goes no further than this step: it is either a full sort code or not covered.
    if (!digits) return s.n == 0 ? Step::Unsupported : Step::None;
    if (s.n != 6) return Step::Unsupported;
    uint32_t code = 0;
    for (size_t i = 0; i < 6; ++i) code = code * 10 + static_cast<uint32_t>(s.c[i] - '0');
    // Six digits give at most 999999, so the index stays within the table of kCodes entries. A
    // slot is a row number plus one, with 0 for a code that has no branch.
    const uint32_t slot = d.codeSlot[code];
    if (!slot) return Step::None;
    rec = d.codeRows[slot - 1].firstRec;
    return Step::Found;
  }

  // Looks the postcode up as typed and, if no record has it, once more under the postcode that
  // replaces it.
  Step postcode(string_view p) {
    Text pc;
    normalPostcode(p.substr(0, 8), &pc);
    for (int attempt = 0; attempt < 2; ++attempt) {
      // A view into pc, which the end of the first round overwrites, so it has to be taken afresh
      // in each round.
      const string_view value = trim(pc.view());
      Text key;
      keyOf(value, 255, true, &key);
      if (key.n <= 1) return Step::Unsupported;  // no index: a scan
      // The key without wildcards supplies the group, while the search inside the group uses the
      // written postcode. As keys drop repeated letters, "SS1 1AA" asks for group "S1".
      keyOf(value, 255, false, &key);
      if (key.n < 2) return Step::Unsupported;
      rec = indexFirst(d, kPostcodeIndex, key.view().substr(0, 2), value);
      if (rec) return Step::Found;
      // The replacement is not itself replaced, so a chain or a ring of replacements cannot keep
      // the loop going.
      if (attempt == 1) break;
      // The replacing postcode, once.
      const Alias *a = std::lower_bound(d.aliases, d.aliases + d.aliasCount, value,
                                        [&](const Alias &x, string_view v) { return d.text(x.from) < v; });
      // The binary search returns the nearest entry, so equality must be checked. It relies on the
      // replacements being ascending by the old postcode.
      if (a == d.aliases + d.aliasCount || d.text(a->from) != value) return Step::None;
      normalPostcode(d.text(a->to), &pc);
    }
    return Step::None;
  }

  // Serves the bank, town and branch names alike. `max` is how many characters of the text take
  // part in the key.
  Step name(IndexKind kind, string_view p, size_t max) {
    Text pattern, key;
    keyOf(p, max, true, &pattern);
    if (pattern.n <= 2) return Step::Unsupported;
    for (size_t i = 0; i < pattern.n; ++i)
      if (isWild(pattern.c[i])) return Step::Unsupported;
    // Taking the key of a key drops letters that met when a space was removed. "AL LANE" gives the
    // pattern "ALLANE" and the key "ALANE", so the search goes to group "ALA" but still looks for
    // "ALLANE" in it.
    keyOf(pattern.view(), 255, false, &key);
    if (key.n < 3) return Step::Unsupported;
    rec = indexFirst(d, kind, key.view().substr(0, 3), pattern.view());
    return rec ? Step::Found : Step::None;
  }

  // Compares the typed characters, without their spaces, to the start of the dialling-code texts.
  // Only n and the first n characters of v are set, with no terminator.
  Step phone(string_view p) {
    Text v;
    size_t n = 0;
    for (char c : p.substr(0, 19))
      if (c != ' ') v.c[n++] = c;
    v.n = n;
    bool digit = false;
    for (size_t i = 0; i < n; ++i) {
      if (isWild(v.c[i])) return Step::Unsupported;
      digit = digit || isDigit(v.c[i]);
    }
    if (n == 0) return Step::Unsupported;
    if (!digit) return Step::None;  // no dialling-code row can match
    rec = indexFirst(d, kStdIndex, "", v.view());
    return rec ? Step::Found : Step::None;
  }

  Step bic(string_view p) {
    // Compares the text itself, not a key, so it depends on readLookup() having capitalised it.
    const string_view v = trim(p.substr(0, 8));
    if (v.empty() || v == "*") return Step::Unsupported;
    rec = indexFirst(d, kBicIndex, "", v);
    return rec ? Step::Found : Step::None;
  }
};

// The lookup string as BankGetFirst reads it: trimmed, upper-cased.
bool readLookup(const char *lookup, Text *l) {
  // A leading space is refused rather than trimmed. The null test must come first, since the next
  // line reads the string.
  if (!lookup || lookup[0] == '\0' || lookup[0] == ' ') return false;
  // Nothing past the 60th character is looked at.
  l->set(trim(string_view(lookup, strnlen(lookup, 60))));
  for (size_t i = 0; i < l->n; ++i) l->c[i] = upper(l->c[i]);
  return l->n > 0 && l->view() != "*";
}

// Answers a record number, 0 when every step finds nothing, or kUnsupported. With free text it
// answers -1 once the five steps before the branch names have all found nothing.
long runCascade(const LimitData &d, string_view p, bool withText) {
  Cascade c{d};
  // With free text beside it, a step that matches the name alone would need
  // the filtered walk: only the branch-name step has one here.
  auto step = [&](Step s) -> int {
    if (s == Step::Unsupported || (withText && s == Step::Found)) return -1;
    return s == Step::Found ? 1 : 0;
  };
  int r;
  // The order decides the answer: the first step that finds a record wins, so a text that is both
  // a town and a branch name gives the town's record. A step that is not covered ends the cascade,
  // because a later hit could not be known to be the right one.
  if ((r = step(c.sortCode(p))) != 0) return r < 0 ? kUnsupported : c.rec;
  if ((r = step(c.postcode(p))) != 0) return r < 0 ? kUnsupported : c.rec;
  if ((r = step(c.name(kBankIndex, p, 59))) != 0) return r < 0 ? kUnsupported : c.rec;
  if ((r = step(c.name(kTownIndex, p, 29))) != 0) return r < 0 ? kUnsupported : c.rec;
  if ((r = step(c.phone(p))) != 0) return r < 0 ? kUnsupported : c.rec;
  if (withText) return -1;  // the caller walks the branch names itself
  if ((r = step(c.name(kBranchIndex, p, 59))) != 0) return r < 0 ? kUnsupported : c.rec;
  if ((r = step(c.bic(p))) != 0) return r < 0 ? kUnsupported : c.rec;
  return 0;
}

// Free text as the free-text test reads it: the text, its key, and the
// length of its letters, digits and spaces.  Covered: a text with a letter,
// at least four such characters and no wildcard, which only the text fields
// (steps 1 to 6, with the key) and the codes of step 8 (with the text) can
// match.
struct FreeText {
  // Both forms are needed: `key` is compared with the keys of steps 1 to 6, `raw` with the codes
  // of step 8.
  Text raw, key;
  size_t alnum = 0;
  bool covered = false;
};
void readFreeText(string_view t, FreeText *f) {
  f->raw.set(trim(t));
  bool letter = false;
  for (size_t i = 0; i < f->raw.n; ++i) {
    char &c = f->raw.c[i];
    c = upper(c);
    // Leaves `covered` at its initial false, which is all the callers look at in that case.
    if (isWild(c)) return;
    letter = letter || isUpper(c);
  }
  // The length of its letters, digits and spaces, trimmed.
  size_t begin = SIZE_MAX, end = 0, n = 0;
  for (size_t i = 0; i < f->raw.n; ++i) {
    const char c = f->raw.c[i];
    if (!(isUpper(c) || isDigit(c) || c == ' ')) continue;
    if (c != ' ') {
      // Positions count only the characters kept. "- AB CD" loses its dash, the blank after it is
      // position 0, the first letter is at 1 and the end is 6, so the length is 5, with the inner
      // space counted.
      begin = std::min(begin, n);
      end = n + 1;
    }
    ++n;
  }
  f->alnum = begin == SIZE_MAX ? 0 : end - begin;
  keyOf(f->raw.view(), 255, true, &f->key);
  f->covered = letter && f->alnum >= 4 && f->key.n > 0;
}

// Whether a field tried at `step` is reached by a text of `alnum`
// characters (the gates of the free-text test).
bool reached(uint32_t step, size_t alnum) {
  // The longest text each step accepts, indexed by step. A text of 32 characters reaches steps 1
  // to 3 but not 4, whose gate is 30. From step 1 on the gates never rise, and freeTextMatches()
  // depends on that.
  static const size_t kGate[] = {0, SIZE_MAX, 60, 35, 30, 27, 20, 20, 8};
  return step < sizeof kGate / sizeof kGate[0] && alnum <= kGate[step];
}

bool freeTextMatches(const LimitData &d, uint32_t rec, const FreeText &f) {
  // The fields must stay in ascending step order, because the loop stops at the first step the
  // text is too long for.
  static const struct {
    RecordKey key;
    uint32_t step;
  } kFields[] = {{kKeyFullBranchTitle, 1}, {kKeyOwnerBankFullName, 1}, {kKeyProperty, 1}, {kKeyStreet, 2},
                 {kKeyLocality, 2},        {kKeyBranchName, 3},        {kKeyBranchName2, 3}, {kKeyMajorLocation, 4},
                 {kKeyMinorLocation, 4},   {kKeyTown, 4},              {kKeyCounty, 4},    {kKeyShortBranchTitle, 5},
                 {kKeyOwnerBankShortName, 6}, {kKeyPostcode, 8},       {kKeyBankBIC, 8},   {kKeyChapsEBicBank, 8}};
  // The key rows start at record 0, so the number is used as it is, whereas record() subtracts
  // one.
  const uint32_t *k = d.recordKeys + static_cast<size_t>(rec) * kRecordKeys;
  for (const auto &field : kFields) {
    if (!reached(field.step, f.alnum)) break;
    if (startsWith(d.text(k[field.key]), field.step == 8 ? f.raw.view() : f.key.view())) return true;
  }
  return false;
}

}  // namespace

long firstBranch(const LimitData &d, const char *lookup) {
  Text l;
  if (!readLookup(lookup, &l)) return kUnsupported;
  const string_view v = l.view();
  // A comma means free text, which firstBranchWithText() handles. An equals sign in second place
  // is not covered by either function.
  if (v.find(',') != string_view::npos || (v.size() > 1 && v[1] == '=')) return kUnsupported;
  return runCascade(d, v, false);
}

// Finds the first branch whose name begins with the part after the comma and which also matches
// the free text before it.
long firstBranchWithText(const LimitData &d, const char *lookup) {
  Text l;
  if (!readLookup(lookup, &l)) return kUnsupported;
  const string_view v = l.view();
  const size_t comma = v.find(',');
  if (comma == string_view::npos) return kUnsupported;
  // Only the first comma separates: "HIGH STREET, LEEDS" gives the free text "HIGH STREET" and the
  // name "LEEDS". Later commas stay in the name.
  const string_view extra = trim(v.substr(0, comma)), p = trim(v.substr(comma + 1));
  if ((extra.size() > 1 && extra[1] == '=') || (p.size() > 1 && p[1] == '=')) return kUnsupported;
  FreeText f;
  readFreeText(extra, &f);
  if (!f.covered) return kUnsupported;
  if (runCascade(d, p, true) != -1) return kUnsupported;
  // The branch-name step, its walk filtered by the free text.
  Text pattern, key;
  keyOf(p, 59, true, &pattern);
  keyOf(pattern.view(), 255, false, &key);
  if (pattern.n <= 2 || key.n < 3) return kUnsupported;
  const IndexGroup *g = groupOf(d, kBranchIndex, key.view().substr(0, 3));
  if (!g) return kUnsupported;
  const uint32_t *walk = d.walk[kBranchIndex];
  // The sorted entries cannot answer here: they give the first record with the name, and that one
  // may fail the free text. So the group's records are tried one by one in walk order, and the
  // first to pass both tests is the answer.
  for (uint32_t w = g->walkBegin; w < g->walkEnd; ++w) {
    const uint32_t rec = walk[w];
    const uint32_t *k = d.recordKeys + static_cast<size_t>(rec) * kRecordKeys;
    if ((startsWith(d.text(k[kKeyBranchName]), pattern.view()) || startsWith(d.text(k[kKeyBranchName2]), pattern.view()) ||
         startsWith(d.text(k[kKeyShortBranchTitle]), pattern.view())) &&
        freeTextMatches(d, rec, f))
      return rec;
  }
  return kUnsupported;  // on to the BIC step, which the limit does not take
}

// Fills `hits` with record numbers, ascending and without repeats provided each posting list is
// so. True with no hits means nothing matches; false means the request is not covered, and leaves
// `hits` empty.
bool freeTextHits(const LimitData &d, const char *text, std::vector<uint32_t> *hits) {
  hits->clear();
  FreeText f;
  readFreeText(string_view(text, strnlen(text, 255)), &f);
  if (!f.covered) return false;
  // The postings of every key that begins with the text's key (or, for the
  // codes of step 8, with the text), merged.
  const uint32_t *lists[64][2];
  // Each pair is a list's read position and its end. Only the first `count` pairs are set.
  size_t count = 0;
  auto collect = [&](const FreeTextEntry *e, uint32_t n, string_view pattern) {
    const FreeTextEntry *at = std::lower_bound(e, e + n, pattern, [&](const FreeTextEntry &x, string_view p) {
      return d.text(x.text) < p;
    });
    for (; at != e + n && startsWith(d.text(at->text), pattern); ++at) {
      if (!reached(at->step, f.alnum)) continue;
      // Too many lists refuse the whole request, since merging only some of them would give an
      // incomplete answer.
      if (count == 64) return false;
      lists[count][0] = d.postings + at->postBegin;
      lists[count][1] = d.postings + at->postEnd;
      ++count;
    }
    return true;
  };
  if (!collect(d.freeText, d.freeTextCount, f.key.view())) return false;
  // Texts of more than eight characters skip the step 8 codes altogether.
  if (reached(8, f.alnum) && !collect(d.freeTextRaw, d.freeTextRawCount, f.raw.view())) return false;
  if (count == 1) {
    hits->assign(lists[0][0], lists[0][1]);
    return true;
  }
  for (;;) {
    // Takes the smallest record number at the head of any list. UINT32_MAX means that every list
    // is used up, which is also how a search without any list ends.
    uint32_t next = UINT32_MAX;
    for (size_t i = 0; i < count; ++i)
      if (lists[i][0] != lists[i][1]) next = std::min(next, *lists[i][0]);
    if (next == UINT32_MAX) return true;
    hits->push_back(next);
    // Every list with this record at its head moves on, which keeps the result free of repeats: 3,
    // 7 and 5, 7 merge to 3, 5, 7.
    for (size_t i = 0; i < count; ++i)
      if (lists[i][0] != lists[i][1] && *lists[i][0] == next) ++lists[i][0];
  }
}

// ---- Presentation --------------------------------------------------------------

namespace {

// The decimal digits of v (a sign in front when negative) into p, their
// count returned; p holds 12.
size_t decimal(long v, char *p) {
  char tmp[24];
  size_t n = 0;
  // Negating as unsigned stays defined even for the smallest long, whose positive value a long
  // cannot hold.
  unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  // Digits come out lowest first and are turned round at the end, with the sign added last so that
  // it lands in front. The loop runs at least once, so 0 gives "0".
  do {
    tmp[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) tmp[n++] = '-';
  for (size_t i = 0; i < n; ++i) p[i] = tmp[n - 1 - i];
  return n;
}

// The last `width` characters of v's decimal form with zeros in front.
void padded(long v, size_t width, char *dest) {
  if (v >= 0) {
    unsigned long u = static_cast<unsigned long>(v);
    // High digits that do not fit are lost: 1234567 in six places gives "234567", and 5 in two
    // gives "05". No terminator is written.
    for (size_t i = width; i-- > 0;) {
      dest[i] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    return;
  }
  char digits[24];
  const size_t n = decimal(v, digits);
  // The zeros go before the sign, so -5 in four places gives "00-5".
  for (size_t i = 0; i < width; ++i) dest[i] = i + n >= width ? digits[n - (width - i)] : '0';
}

void copyText(const LimitData &d, uint32_t id, char *field, size_t width) {
  const string_view t = d.text(id);
  // Writes no terminator and no padding: the rest of the field keeps the blanks the caller has
  // filled it with.
  std::memcpy(field, t.data(), std::min(t.size(), width));
}

void date(long v, char *field) {
  if (v == 0) return;
  // Seven digits: two of day, two of month and three of years since 1800. 3112199 gives
  // "31/12/1999". A day below 10 needs the leading zero: 102205 is read as 0102205 and gives
  // "01/02/2005".
  char digits[7];
  padded(v, 7, digits);
  field[0] = digits[0], field[1] = digits[1], field[2] = '/', field[3] = digits[2], field[4] = digits[3], field[5] = '/';
  padded(1800 + (digits[4] - '0') * 100 + (digits[5] - '0') * 10 + (digits[6] - '0'), 4, field + 6);
}

// The dialling code's display form, cut to the 5 characters of its field.
void stdText(long v, char *field) {
  char t[24];
  size_t n;
  // The sign tells whether a zero goes in front: 113 is shown as "0113", -113 as "113".
  if (v < 0) {
    n = decimal(-v, t);
  } else {
    t[0] = '0';
    n = 1 + decimal(v, t + 1);
  }
  if (n > 6) {  // the first four, a space, the rest
    std::memmove(t + 5, t + 4, n - 4);
    t[4] = ' ';
    ++n;
  }
  std::memcpy(field, t, std::min<size_t>(n, 5));
}

void phoneText(long v, char *field) {
  char t[24];
  // A negative number carries an extra first digit that is dropped, which lets the rest begin with
  // a zero: -10123 gives "0123".
  size_t n = decimal(v < 0 ? -v : v, t);
  const char *from = t;
  if (v < 0) ++from, --n;
  std::memcpy(field, from, std::min<size_t>(n, 8));
}

// The two characters of "%02d" of a signed byte.
void connection(int8_t v, char *field) {
  // Values outside 0 to 9 have at least two characters in decimal form, sign included, so both
  // places are always filled: -5 gives "-5".
  if (v >= 0 && v < 10) {
    field[0] = '0', field[1] = static_cast<char>('0' + v);
  } else {
    char t[8];
    decimal(v, t);
    field[0] = t[0], field[1] = t[1];
  }
}

// The first character of a one-byte crushed text.
char crushed1(uint8_t b) { return b == 0x20 ? ' ' : static_cast<char>((b & 63) + 32); }

// Reads four bytes whatever the field is, so one-byte fields must be read directly from the
// record.
long num(const uint8_t *r, F f) { return le32(r + qev::offsetOf(f)); }

}  // namespace

// Fields are of fixed width, padded with blanks and not terminated. A number stored as 0 mostly
// means "absent" and leaves its field blank.
void presentBank(const LimitData &d, uint32_t rec, BankRec *b) {
  const uint8_t *r = d.record(rec);
  const uint32_t *t = d.presentTexts + static_cast<size_t>(rec) * kPresentTexts;
  // Must come first, as the helpers write only the characters they have. It overwrites RecNo too,
  // which is therefore set after it.
  std::memset(b, ' ', sizeof *b);
  b->RecNo = rec;
  const long sortCode = num(r, F::sortCode);
  // The suffix depends on the sort code, not on its own value: with a sort code a suffix of 0 is
  // shown as "00", without one both stay blank.
  if (sortCode != 0) {
    padded(sortCode, 6, b->SortCode);
    padded(num(r, F::subBranchSuffix), 2, b->SubBranchSuffix);
  }
  copyText(d, t[kBankBIC], b->BankBIC, 8);
  copyText(d, t[kBranchBIC], b->BranchBIC, 3);
  copyText(d, t[kShortBranchTitle], b->ShortBranchTitle, 27);
  copyText(d, t[kCentralBankCountryCode], b->CentralBankCountryCode, 2);
  copyText(d, t[kSupervisoryBody], b->SupervisoryBody, 1);
  date(num(r, F::deletedDate), b->DeletedDate);
  copyText(d, t[kBranchTypeIndicator], b->BranchTypeIndicator, 1);
  if (const long main = num(r, F::mainBranchSortCode)) padded(main, 6, b->MainBranchSortCode);
  copyText(d, t[kMajorLocationName], b->MajorLocationName, 30);
  copyText(d, t[kMinorLocationName], b->MinorLocationName, 30);
  copyText(d, t[kBranchName], b->BranchName, 35);
  copyText(d, t[kBranchName2], b->BranchName2, 35);
  copyText(d, t[kFullBranchTitle], b->FullBranchTitle, 105);
  copyText(d, t[kOwnerBankShortName], b->OwnerBankShortName, 20);
  copyText(d, t[kOwnerBankFullName], b->OwnerBankFullName, 70);
  // Written without a test for zero, so a code of 0 appears as "0000".
  padded(num(r, F::ownerBankCode), 4, b->OwnerBankCode);
  copyText(d, t[kProperty], b->Property, 65);
  copyText(d, t[kStreet], b->Street, 60);
  copyText(d, t[kLocality], b->Locality, 60);
  copyText(d, t[kTown], b->Town, 30);
  copyText(d, t[kCounty], b->County, 30);
  copyText(d, t[kPostcode], b->Postcode, 8);
  if (const long s = num(r, F::stdCode)) stdText(s, b->STDCode);
  if (const long p = num(r, F::phone)) phoneText(p, b->Phone);
  if (crushed1(r[qev::offsetOf(F::bacsStatus)]) == 'I') {
    b->CountryIndicator[0] = 'I';
    if (const long fax = num(r, F::bacsSettlementSection)) stdText(fax, b->FaxSTDCode);
    if (const long fax = num(r, F::bacsSettlementSubSection)) {
      char digits[24];
      const size_t n = decimal(fax, digits);
      std::memcpy(b->Fax, digits, std::min<size_t>(n, 8));
    }
  } else {
    b->CountryIndicator[0] = 'U';
  }
  if (const uint8_t *e = d.extension(rec)) {
    if (const long s = le32(e + qev::offsetOf(qev::ExtensionField::StdCode2))) stdText(s, b->StdCode2);
    if (const long p = le32(e + qev::offsetOf(qev::ExtensionField::Phone2))) phoneText(p, b->Phone2);
  }
}

// Fills the bank part and then the four clearing parts, each blanked before its own fields are
// written.
void present(const LimitData &d, uint32_t rec, Presented *out) {
  presentBank(d, rec, &out->bank);
  const uint8_t *r = d.record(rec);
  const uint32_t *t = d.presentTexts + static_cast<size_t>(rec) * kPresentTexts;

  BACSRec &ba = out->bacs;
  std::memset(&ba, ' ', sizeof ba);
  copyText(d, t[kBacsStatus], ba.Status, 1);
  date(num(r, F::bacsLastChange), ba.LastChange);
  date(num(r, F::bacsClosedClearing), ba.ClosedClearing);
  copyText(d, t[kBacsRedirectedFrom], ba.RedirectedFromFlag, 1);
  if (const long to = num(r, F::bacsRedirectToSortCode)) padded(to, 6, ba.RedirectedToSortCode);
  // The names are copied only along with a code, so a settlement bank of 0 leaves all three fields
  // blank.
  if (const long bank = num(r, F::bacsSettlementBank)) {
    padded(bank, 4, ba.SettlementBankCode);
    copyText(d, t[kBacsSettlementShort], ba.SettlementBankShortName, 20);
    copyText(d, t[kBacsSettlementFull], ba.SettlementBankFullName, 70);
  }
  const long section = num(r, F::bacsSettlementSection), sub = num(r, F::bacsSettlementSubSection);
  // Reads the status copied above, so that copy has to come first. One non-zero number is enough
  // to show both: 0 and 5 give "00" and "05".
  if ((section || sub) && ba.Status[0] != 'I') {
    padded(section, 2, ba.SettlementSection);
    padded(sub, 2, ba.SettlementSubSection);
  }
  if (const long bank = num(r, F::bacsHandlingBank)) {
    padded(bank, 4, ba.HandlingBankCode);
    copyText(d, t[kBacsHandlingShort], ba.HandlingBankShortName, 20);
    copyText(d, t[kBacsHandlingFull], ba.HandlingBankFullName, 70);
  }
  if (const long stream = num(r, F::bacsHandlingBankStream)) padded(stream, 2, ba.HandlingBankStream);
  // This flag and the next are never blank: whatever is not Y becomes 0.
  ba.AccountNumberedFlag[0] = crushed1(r[qev::offsetOf(F::bacsAccountNumberedFlag)]) == 'Y' ? '1' : '0';
  ba.DDIVoucherFlag[0] = crushed1(r[qev::offsetOf(F::bacsDDIVoucherFlag)]) == 'Y' ? '1' : '0';
  // One number holds a decimal digit for each flag, and the write runs on across all six fields:
  // 101 gives "000101".
  padded(num(r, F::bacsAllowed), 6, ba.AllowedDirectDebits);  // the six flags lie side by side

  CHAPSRec &ch = out->chaps;
  std::memset(&ch, ' ', sizeof ch);
  copyText(d, t[kChapsPStatus], ch.PStatus, 1);
  date(num(r, F::chapsPLastChange), ch.PLastChange);
  date(num(r, F::chapsPClosedClearing), ch.PClosedClearing);
  if (const long bank = num(r, F::chapsPSettlementBank)) {
    padded(bank, 3, ch.PSettlementBankCode);
    copyText(d, t[kChapsPSettlementShort], ch.PSettlementBankShortName, 20);
    copyText(d, t[kChapsPSettlementFull], ch.PSettlementBankFullName, 70);
  }
  copyText(d, t[kChapsEStatus], ch.EStatus, 1);
  date(num(r, F::chapsELastChange), ch.ELastChange);
  date(num(r, F::chapsEClosedClearing), ch.EClosedClearing);
  // The routing BIC does not depend on the settlement member and is shown even when that is 0.
  copyText(d, t[kChapsEBicBank], ch.EEuroRoutingBICBank, 8);
  copyText(d, t[kChapsEBicBranch], ch.EEuroRoutingBICBranch, 3);
  if (const long bank = num(r, F::chapsEEuroSettlementMember)) {
    padded(bank, 3, ch.ESettlementBankCode);
    copyText(d, t[kChapsESettlementShort], ch.ESettlementBankShortName, 20);
    copyText(d, t[kChapsESettlementFull], ch.ESettlementBankFullName, 70);
  }
  // This byte is stored as a plain character and is copied without the decoding that the crushed
  // flags need.
  ch.EReturnIndicator = static_cast<char>(r[qev::offsetOf(F::chapsEReturnIndicator)]);

  CCCCRec &cc = out->cccc;
  std::memset(&cc, ' ', sizeof cc);
  copyText(d, t[kCcccStatus], cc.Status, 1);
  date(num(r, F::CCCCLastChange), cc.LastChange);
  date(num(r, F::CCCCClosedClearing), cc.ClosedClearing);
  if (const long bank = num(r, F::CCCCSettlementBank)) {
    padded(bank, 3, cc.SettlementBankCode);
    copyText(d, t[kCcccSettlementShort], cc.SettlementBankShortName, 20);
    copyText(d, t[kCcccSettlementFull], cc.SettlementBankFullName, 70);
  }
  if (const long agency = num(r, F::CCCCDebitAgencySortCode)) padded(agency, 6, cc.DebitAgencySortCode);
  cc.ReturnIndicator = static_cast<char>(r[qev::offsetOf(F::CCCCReturnIndicator)]);

  FPSRec &fp = out->fps;
  std::memset(&fp, ' ', sizeof fp);
  const uint8_t *e = d.extension(rec);
  // This field of the CCCC part is kept in the extension, so it stays blank for a record that has
  // none.
  if (e) cc.GBNIIndicator = static_cast<char>(e[qev::offsetOf(qev::ExtensionField::ccccGBNIIndicator)]);
  // Without an extension entry the FPS part stays all blanks, its status included.
  if (!e) return;
  using E = qev::ExtensionField;
  fp.Status[0] = static_cast<char>(e[qev::offsetOf(E::FPSStatus)]);
  date(le32(e + qev::offsetOf(E::FPSLastChange)), fp.LastChange);
  date(le32(e + qev::offsetOf(E::FPSClosedClearing)), fp.ClosedClearing);
  fp.RedirectedFromFlag[0] = static_cast<char>(e[qev::offsetOf(E::FPSRedirectedFromFlag)]);
  if (const long to = le32(e + qev::offsetOf(E::FPSRedirectToSortCode))) padded(to, 6, fp.RedirectToSortCode);
  // A connection of 0 counts as absent and leaves the field blank, so "00" is not shown.
  if (const int8_t c = static_cast<int8_t>(e[qev::offsetOf(E::FPSSettlementBankConnection)]))
    connection(c, fp.SettlementBankConnection);
  if (const long bank = le32(e + qev::offsetOf(E::FPSSettlementBank))) {
    padded(bank, 4, fp.SettlementBank);
    copyText(d, t[kFpsSettlementShort], fp.SettlementBankShortName, 20);
    copyText(d, t[kFpsSettlementFull], fp.SettlementBankFullName, 70);
  }
  if (const int8_t c = static_cast<int8_t>(e[qev::offsetOf(E::FPSHandlingBankConnection)]))
    connection(c, fp.HandlingBankConnection);
  if (const long bank = le32(e + qev::offsetOf(E::FPSHandlingBank))) {
    padded(bank, 4, fp.HandlingBank);
    copyText(d, t[kFpsHandlingShort], fp.HandlingBankShortName, 20);
    copyText(d, t[kFpsHandlingFull], fp.HandlingBankFullName, 70);
  }
  const char numbered = static_cast<char>(e[qev::offsetOf(E::FPSAccountNumberedFlag)]);
  // Unlike the BACS flag, a value that is neither Y nor N stays blank instead of turning into 0.
  fp.AccountNumberedFlag[0] = numbered == 'Y' ? '1' : numbered == 'N' ? '0' : ' ';
  fp.AgencyType[0] = static_cast<char>(e[qev::offsetOf(E::FPSAgencyType)]);
}

}  // namespace qevlimit
