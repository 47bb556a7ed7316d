#include "batch.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <chrono>
#include <thread>

#include "arguments.h"
#include "addon_data.h"
#include "results.h"
#include "session.h"
#include "texts.h"
#include "qevbank_vocabulary.h"

namespace qevnode {

namespace {

constexpr size_t kFieldsPerRow = 4;
constexpr const char *kFieldNames[kFieldsPerRow] = {"sortCode", "accountNo", "rollNumber", "iban"};
// A thread takes at least this many rows; at most kMaxThreads run at once.
constexpr size_t kRowsPerThread = 512;
constexpr size_t kMaxThreads = 16;
// Result, roll-number status, account type, flags, reason, and where the
// sort code, account number, IBAN and country end in the texts (UTF-16
// offsets).  The sort code and account number are left out of the texts
// (kSameAsGiven) when they are the texts the row gave, and the common
// countries are codes (kNoCountry, kUnitedKingdom, kIreland): index.js
// then makes no string for them.
constexpr size_t kCodesPerRow = 9;
constexpr size_t kFirstOffset = 5;
constexpr int32_t kSameAsGiven = -1;
constexpr int32_t kNoCountry = -1, kUnitedKingdom = -2, kIreland = -3;

struct Field {
  const char *text;
  size_t length;
};

// One thread's share of the rows and what it writes.
struct Chunk {
  size_t first = 0, end = 0;
  qev_session *session = nullptr;
  std::string texts;
  size_t units = 0;  // the texts' length in UTF-16 code units
};

// Appends a field without its leading and trailing spaces; returns the
// texts' length after it, in UTF-16 code units.
int32_t appendTrimmed(Chunk *chunk, const char *field, size_t width) {
  const std::string_view t = trimmedField(field, width);
  chunk->units += appendValidUtf8(&chunk->texts, t.data(), t.size());
  return static_cast<int32_t>(chunk->units);
}

// kSameAsGiven when the field is the row's text as given (ASCII: only then
// is the given string the same string), else appended as appendTrimmed.
int32_t appendUnlessGiven(Chunk *chunk, const char *field, size_t width, const Field &given) {
  const std::string_view t = trimmedField(field, width);
  if (t.size() == given.length && std::memcmp(t.data(), given.text, t.size()) == 0 && isAscii(t.data(), t.size()))
    return kSameAsGiven;
  return appendTrimmed(chunk, field, width);
}

int32_t countryCode(Chunk *chunk, const char *country) {
  if (!country[0]) return kNoCountry;
  if (std::strcmp(country, "United Kingdom") == 0) return kUnitedKingdom;
  if (std::strcmp(country, "Ireland") == 0) return kIreland;
  return appendTrimmed(chunk, country, QEV_TEXT_SIZE);
}

// A row's text without the white space around it.
void putField(char *buf, const Field &f) {
  const char *text = f.text;
  const size_t n = qev_trim_input(&text, f.length);
  std::memcpy(buf, text, n);
  buf[n] = '\0';
}

// Validates rows [first, end) on the chunk's session; touches no JavaScript
// value, so it may run on any thread.
void runChunk(Chunk *chunk, const std::vector<Field> &fields, long flags, int32_t *codes) {
  AccountCall c;
  chunk->texts.reserve((chunk->end - chunk->first) * 64);
  for (size_t row = chunk->first; row < chunk->end; ++row) {
    const Field *f = &fields[row * kFieldsPerRow];
    clearAccountCall(&c);
    putField(c.sortCode, f[0]);
    putField(c.accountNo, f[1]);
    putField(c.rollNumber, f[2]);
    putField(c.iban, f[3]);
    c.flags = flags;
    runAccount(chunk->session, &c);
    int32_t *out = codes + row * kCodesPerRow;
    out[0] = static_cast<int32_t>(c.result);
    out[1] = static_cast<int32_t>(c.needRollNumber);
    out[2] = static_cast<int32_t>(c.accountType);
    out[3] = static_cast<int32_t>(c.flags);
    out[4] = c.reason;
    out[5] = appendUnlessGiven(chunk, c.sortCode, sizeof c.sortCode, f[0]);
    out[6] = appendUnlessGiven(chunk, c.accountNo, sizeof c.accountNo, f[1]);
    out[7] = appendTrimmed(chunk, c.iban, sizeof c.iban);
    out[8] = countryCode(chunk, c.country);
  }
}

// Splits the packed rows into their texts; throws a TypeError when the
// count does not fit or a text is too long.
std::vector<Field> splitRows(napi_env env, const std::string &packed, size_t count) {
  std::vector<Field> fields;
  fields.reserve(count * kFieldsPerRow);
  const char *at = packed.data();
  const char *const end = at + packed.size();
  while (at < end && fields.size() < count * kFieldsPerRow) {
    const char *nul = static_cast<const char *>(std::memchr(at, '\0', static_cast<size_t>(end - at)));
    if (!nul) break;
    const size_t length = static_cast<size_t>(nul - at);
    const char *trimmed = at;
    if (qev_trim_input(&trimmed, length) > QEV_TEXT_MAX) {
      const size_t n = fields.size();
      throwTypeError(env, "rows[" + std::to_string(n / kFieldsPerRow) + "]: " + kFieldNames[n % kFieldsPerRow] +
                              " is longer than " + std::to_string(QEV_TEXT_MAX) + " bytes");
    }
    fields.push_back({at, length});
    at = nul + 1;
  }
  if (fields.size() != count * kFieldsPerRow || at != end)
    throwTypeError(env, "rows: a text must not contain NUL characters");
  return fields;
}

}  // namespace

const std::vector<qev_session *> &HelperSessions::take(size_t wanted) {
  while (sessions_.size() < wanted) {
    long rc = 0;
    qev_session *s = qev_open(dataDir_.c_str(), &rc);
    if (!s) break;
    sessions_.push_back(s);
  }
  return sessions_;
}

void HelperSessions::closeAll() {
  for (qev_session *s : sessions_) qev_close(s);
  sessions_.clear();
}

napi_value validateBatch(const Napi::CallbackInfo &info) {
  const napi_env env = info.Env();
  if (!info[0].IsObject()) throwTypeError(env, "validateBatch takes a Session");
  Session *session = Session::Unwrap(info[0].As<Napi::Object>());
  if (!session) throwTypeError(env, "validateBatch takes a Session");
  qev_session *own = session->live(env);
  size_t packedLength = 0;
  const napi_status status = napi_get_value_string_utf8(env, info[1], nullptr, 0, &packedLength);
  if (status == napi_string_expected) throwTypeError(env, "the packed rows must be a string");
  check(env, status);
  std::string packed(packedLength + 1, '\0');
  check(env, napi_get_value_string_utf8(env, info[1], &packed[0], packed.size(), &packedLength));
  packed.resize(packedLength);
  const size_t count = static_cast<size_t>(readInteger(env, info[2], "count", 0, 0x7fffffff, 0));
  const long flags = readInteger(env, info[3], "options.flags", 0, 0x7fffffff, 0);
  const std::vector<Field> fields = splitRows(env, packed, count);

  void *data = nullptr;
  napi_value buffer = nullptr, codes = nullptr;
  check(env, napi_create_arraybuffer(env, count * kCodesPerRow * sizeof(int32_t), &data, &buffer));
  check(env, napi_create_typedarray(env, napi_int32_array, count * kCodesPerRow, buffer, 0, &codes));
  auto *codeData = static_cast<int32_t *>(data);

  // The rows in even chunks: the first on this thread with the Session's
  // own engine session, the others each on a thread of its own with a
  // helper session.
  size_t threads = std::min({kMaxThreads, std::max<size_t>(1, std::thread::hardware_concurrency()),
                             (count + kRowsPerThread - 1) / kRowsPerThread});
  threads = std::max<size_t>(threads, 1);
  const std::vector<qev_session *> &helpers = session->helpers().take(threads - 1);
  threads = std::min(threads, helpers.size() + 1);
  // Every row from one data set: each session the batch runs on stays on the
  // data set that was the newest when it began, until its last row; a helper
  // that can no longer open that one (an install landed just now) sits this
  // batch out.  An install landing meanwhile is taken up after the batch.
  const int64_t began = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  qev_pin(own, began);
  std::vector<qev_session *> pinned{own};
  for (size_t h = 0; h + 1 < threads && h < helpers.size(); ++h)
    if (qev_pin(helpers[h], began) == QEV_OK) pinned.push_back(helpers[h]);
  struct Unpin {
    const std::vector<qev_session *> &sessions;
    ~Unpin() {
      for (qev_session *s : sessions) qev_unpin(s);
    }
  } unpin{pinned};
  threads = pinned.size();
  std::vector<Chunk> chunks(threads);
  for (size_t t = 0; t < threads; ++t) {
    chunks[t].first = count * t / threads;
    chunks[t].end = count * (t + 1) / threads;
    chunks[t].session = pinned[t];
  }
  std::vector<std::thread> running;
  std::vector<Chunk *> leftOver;
  for (size_t t = 1; t < threads; ++t) {
    try {
      running.emplace_back(runChunk, &chunks[t], std::cref(fields), flags, codeData);
    } catch (const std::system_error &) {
      leftOver.push_back(&chunks[t]);  // no thread to be had: run it here
    }
  }
  runChunk(&chunks[0], fields, flags, codeData);
  for (Chunk *c : leftOver) runChunk(c, fields, flags, codeData);
  for (std::thread &t : running) t.join();

  // One text of all chunks; each chunk's offsets move by the length of the
  // chunks before it.
  std::string texts;
  size_t total = 0, units = 0;
  for (const Chunk &c : chunks) {
    total += c.texts.size();
    units += c.units;
  }
  if (units > 0x7fffffff) throw Napi::Error::New(env, "validateAccounts: too many rows for one call");
  texts.reserve(total);
  size_t base = 0;
  for (const Chunk &c : chunks) {
    texts += c.texts;
    for (size_t row = c.first; row < c.end; ++row)
      for (size_t k = kFirstOffset; k < kCodesPerRow; ++k)
        if (codeData[row * kCodesPerRow + k] >= 0) codeData[row * kCodesPerRow + k] += static_cast<int32_t>(base);
    base += c.units;
  }

  Napi::Object out = Napi::Object::New(env);
  out.Set("codes", Napi::Value(env, codes));
  out.Set("texts", Napi::Value(env, makeText(env, texts.data(), texts.size())));
  return napi_value(out);
}

}  // namespace qevnode
