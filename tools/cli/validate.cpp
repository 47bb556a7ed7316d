// validate: a sort code and account number (with roll number and IBAN), one
// pair or a stream of them; iban: an IBAN checked on its own.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "qevbank.h"

namespace qevcli {

namespace {

// Longest batch line kept, without its newline.  A well-formed line is three
// fields of at most 254 characters; a longer line is reported as malformed
// and the rest of it is read past without being kept.
constexpr size_t kMaxBatchLine = 4096;

enum class LineRead { Line, TooLong, End, Error };

// Reads the next line of `in` into *line, without its newline and cut at
// kMaxBatchLine characters.  End: nothing was left; Error: the read failed
// (errno tells why).
LineRead readBatchLine(std::FILE *in, std::string *line) {
  line->clear();
  bool any = false, tooLong = false;
  int c;
  while ((c = getc_unlocked(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < kMaxBatchLine)
      line->push_back(static_cast<char>(c));
    else
      tooLong = true;
  }
  if (c == EOF && std::ferror(in)) return LineRead::Error;
  if (!any) return LineRead::End;
  return tooLong ? LineRead::TooLong : LineRead::Line;
}

// The engine's message, with words for the two results that have none.
const char *accountMessage(long code) {
  if (code == QEV_OK) return "Valid";
  if (code == QEV_CANNOT_TEST) return "Sort code exists; its accounts cannot be tested";
  return ResultText(code);
}

const char *needRollText(long need) {
  switch (need) {
    case -1: return "given but not used";
    case 1: return "required";
    case 2: return "used";
    default: return "not involved";
  }
}

std::string trimmed(const char *s) {
  std::string t(s);
  const size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

struct Validation {
  long result;
  char sortCode[QEV_TEXT_MAX], accountNo[QEV_TEXT_MAX], rollNumber[QEV_TEXT_MAX], iban[QEV_TEXT_MAX], country[QEV_TEXT_SIZE];
  long flags, type, needRoll;
};

Validation validateOne(const AccountRequest &r) {
  Validation v{};
  std::snprintf(v.sortCode, sizeof v.sortCode, "%s", r.sortCode.c_str());
  std::snprintf(v.accountNo, sizeof v.accountNo, "%s", r.accountNo.c_str());
  std::snprintf(v.rollNumber, sizeof v.rollNumber, "%s", r.rollNumber.c_str());
  std::snprintf(v.iban, sizeof v.iban, "%s", r.iban.c_str());
  v.flags = r.ukOnly ? QEV_ACC_UK : r.irishOnly ? QEV_ACC_IRISH : 0;
  v.result = ValidateAcc3(&v.flags, v.sortCode, v.accountNo, &v.type, v.rollNumber, &v.needRoll, v.iban, v.country);
  return v;
}

nlohmann::json asJson(const AccountRequest &r, const Validation &v) {
  return {{"input", {{"sortCode", r.sortCode}, {"accountNo", r.accountNo}, {"rollNumber", r.rollNumber}}},
          {"result", v.result},
          {"valid", v.result == QEV_OK},
          {"message", accountMessage(v.result)},
          {"sortCode", trimmed(v.sortCode)},
          {"accountNo", trimmed(v.accountNo)},
          {"accountType", v.type},
          {"rollNumber", needRollText(v.needRoll)},
          {"iban", trimmed(v.iban)},
          {"country", trimmed(v.country)}};
}

}  // namespace

int validateAccount(const Output &out, const AccountRequest &request) {
  const Validation v = validateOne(request);
  if (v.result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  if (out.json) {
    out.emit(asJson(request, v));
  } else {
    std::printf("%s (%ld)\n", accountMessage(v.result), v.result);
    std::printf("  sort code     %s\n", trimmed(v.sortCode).c_str());
    std::printf("  account       %s\n", trimmed(v.accountNo).c_str());
    if (v.type) std::printf("  account type  %ld\n", v.type);
    std::printf("  roll number   %s\n", needRollText(v.needRoll));
    if (!trimmed(v.iban).empty()) std::printf("  IBAN          %s\n", trimmed(v.iban).c_str());
    if (!trimmed(v.country).empty()) std::printf("  country       %s\n", trimmed(v.country).c_str());
  }
  return v.result == QEV_OK ? kPositive : kNegative;
}

int validateBatch(const Output &out, const std::string &path) {
  const bool useStdin = path == "-";
  const std::string name = useStdin ? std::string("standard input") : path;
  std::FILE *in = useStdin ? stdin : std::fopen(path.c_str(), "r");
  if (!in) {
    complain("cannot read " + name + ": " + std::strerror(errno));
    return kFailure;
  }
  struct Closer {
    std::FILE *f;
    bool own;
    ~Closer() {
      if (own) std::fclose(f);
    }
  } closer{in, !useStdin};
  long lines = 0, valid = 0, invalid = 0, malformed = 0;
  std::string line;
  for (;;) {
    const LineRead got = readBatchLine(in, &line);
    if (got == LineRead::End) break;
    if (got == LineRead::Error) {
      // A folder, for one, opens but cannot be read.
      complain("cannot read " + name + ": " + std::strerror(errno));
      return kFailure;
    }
    ++lines;
    if (got == LineRead::TooLong) {
      ++malformed;
      const std::string reason = "longer than " + std::to_string(kMaxBatchLine) + " characters";
      if (out.json)
        out.emit({{"line", lines}, {"malformed", true}, {"reason", reason}});
      else
        std::printf("%ld,malformed,%s\n", lines, reason.c_str());
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // sortcode,account[,roll]
    AccountRequest r;
    const size_t c1 = line.find(',');
    const size_t c2 = c1 == std::string::npos ? std::string::npos : line.find(',', c1 + 1);
    const bool wellFormed = c1 != std::string::npos && line.find(',', c2 == std::string::npos ? c1 + 1 : c2 + 1) == std::string::npos;
    if (wellFormed) {
      r.sortCode = line.substr(0, c1);
      r.accountNo = c2 == std::string::npos ? line.substr(c1 + 1) : line.substr(c1 + 1, c2 - c1 - 1);
      if (c2 != std::string::npos) r.rollNumber = line.substr(c2 + 1);
    }
    if (!wellFormed || r.sortCode.empty() || r.accountNo.empty() || r.sortCode.size() > 254 ||
        r.accountNo.size() > 254 || r.rollNumber.size() > 254) {
      ++malformed;
      if (out.json)
        out.emit({{"line", lines}, {"malformed", true}});
      else
        std::printf("%ld,malformed,expected sortcode,account[,roll]\n", lines);
      continue;
    }
    const Validation v = validateOne(r);
    if (v.result == QEV_ERR_OPENING_FILES) {
      complain("no data set can be opened in the data directory");
      return kFailure;
    }
    (v.result == QEV_OK ? valid : invalid)++;
    if (out.json) {
      nlohmann::json o = asJson(r, v);
      o["line"] = lines;
      out.emit(o);
    } else {
      std::printf("%ld,%ld,%s,%s,%s\n", lines, v.result, trimmed(v.sortCode).c_str(), trimmed(v.accountNo).c_str(),
                  accountMessage(v.result));
    }
  }
  if (out.json)
    out.emit({{"summary", {{"lines", lines}, {"valid", valid}, {"invalid", invalid}, {"malformed", malformed}}}});
  else
    std::fprintf(stderr, "%ld lines: %ld valid, %ld invalid, %ld malformed\n", lines, valid, invalid, malformed);
  return invalid == 0 && malformed == 0 ? kPositive : kNegative;
}

int ibanCheck(const Output &out, const std::string &iban) {
  AccountRequest r;
  r.iban = iban;
  const Validation v = validateOne(r);
  if (v.result == QEV_ERR_OPENING_FILES) {
    complain("no data set can be opened in the data directory");
    return kFailure;
  }
  // A UK or Irish IBAN is validated with the account it holds; a foreign
  // IBAN is checked on its own.
  if (out.json) {
    out.emit({{"iban", trimmed(v.iban)},
              {"result", v.result},
              {"valid", v.result == QEV_OK},
              {"message", accountMessage(v.result)},
              {"country", trimmed(v.country)},
              {"sortCode", trimmed(v.sortCode)},
              {"accountNo", trimmed(v.accountNo)}});
  } else {
    std::printf("%s (%ld)\n", accountMessage(v.result), v.result);
    if (!trimmed(v.iban).empty()) std::printf("  IBAN          %s\n", trimmed(v.iban).c_str());
    if (!trimmed(v.country).empty()) std::printf("  country       %s\n", trimmed(v.country).c_str());
    if (!trimmed(v.sortCode).empty()) std::printf("  sort code     %s\n", trimmed(v.sortCode).c_str());
    if (!trimmed(v.accountNo).empty()) std::printf("  account       %s\n", trimmed(v.accountNo).c_str());
  }
  return v.result == QEV_OK ? kPositive : kNegative;
}

}  // namespace qevcli
