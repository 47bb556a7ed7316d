// The engine session behind a JavaScript Session (index.js): one
// qev_session and the records it presents.  It lives on the thread of the
// environment that made it, so it is never used by two threads at once.
// index.js checks that a call is made on a Session that is open; the methods
// here check their arguments.
#ifndef QEV_NODE_SESSION_H
#define QEV_NODE_SESSION_H

#include <napi.h>

#include "batch.h"
#include "branch_fields.h"
#include "qevbank_session.h"

namespace qevnode {

class Session : public Napi::ObjectWrap<Session> {
 public:
  static Napi::Function define(Napi::Env env);

  // new NativeSession(dataDir): throws a QevError (-4) when no data set opens.
  explicit Session(const Napi::CallbackInfo &info);
  ~Session() override;

  // The engine session; throws a QevError (-4) once closed.
  qev_session *live(napi_env env) const;
  // The sessions a batch runs on beside this one.
  HelperSessions &helpers() { return helpers_; }

 private:
  Napi::Value validateAccount(const Napi::CallbackInfo &info);
  Napi::Value validateIban(const Napi::CallbackInfo &info);
  Napi::Value validateCard(const Napi::CallbackInfo &info);
  Napi::Value search(const Napi::CallbackInfo &info);
  Napi::Value branch(const Napi::CallbackInfo &info);
  Napi::Value redirects(const Napi::CallbackInfo &info);
  Napi::Value close(const Napi::CallbackInfo &info);

  // The current branch presented whole, as an object.
  napi_value presentBranch(napi_env env, qev_session *s);

  qev_session *session_ = nullptr;
  HelperSessions helpers_;
  qev_branch_records presented_;
};

}  // namespace qevnode

#endif
