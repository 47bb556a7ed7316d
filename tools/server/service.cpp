#include "service.h"

namespace qevserver {

void DataState::observe(qev_session *s) {
  if (!s) {
    ready_.store(false, std::memory_order_relaxed);
    return;
  }
  // The jump and the reading of what it found are one step under the lock:
  // workers observing at once then see the folder's data sets in the order
  // they were installed, and an install is counted once, never again when a
  // worker that moved before it reports back after one that moved after.
  std::lock_guard<std::mutex> lock(mutex_);
  // A jump moves the session to the newest data set of the folder (record
  // 1 exists in every data set; the answer does not matter).
  qev_jump(s, 1);
  qev_data_set_info now{};
  if (qev_data_info(s, &now) != QEV_OK) {
    ready_.store(false, std::memory_order_relaxed);
    return;
  }
  // The files carry no date: the release, the format and the size of the
  // branch file are what tell one data set from another.
  if (any_ && (now.release != seen_.release || now.format != seen_.format || now.branches != seen_.branches))
    installs_.fetch_add(1, std::memory_order_relaxed);
  seen_ = now;
  any_ = true;
  ready_.store(true, std::memory_order_relaxed);
}

qev_data_set_info DataState::info() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

qev_session *WorkerContext::live() {
  if (!session_) session_ = qev_open(service_->settings.dataDir.c_str(), nullptr);
  return session_;
}

void WorkerContext::observeData() { service_->data.observe(live()); }

}  // namespace qevserver
