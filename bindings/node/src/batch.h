// Account validation in bulk: rows packed into one text by index.js,
// validated on several engine sessions at once, the answers handed back as
// one array of numbers and one text.
#ifndef QEV_NODE_BATCH_H
#define QEV_NODE_BATCH_H

#include <napi.h>

#include <string>
#include <vector>

#include "qevbank_session.h"

namespace qevnode {

// Engine sessions beside a Session's own, for the threads of a batch; opened
// on first use on the same folder, closed with the Session.
class HelperSessions {
 public:
  HelperSessions() = default;
  ~HelperSessions() { closeAll(); }
  HelperSessions(const HelperSessions &) = delete;
  HelperSessions &operator=(const HelperSessions &) = delete;

  // The folder the helpers open.
  void setFolder(const std::string &dataDir) { dataDir_ = dataDir; }
  // Up to `wanted` sessions (fewer when some cannot be opened).
  const std::vector<qev_session *> &take(size_t wanted);
  void closeAll();

 private:
  std::string dataDir_;
  std::vector<qev_session *> sessions_;
};

// validateBatch(nativeSession, packed, count, flags): `packed` holds 4 texts a row
// (sort code, account number, roll number, IBAN), each ended by a NUL.
// Each text is trimmed of the white space around it.  Returns { codes:
// Int32Array, texts: string }: 9 codes a row (result, roll-number status,
// account type, flags, reason id, then the offsets in `texts` where the
// row's sort code, account number, IBAN and country end, each beginning
// where the last text before it ends; -1 for a sort code or account number
// that is the text the row gave, -1, -2, -3 for no country, United Kingdom
// and Ireland).
napi_value validateBatch(const Napi::CallbackInfo &info);

}  // namespace qevnode

#endif
