// Sessions: the answers of the specified functions for the same calls, how
// a session opens and fails, sessions beside each other and beside the
// process-wide state, the move to a newly installed data set, and tables
// that follow every way a data set is replaced.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "update_fixture.h"

namespace {

using namespace sesstest;

// Where two transcripts part, for a readable message.
std::string firstDifference(const std::string &a, const std::string &b) {
  // The loop stops at the first unequal byte or at the end of the shorter text. For "abc" and
  // "abd" it reports byte 2 of 3/3; where one text is the start of the other, the position is the
  // shorter length.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "differ at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size());
}

class Sessions : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Each test starts from the plain variant in dir_. The image is built once per process and
    // kept by its key, so later tests just write the files again.
    qevtest::writeImage(image({}), dir_);
  }
  // Installs the variant into `dir` with qev_apply_update.
  static void install(const qevtest::TempDir &dir, const Changes &c) {
    // Every install here carries release 5, whichever variant it brings, so tests can go to a
    // variant and back and still expect QEV_UPDATE_INSTALLED. A failed ASSERT leaves this helper
    // alone; the calling test goes on.
    qevtest::writeBytes(dir.file("update.tmp"), updatePackage(c, 5));
    ASSERT_EQ(qev_apply_update(dir.path().c_str()), QEV_UPDATE_INSTALLED);
  }
  // Every unit's transcript on the data set of the variant, from a session
  // on a folder of its own.
  static std::vector<std::string> answersOf(const Changes &c) {
    // The separate folder keeps later installs into dir_ away from these reference answers. The
    // session is declared after the folder and is therefore destroyed first.
    qevtest::TempDir d;
    qevtest::writeImage(image(c), d);
    Session s(d.path());
    EXPECT_NE(s.get(), nullptr);
    return s.get() ? transcripts(s.caller(), units()) : std::vector<std::string>();
  }
  // The index fits any transcript list, because units() builds its list in the same order on each
  // call. An unknown name records a failure and gives 0, which keeps the caller's indexing in
  // range.
  static size_t unitNamed(const std::string &name) {
    const std::vector<Unit> work = units();
    for (size_t i = 0; i < work.size(); ++i)
      if (work[i].name == name) return i;
    ADD_FAILURE() << "no unit " << name;
    return 0;
  }
  qevtest::TempDir dir_;
};

TEST_F(Sessions, AnswerAsTheSpecifiedFunctionsDo) {
  SetDataPath(dir_.path().c_str());
  DefaultCaller d;
  const std::vector<Unit> work = units();
  const std::vector<std::string> expected = transcripts(d, work);
  // These checks guard the comparison below: if both callers failed alike, their transcripts would
  // still match. The substr lengths cover the label, the result and its bar, so 8 characters for
  // "first 0|" and 6 for "acc 0|".
  ASSERT_EQ(expected[unitNamed("sort code")].substr(0, 8), "first 0|") << "the data set answers";
  ASSERT_EQ(expected[unitNamed("Visa")], "card 2") << "the card table answers";
  ASSERT_EQ(expected[unitNamed("account the weight row decides")].substr(0, 6), "acc 0|") << "the weights answer";
  ASSERT_EQ(expected[unitNamed("account with an IBAN written back")].substr(0, 6), "acc 0|");
  // validate() puts a bar before each text it adds and this unit passes in an empty IBAN, so "|GB"
  // can match only something that was written back.
  ASSERT_NE(expected[unitNamed("account with an IBAN written back")].find("|GB"), std::string::npos)
      << "an IBAN is written back";
  ASSERT_EQ(expected[unitNamed("account that cannot be tested")].substr(0, 6), "acc 1|");
  // The fixture gives 400001 two redirects, to 400002 and 400003, so at least one call after the
  // first must succeed.
  ASSERT_NE(expected[unitNamed("two redirects")].find("next 0"), std::string::npos) << "redirects answer";

  {
    Session s(dir_.path());
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s.result(), QEV_OK);
    // Both callers run the same units in the same order. That matters because a unit can start
    // from the search position or current record its predecessor left.
    const std::vector<std::string> got = transcripts(s.caller(), work);
    for (size_t i = 0; i < work.size(); ++i)
      EXPECT_EQ(got[i], expected[i]) << work[i].name << ": " << firstDifference(got[i], expected[i]);

    // What lives between units (the current record after a search that found
    // nothing, a failed jump or a validation) is the same too.
    for (size_t i = 0; i < work.size(); ++i) {
      // A unit that finds nothing presents no record itself, so the current record is added after
      // each unit. Session and process-wide state must stay in step here: running a unit on one of
      // them alone would shift all later comparisons.
      const std::string mine = work[i].run(s.caller(), Detail::Everything) + presented(s.caller());
      const std::string theirs = work[i].run(d, Detail::Everything) + presented(d);
      EXPECT_EQ(mine, theirs) << work[i].name << ", then the current record: " << firstDifference(mine, theirs);
    }
  }
  expectNothingHeld();
}

TEST_F(Sessions, OpenGivesNullAndMinus4WhereNoDataSetOpens) {
  qevtest::TempDir empty, onlyBacs, corrupt;
  // This bacs.qev is a good file, so the open can fail only for want of bacsi.qev.
  qevtest::writeBytes(onlyBacs.file("bacs.qev"), image({}).bacs);
  qevtest::writeBytes(corrupt.file("bacs.qev"), {1, 2, 3});
  qevtest::writeBytes(corrupt.file("bacsi.qev"), {4, 5, 6});
  // TempDir paths end in a slash, so this names a folder inside the empty one that is never
  // created. Both strings are named variables because the cases below keep bare pointers into
  // them.
  const std::string missing = empty.path() + "missing/";
  const std::string tooLong = "/" + std::string(300, 'a') + "/";
  struct Case {
    const char *what;
    const char *dir;
  } cases[] = {{"an empty folder", empty.path().c_str()},  {"a missing folder", missing.c_str()},
               {"bacs.qev alone", onlyBacs.path().c_str()}, {"files that are no data set", corrupt.path().c_str()},
               {"a null name", nullptr},                    {"an empty name", ""},
               {"an over-long name", tooLong.c_str()}};
  for (const Case &c : cases) {
    // The odd starting value shows that a failed open really writes its result. The second call,
    // with no place for a result, must fail the same way.
    long rc = 12345;
    EXPECT_EQ(qev_open(c.dir, &rc), nullptr) << c.what;
    EXPECT_EQ(rc, QEV_ERR_OPENING_FILES) << c.what;
    EXPECT_EQ(qev_open(c.dir, nullptr), nullptr) << c.what << ", without a result";
  }
  EXPECT_EQ(qev::foldersInUse(), foldersAtStart_) << "a failed open holds no folder";
  EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_);

  // A folder that gains a data set opens now.
  qevtest::writeImage(image({}), empty);
  // The same folder failed to open a moment ago, so this also shows that a failure is not
  // remembered against it.
  qev_session *s = qev_open(empty.path().c_str(), nullptr);
  EXPECT_NE(s, nullptr);
  qev_close(s);
  expectNothingHeld();
}

TEST_F(Sessions, NullSessionGivesMinus4FromEveryFunction) {
  SearchRec q;
  std::memset(&q, 0, sizeof q);
  std::strcpy(q.lookup, "400001");
  // The copy is taken before the calls so that the request can be compared as a whole; a search
  // normally writes back into it.
  const SearchRec before = q;
  long flags = 0, type = 0, need = 0;
  char sc[QEV_TEXT_SIZE] = "400001", acc[QEV_TEXT_SIZE] = "12345678", roll[QEV_TEXT_SIZE] = "",
       iban[QEV_TEXT_SIZE] = "", country[QEV_TEXT_SIZE] = "", to[QEV_TEXT_SIZE] = "";
  BankRec bank;
  BACSRec bacs;
  CHAPSRec chaps;
  CCCCRec cccc;
  FPSRec fps;
  EXPECT_EQ(qev_search_first(nullptr, &q, &flags), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0) << "the request is untouched";
  EXPECT_EQ(qev_search_next(nullptr), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_jump(nullptr, 2), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_bank_record(nullptr, &bank), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_bacs_record(nullptr, &bacs), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_chaps_record(nullptr, &chaps), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_cccc_record(nullptr, &cccc), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_fps_record(nullptr, &fps), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_validate_account(nullptr, &flags, sc, acc, &type, roll, &need, iban, country), QEV_ERR_OPENING_FILES);
  EXPECT_STREQ(sc, "400001");
  EXPECT_STREQ(acc, "12345678");
  EXPECT_EQ(qev_validate_card(nullptr, 2, "4111111111111111", ""), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_first_redirect(nullptr, "400001", to), QEV_ERR_OPENING_FILES);
  EXPECT_EQ(qev_next_redirect(nullptr, to), QEV_ERR_OPENING_FILES);
  qev_close(nullptr);

  // Installing reports a null folder as having no package, not with the opening error the session
  // functions give.
  EXPECT_EQ(qev_apply_update(nullptr), QEV_UPDATE_NO_PACKAGE);
  EXPECT_EQ(qev_apply_update(dir_.path().c_str()), QEV_UPDATE_NO_PACKAGE) << "a folder without update.tmp";
}

TEST_F(Sessions, FolderNameWorksWithAndWithoutItsClosingSlash) {
  std::string bare = dir_.path();
  // path() ends in a slash, and this drops it.
  bare.pop_back();
  const std::vector<Unit> work = units();
  {
    // Both sessions are open: "closed" is the one whose folder name has its closing slash, "open"
    // the one without.
    Session closed(dir_.path()), open(bare);
    ASSERT_NE(closed.get(), nullptr);
    ASSERT_NE(open.get(), nullptr);
    EXPECT_EQ(transcripts(open.caller(), work), transcripts(closed.caller(), work));
    EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_ + 1) << "both share the folder's snapshot";
    EXPECT_EQ(qev::foldersInUse(), foldersAtStart_ + 1);
  }
  // These two checks come before the engine reset in expectNothingHeld, so they show that closing
  // the sessions is enough to release the snapshot and the folder.
  EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_) << "the last session gave the snapshot back";
  EXPECT_EQ(qev::foldersInUse(), foldersAtStart_);
  expectNothingHeld();
}

// Two sessions and the process-wide state each walk their own search, a step
// at a time in turn: each walk is what it is alone.
TEST_F(Sessions, InterleavedSearchesDoNotDisturbEachOther) {
  SetDataPath(dir_.path().c_str());
  // Three different kinds of search are used so that a result slipping from one walk into another
  // changes a transcript.
  const SearchRequest requests[] = {{"LEEDS", 0, nullptr}, {"N=HIGH*", 0, nullptr}, {"LS1 6HD", 0, nullptr}};
  std::vector<std::string> alone;
  {
    DefaultCaller d;
    for (const SearchRequest &request : requests) alone.push_back(walk(d, request, Detail::Everything));
  }
  // The sessions are held by pointer so that they can be closed before expectNothingHeld at the
  // end of the test.
  std::unique_ptr<Session> one = std::make_unique<Session>(dir_.path()), two = std::make_unique<Session>(dir_.path());
  ASSERT_NE(one->get(), nullptr);
  ASSERT_NE(two->get(), nullptr);
  DefaultCaller d;
  // Both orders: the process-wide state first, and last.
  for (int order = 0; order < 2; ++order) {
    Caller *callers[3] = {&one->caller(), &two->caller(), &d};
    if (order == 1) std::swap(callers[0], callers[2]);
    // Requests and expected texts are swapped along with the callers. The process-wide state thus
    // walks "LS1 6HD" in both orders and the first session walks "LEEDS"; what changes is who
    // takes the first turn.
    const SearchRequest ordered[3] = {requests[order == 1 ? 2 : 0], requests[1], requests[order == 1 ? 0 : 2]};
    const std::string expected[3] = {alone[order == 1 ? 2 : 0], alone[1], alone[order == 1 ? 0 : 2]};
    SearchWalk walks[3] = {SearchWalk(ordered[0]), SearchWalk(ordered[1]), SearchWalk(ordered[2])};
    bool going = true;
    int steps = 0;
    while (going) {
      going = false;
      // step() stands on the left of the || so that it runs for each walk in every round. With
      // going first, short-circuiting would skip the later walks as soon as one had more to do. A
      // finished walk returns false without calling its caller.
      for (int i = 0; i < 3; ++i) going = walks[i].step(*callers[i]) || going;
      // Between the steps the others validate a card and look up a redirect,
      // which leave a search alone.
      one->caller().card(2, "4111111111111111", "");
      char to[16];
      d.firstRedirect("400001", to);
      ++steps;
    }
    // A round gives each walk one step, so this rules out a test that passes because the searches
    // ended before they could interleave.
    EXPECT_GT(steps, 5) << "the walks have several steps";
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(walks[i].transcript(), expected[i]) << "walk " << i << " of order " << order << ": "
                                                    << firstDifference(walks[i].transcript(), expected[i]);
  }
  one.reset();
  two.reset();
  expectNothingHeld();
}

// An install publishes a new snapshot; a session mid-search finishes on the
// old one, and its current record stays the old one's, until its next start.
TEST_F(Sessions, SessionFinishesItsSearchOnItsSnapshotAndMovesAtTheNextStart) {
  // The renamed branch, 400017, goes from HIGH STREET to HIGH STREAM. Both names match N=HIGH*, so
  // the walk finds it in either data set and the name tells which one answered.
  const Changes other{true, true, true};
  const std::vector<std::string> answersA = answersOf({}), answersB = answersOf(other);
  const size_t u = unitNamed("branch name pattern");
  ASSERT_NE(answersA[u], answersB[u]) << "the renamed branch shows in the walk";
  const SearchRequest request{"N=HIGH*", 0, nullptr};

  SetDataPath(dir_.path().c_str());
  DefaultCaller d;
  // Besides checking the text, this walk makes the process-wide state hold the folder's snapshot,
  // which the install then has to close for the count further down to come out.
  ASSERT_EQ(walk(d, request, Detail::Everything), answersA[u]) << "the process-wide state reads the folder";
  {
    Session s(dir_.path());
    ASSERT_NE(s.get(), nullptr);
    SearchWalk w(request);
    // Two steps, the first search and one next, leave the walk with results still to come when the
    // files are replaced.
    ASSERT_TRUE(w.step(s.caller()));
    ASSERT_TRUE(w.step(s.caller()));
    install(dir_, other);
    while (w.step(s.caller())) {
    }
    EXPECT_EQ(w.transcript(), answersA[u]) << "the walk ended on the old data set: "
                                           << firstDifference(w.transcript(), answersA[u]);
    // presented() builds the same text that the walk added for each record, so the old record can
    // be looked up inside the old transcript.
    const std::string oldRecord = presented(s.caller());
    EXPECT_NE(answersA[u].find(oldRecord), std::string::npos) << "the old current record, presented";
    char to[16];
    // Both variants hold the same redirects, so this text can't tell which data set answered. The
    // count of two snapshots below does: had the lookup moved the session, the old snapshot would
    // be gone and the count would be one.
    EXPECT_EQ(redirects(s.caller(), "400001", Detail::Everything), answersA[unitNamed("two redirects")]) << "redirects stay";

    {
      Session newer(dir_.path());
      ASSERT_NE(newer.get(), nullptr);
      EXPECT_EQ(walk(newer.caller(), request, Detail::Everything), answersB[u]) << "a new session opens the new data set";
      EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_ + 2)
          << "the old snapshot and the new one; the install closed the process-wide state's";
    }
    // This has to follow the count above, which relies on the process-wide state holding nothing
    // since the install. From here on it shares the new snapshot.
    EXPECT_EQ(walk(d, request, Detail::Everything), answersB[u]) << "the process-wide state reopened the folder";

    EXPECT_EQ(walk(s.caller(), request, Detail::Everything), answersB[u]) << "the next search moves";
    s.caller().firstRedirect("400001", to);
    EXPECT_EQ(qev::liveSnapshots(), snapshotsAtStart_ + 1)
        << "the old snapshot went with its last holder; the session and the process-wide state share the new one";
  }
  expectNothingHeld();
}

// Each kind of start (search, jump, account and card validation) moves a
// session to the newest snapshot, both ways.
TEST_F(Sessions, EveryKindOfStartMovesToTheNewestDataSet) {
  // All three changes are needed: the rename tells the search and the jump apart, the weight row
  // the account, and the card range the card.
  const Changes other{true, true, true};
  const std::vector<std::string> answersA = answersOf({}), answersB = answersOf(other);
  const std::vector<Unit> work = units();
  const char *starts[] = {"renamed branch", "jump to the renamed branch", "account the weight row decides",
                          "card the moved range decides"};
  for (const char *start : starts) {
    const size_t u = unitNamed(start);
    ASSERT_NE(answersA[u], answersB[u]) << start << " tells the data sets apart";
    // Each start gets a session of its own and is the one thing run on it, so no other kind of
    // start can have moved the session first.
    Session s(dir_.path());
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(work[u].run(s.caller(), Detail::Everything), answersA[u]) << start;
    install(dir_, other);
    EXPECT_EQ(work[u].run(s.caller(), Detail::Everything), answersB[u]) << start << ", after the install";
    // Going back tests the other direction and also leaves dir_ plain, which the first check of
    // the next pass expects.
    install(dir_, {});
    EXPECT_EQ(work[u].run(s.caller(), Detail::Everything), answersA[u]) << start << ", after the install back";
  }
  expectNothingHeld();
}

TEST_F(Sessions, EngineOptionsDoNotChangeASessionsAnswers) {
  const std::vector<Unit> work = units();
  Session s(dir_.path());
  ASSERT_NE(s.get(), nullptr);
  const std::vector<std::string> plain = transcripts(s.caller(), work);
  SetDataPath(dir_.path().c_str());
  DefaultCaller d;
  ASSERT_EQ(transcripts(d, work), plain) << "the process-wide state loads the data set before the options change";

  long *options[] = {&testNumbers, &returnValid, &noRollValidation, &transaction, &flipKey, &prevDataset};
  for (long *option : options) *option = 1;
  // The options change what the specified functions answer.
  const std::vector<std::string> optionsDefault = transcripts(d, work);
  // The unit jumps to 200005. The brace opens a presented record, so "jump 0{" means that the
  // branch was found and shown.
  EXPECT_EQ(optionsDefault[unitNamed("jump to a test branch")].substr(0, 7), "jump 0{") << "testNumbers";
  EXPECT_EQ(optionsDefault[unitNamed("account that cannot be tested")].substr(0, 6), "acc 0|") << "returnValid";
  const std::vector<std::string> withOptions = transcripts(s.caller(), work);
  for (size_t i = 0; i < work.size(); ++i)
    EXPECT_EQ(withOptions[i], plain[i]) << work[i].name << ": " << firstDifference(withOptions[i], plain[i]);
  Session opened(dir_.path());
  ASSERT_NE(opened.get(), nullptr);
  EXPECT_EQ(transcripts(opened.caller(), work), plain) << "a session opened with the options set";
  // The options belong to the whole process and not to a session, so they are cleared again here.
  for (long *option : options) *option = 0;
}

TEST_F(Sessions, NoSnapshotOutlivesItsHolders) {
  SetDataPath(dir_.path().c_str());
  DefaultCaller d;
  const std::vector<Unit> work = units();
  {
    std::vector<std::unique_ptr<Session>> open;
    for (int round = 0; round < 6; ++round) {
      open.push_back(std::make_unique<Session>(dir_.path()));
      ASSERT_NE(open.back()->get(), nullptr);
      // The units run before the install below, so the session stays on the data set of its own
      // round and later installs leave it behind.
      transcripts(open.back()->caller(), work);
      transcripts(d, work, Detail::FirstCall);
      // Rounds 0 and 4 install the changed set and round 2 the plain one. At the end the sessions
      // of rounds 1 and 2 hold the first install, those of rounds 3 and 4 the second, and that of
      // round 5 the third.
      if (round % 2 == 0) install(dir_, round % 4 == 0 ? Changes{true, true, true} : Changes{});
      if (round == 3) open.erase(open.begin());  // one leaves while holding an old snapshot
    }
    EXPECT_GT(qev::liveSnapshots(), snapshotsAtStart_ + 1) << "old snapshots are held";
  }
  expectNothingHeld();
}

// ---- Tables follow every way a data set is replaced ------------------------------
//
// Two data sets whose files have exactly the same sizes and differ only in
// one row of one table: whichever way one replaces the other, the answer
// is the new row's.

struct Difference {
  const char *what;
  // One change per case; the name generator at the end of the file looks at weightRow alone to
  // tell the cases apart.
  Changes changes;
  long (*probe)(Caller &);
  // The result codes that probe must give on the plain and on the changed data set.
  long plainAnswer, changedAnswer;
};

// The plain row has weights of 0, so any account passes. The changed row sums the digits with
// weights of 1 under MOD11, and the account is picked to miss a multiple of 11. With sort-code
// digits adding up to 15, account 00000000 leaves 15 and fails; with 22, account 00000001 makes 23
// and fails.
long probeAccount(Caller &c) {
  const Probe p = tables().probe;
  char sc[QEV_TEXT_SIZE], acc[QEV_TEXT_SIZE], roll[QEV_TEXT_SIZE] = "", iban[QEV_TEXT_SIZE] = "",
                                                country[QEV_TEXT_SIZE] = "";
  std::strcpy(sc, p.sortCode.c_str());
  std::strcpy(acc, p.account.c_str());
  long flags = 0, type = 0, need = 0;
  return c.account(&flags, sc, acc, &type, roll, &need, iban, country);
}
// The number is 4462001234567890. Its first six digits, 446200, lie in the range 446200 to 446299
// until the variant moves that range to 446300 to 446399; then the number counts as plain Visa.
long probeCard(Caller &c) { return c.card(2, tables().probe.card.c_str(), ""); }

class StaleTables : public SessionTest, public ::testing::WithParamInterface<Difference> {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    const qevbuild::DatasetImage &a = image({}), &b = image(GetParam().changes);
    // Equal sizes matter: they keep a stale table from being noticed just because a file grew or
    // shrank.
    ASSERT_EQ(a.bacs.size(), b.bacs.size());
    ASSERT_EQ(a.bacsi.size(), b.bacsi.size());
    ASSERT_EQ(a.bacs, b.bacs) << "the tables lie in bacsi.qev";
    ASSERT_NE(a.bacsi, b.bacsi);
    // The pair stamp in the tail (its digest) differs with any byte.
    const size_t stampAt = a.bacsi.size() - 112 + 12, stampEnd = stampAt + 40;
    size_t differing = 0;
    for (size_t i = 0; i < a.bacsi.size(); ++i) differing += a.bacsi[i] != b.bacsi[i] && (i < stampAt || i >= stampEnd);
    ASSERT_LT(differing, 40u) << "one row";
    qevtest::writeImage(a, plain_);
    qevtest::writeImage(b, changed_);
  }
  // DefaultCaller keeps no state, so the answer comes from whatever the engine has open or opens
  // for dir. Tests that replace files by hand must reset the engine or close the data before they
  // ask.
  long defaultAnswer(const std::string &dir) {
    SetDataPath(dir.c_str());
    DefaultCaller d;
    return GetParam().probe(d);
  }
  std::vector<uint8_t> package(bool changed) { return updatePackage(changed ? GetParam().changes : Changes{}, 3); }
  long plainAnswer() const { return GetParam().plainAnswer; }
  long changedAnswer() const { return GetParam().changedAnswer; }
  qevtest::TempDir plain_, changed_;
};

TEST_P(StaleTables, AfterAResetAndANewDataPath) {
  EXPECT_EQ(defaultAnswer(plain_.path()), plainAnswer());
  qev::resetEngineState();
  EXPECT_EQ(defaultAnswer(changed_.path()), changedAnswer());
  qev::resetEngineState();
  EXPECT_EQ(defaultAnswer(plain_.path()), plainAnswer());
  // The files of one folder replaced, while the engine has them open or
  // after it let them go, and the engine reset and reopened between one
  // and three times: whatever memory the reopened files land in, the
  // tables are the new files'.
  for (int round = 0; round < 6; ++round) {
    const bool changed = round % 2 == 0;
    // Rounds 0, 1, 4 and 5 write over files the engine still has open; rounds 2 and 3 reset it
    // first. Even rounds write the changed set, odd ones the plain set.
    const bool whileOpen = round % 4 < 2;
    if (!whileOpen) qev::resetEngineState();
    qevtest::writeImage(image(changed ? GetParam().changes : Changes{}), plain_);
    // This runs 0, 0, 1, 1, 2 and 2 times. With the opening inside defaultAnswer that makes one to
    // three openings after each replacement.
    for (int reopen = 0; reopen < round / 2; ++reopen) {
      qev::resetEngineState();
      SetDataPath(plain_.path().c_str());
      // Reading the first record makes the engine really open the files before the next reset.
      EXPECT_EQ(JumpToRecord(2), QEV_OK);
    }
    // In rounds 0 and 1 this is the one reset between writing the files and asking, so it alone
    // has to drop the old tables.
    qev::resetEngineState();
    EXPECT_EQ(defaultAnswer(plain_.path()), changed ? changedAnswer() : plainAnswer())
        << "round " << round << (whileOpen ? ", replaced while open" : ", replaced while closed");
  }
}

TEST_P(StaleTables, AfterTheDataPathGoesToTheOtherFolderAndBack) {
  EXPECT_EQ(defaultAnswer(plain_.path()), plainAnswer());
  for (int round = 0; round < 2; ++round) {
    // Closing before each change of path makes the next probe open the files of the folder it
    // names.
    closeData();
    EXPECT_EQ(defaultAnswer(changed_.path()), changedAnswer()) << round;
    closeData();
    EXPECT_EQ(defaultAnswer(plain_.path()), plainAnswer()) << round;
  }
  // The first folder's files replaced while the engine reads the other.
  for (int round = 0; round < 2; ++round) {
    // Round 0 puts the changed set into the plain folder and round 1 restores it, so the loop
    // after this one starts from plain files again.
    const bool changed = round == 0;
    closeData();
    EXPECT_EQ(defaultAnswer(changed_.path()), changedAnswer()) << round;
    qevtest::writeImage(image(changed ? GetParam().changes : Changes{}), plain_);
    closeData();
    EXPECT_EQ(defaultAnswer(plain_.path()), changed ? changedAnswer() : plainAnswer()) << "replaced while away " << round;
  }
  // And in place, closed and reopened.
  for (int round = 0; round < 2; ++round) {
    const bool changed = round == 0;
    // The engine still has this folder open from the probe before, so the files change under it
    // and are closed only afterwards.
    qevtest::writeImage(image(changed ? GetParam().changes : Changes{}), plain_);
    closeData();
    EXPECT_EQ(defaultAnswer(plain_.path()), changed ? changedAnswer() : plainAnswer()) << "replaced in place " << round;
  }
}

TEST_P(StaleTables, AfterAnUpdateInstalledWithApplyUpdate) {
  // This call also sets the data path. ApplyUpdate is given no folder name, so the package has to
  // lie in the folder the engine is reading.
  EXPECT_EQ(defaultAnswer(plain_.path()), plainAnswer());
  for (int round = 0; round < 2; ++round) {
    qevtest::writeBytes(plain_.file("update.tmp"), package(true));
    ASSERT_EQ(ApplyUpdate(0), QEV_UPDATE_INSTALLED);
    // There is no reset or closeData between the install and the probe: the install itself must
    // make the engine give up its old tables. The second round repeats this over a folder that has
    // already been updated.
    EXPECT_EQ(defaultAnswer(plain_.path()), changedAnswer()) << round;
    qevtest::writeBytes(plain_.file("update.tmp"), package(false));
    ASSERT_EQ(ApplyUpdate(0), QEV_UPDATE_INSTALLED);
    EXPECT_EQ(defaultAnswer(plain_.path()), plainAnswer()) << round;
  }
}

TEST_P(StaleTables, AfterAnUpdateInstalledForASession) {
  {
    Session s(plain_.path());
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(GetParam().probe(s.caller()), plainAnswer());
    for (int round = 0; round < 2; ++round) {
      qevtest::writeBytes(plain_.file("update.tmp"), package(true));
      ASSERT_EQ(qev_apply_update(plain_.path().c_str()), QEV_UPDATE_INSTALLED);
      // Both probes are validations, and a validation is a start, so it moves the long-lived
      // session to the set just installed.
      EXPECT_EQ(GetParam().probe(s.caller()), changedAnswer()) << round;
      Session fresh(plain_.path());
      EXPECT_EQ(GetParam().probe(fresh.caller()), changedAnswer()) << round << ", a new session";
      qevtest::writeBytes(plain_.file("update.tmp"), package(false));
      ASSERT_EQ(qev_apply_update(plain_.path().c_str()), QEV_UPDATE_INSTALLED);
      EXPECT_EQ(GetParam().probe(s.caller()), plainAnswer()) << round;
      // This session opened on the changed set and so has to move as well; a table kept for one
      // session alone would show here.
      EXPECT_EQ(GetParam().probe(fresh.caller()), plainAnswer()) << round << ", the other session";
    }
    // Sessions on the two folders side by side.
    Session other(changed_.path());
    // The two probes run back to back on different data sets, so tables shared between folders
    // would give one of them the other's answer.
    EXPECT_EQ(GetParam().probe(other.caller()), changedAnswer());
    EXPECT_EQ(GetParam().probe(s.caller()), plainAnswer());
  }
  expectNothingHeld();
}

// The Changes values are positional: branch, weight row, card range. The suffixes are written
// without spaces because Google Test accepts only letters, digits and underscores in parameter
// names, which rules out using the what texts.
INSTANTIATE_TEST_SUITE_P(Rows, StaleTables,
                         ::testing::Values(Difference{"weight row", {false, true, false}, probeAccount, QEV_OK,
                                                      QEV_ERR_ACCOUNT},
                                           Difference{"card range", {false, false, true}, probeCard,
                                                      QEV_CARD_VISA_DEBIT, QEV_CARD_VISA}),
                         [](const ::testing::TestParamInfo<Difference> &info) {
                           return std::string(info.param.changes.weightRow ? "WeightRow" : "CardRange");
                         });

}  // namespace
