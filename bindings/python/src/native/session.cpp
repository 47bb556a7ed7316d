// Opening and closing sessions, and the single validations.
#include "session.h"

#include "answers.h"
#include "qevbank_vocabulary.h"
#include "texts.h"

namespace qevpy {

// The lock is first tried with the interpreter held, which is enough when the session is free. If
// another thread has it, the interpreter is let go during the wait: that thread may be in a search
// or a batch, which takes the interpreter back while keeping the lock, and both would otherwise
// wait for each other for good.
Session::Use::Use(Session &s) : session_(s), lock_(s.busy_, std::defer_lock) {
  if (!lock_.try_lock()) {
    py::gil_scoped_release released;
    lock_.lock();
  }
  // Tested after the lock is gained, since a close() may have finished during the wait. When this
  // throws, the lock member is destroyed and so released.
  if (!s.handle_) throw py::value_error("the session is closed");
}

// Reads the session's handle each time and keeps no copy: the mutex is recursive, so the thread
// holding this Use can itself close the session, after which this gives null.
qev_session *Session::Use::handle() const { return session_.handle_; }

// Takes the same lock as Use, in the same way, so a close from another thread waits for the
// running call to end. The handle is nulled before the lock is released; a call that was waiting
// then finds the session closed.
void Session::close() {
  std::unique_lock<std::recursive_mutex> lock(busy_, std::defer_lock);
  if (!lock.try_lock()) {
    py::gil_scoped_release released;
    lock.lock();
  }
  qev_close(handle_);
  handle_ = nullptr;
}

// The caller passes the flag for each region, as searches and validations use different ones. The
// match is exact: 'UK' is refused with a ValueError. None gives 0, which adds nothing to the
// caller's other flags.
long regionFlags(py::handle region, long uk, long irish) {
  if (region.is_none()) return 0;
  if (!PyUnicode_Check(region.ptr())) throw py::type_error("region must be 'uk', 'irish' or None");
  const std::string r = region.cast<std::string>();
  if (r == "uk") return uk;
  if (r == "irish") return irish;
  throw py::value_error("region must be 'uk', 'irish' or None, not '" + r + "'");
}

namespace {

std::shared_ptr<Session> openSession(py::handle dataDir) {
  const std::string_view dir = argumentText(dataDir, "data_dir", QEV_DATA_DIR_SIZE - 1);
  // Preset so that a failed open has an error code to raise even if qev_open were to leave it
  // unset.
  long rc = QEV_ERR_OPENING_FILES;
  qev_session *s = qev_open(std::string(dir).c_str(), &rc);
  if (!s) throw EngineError{rc, "no data set can be opened in " + std::string(dir)};
  return std::make_shared<Session>(s, std::string(dir));
}

py::object validateAccount(Session &session, py::handle sortCode, py::handle accountNo, py::handle rollNumber,
                           py::handle iban, py::handle region, bool checkRollNumber) {
  const std::string_view sc = argumentText(sortCode, "sort_code", QEV_TEXT_MAX);
  const std::string_view acc = argumentText(accountNo, "account_no", QEV_TEXT_MAX);
  const std::string_view roll = argumentText(rollNumber, "roll_number", QEV_ROLL_NUMBER_MAX, true);
  const std::string_view ib = argumentText(iban, "iban", QEV_TEXT_MAX, true);
  // The roll number flag is inverted: checking adds nothing, not checking adds
  // QEV_ACC_NO_ROLL_NUMBERS. Region 'uk' with check_roll_number=False thus gives QEV_ACC_UK +
  // QEV_ACC_NO_ROLL_NUMBERS.
  const long flags = regionFlags(region, QEV_ACC_UK, QEV_ACC_IRISH) + (checkRollNumber ? 0 : QEV_ACC_NO_ROLL_NUMBERS);
  AccountCall call(sc, acc, roll, ib, flags);
  {
    // Taken after the arguments are checked, so a bad region is reported even on a closed session,
    // and let go before the Python answer is built.
    Session::Use use(session);
    call.run(use.handle());
  }
  return accountObject(answerOf(call));
}

// An IBAN alone: the account it holds is validated too (GB and IE).  One of
// no characters is refused as an IBAN, with the reason "missing".
py::object validateIban(Session &session, py::handle iban, py::handle region, bool checkRollNumber) {
  const std::string_view text = argumentText(iban, "iban", QEV_TEXT_MAX);
  const long flags = regionFlags(region, QEV_ACC_UK, QEV_ACC_IRISH) + (checkRollNumber ? 0 : QEV_ACC_NO_ROLL_NUMBERS);
  // The empty texts stand for the account inputs; the last argument marks the IBAN as checked
  // alone. The answer has the same shape as validateAccount's.
  AccountCall call("", "", "", text, flags, true);
  {
    Session::Use use(session);
    call.run(use.handle());
  }
  return accountObject(answerOf(call));
}

py::object validateCard(Session &session, py::handle number, py::handle expiry, bool numberTests) {
  // Copied into strings because the engine takes NUL-terminated texts, and the same two are read
  // again for the reason once the session is let go.
  const std::string num(argumentText(number, "number", QEV_CARD_NUMBER_MAX));
  const std::string exp(argumentText(expiry, "expiry", QEV_EXPIRY_MAX, true));
  const long revision = numberTests ? 2 : QEV_CARD_REVISION_NO_NUMBER_TESTS;
  long result;
  {
    Session::Use use(session);
    result = qev_validate_card(use.handle(), revision, num.c_str(), exp.c_str());
  }
  return cardObject(result, qev_card_reason(result, num.c_str(), exp.c_str())->id);
}

}  // namespace

void defineSession(py::module_ &m) {
  SessionClass cls(
      m, "Session",
      "One engine session on a data set: its own search and validations, running in parallel with other "
      "sessions.  Open it with qevbank.open(); it is a context manager and closes on exit.");
  m.def("_open", &openSession, py::arg("data_dir"));
  cls.def("close", &Session::close, "Closes the session; closing again does nothing.");
  cls.def_property_readonly("closed", &Session::closed, "True once the session is closed.");
  cls.def_property_readonly("data_dir", &Session::dataDir, "The folder the session was opened on.");
  // Hands back the same shared session, so the name bound by `with` is the object that __exit__
  // closes.
  cls.def("__enter__", [](std::shared_ptr<Session> s) { return s; });
  // Returns None, so an exception raised inside the `with` block carries on after the close.
  cls.def("__exit__", [](Session &s, py::args) { s.close(); });
  cls.def("__repr__", [](const Session &s) {
    return py::str("<qevbank.Session {!r}{}>").format(s.dataDir(), s.closed() ? " closed" : "");
  });
  cls.def("validate_account", &validateAccount, py::arg("sort_code"), py::arg("account_no"),
          py::arg("roll_number") = py::none(), py::arg("iban") = py::none(), py::kw_only(),
          py::arg("region") = py::none(), py::arg("check_roll_number").noconvert() = true,
          "Validates a sort code and account number, with a building society's roll number and an IBAN to "
          "check against them when given.  Every text is taken without the white space around it.");
  cls.def("validate_iban", &validateIban, py::arg("iban"), py::kw_only(), py::arg("region") = py::none(),
          py::arg("check_roll_number").noconvert() = true,
          "Checks an IBAN (spaces allowed); a UK or Irish IBAN is validated with the account it holds.  The "
          "answer is an AccountResult.");
  cls.def("validate_card", &validateCard, py::arg("number"), py::arg("expiry") = py::none(), py::kw_only(),
          py::arg("number_tests").noconvert() = true,
          "Validates a card number and its MM/YY expiry date against the data set's card ranges.  The answer is "
          "a CardResult.");
  // Search and batch add their methods to this same class, so it must exist before they are
  // called.
  defineSearch(cls);
  defineBatch(cls);
}

}  // namespace qevpy
