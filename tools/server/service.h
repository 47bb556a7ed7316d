// What every worker of the service shares (its settings, the data set's
// state, the metrics of every worker) and what each worker holds of its
// own: one engine session, opened on the data folder when first needed.
#ifndef QEVSERVER_SERVICE_H
#define QEVSERVER_SERVICE_H

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "metrics.h"
#include "qevbank_session.h"

namespace qevserver {

struct ServiceSettings {
  std::string dataDir;
  size_t maxBody = 1 << 20;
  size_t maxBatchRows = 10000;
  std::string token;  // empty: no token asked for
};

// The data set as the service last saw it: what /readyz and /metrics show,
// and how many times another data set was found in the folder since start.
class DataState {
 public:
  // Moves the session to the folder's newest data set and records it;
  // counts a change of data set.
  void observe(qev_session *s);
  bool ready() const { return ready_.load(std::memory_order_relaxed); }
  qev_data_set_info info() const;
  long installsSeen() const { return installs_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  qev_data_set_info seen_{};
  bool any_ = false;
  std::atomic<bool> ready_{false};
  std::atomic<long> installs_{0};
};

struct Service {
  ServiceSettings settings;
  DataState data;
  std::vector<std::unique_ptr<MetricsShard>> metrics;  // one a worker
};

class WorkerContext {
 public:
  WorkerContext(Service *service, size_t index) : service_(service), index_(index) {}
  ~WorkerContext() { qev_close(session_); }
  WorkerContext(const WorkerContext &) = delete;
  WorkerContext &operator=(const WorkerContext &) = delete;

  Service &service() { return *service_; }
  const ServiceSettings &settings() const { return service_->settings; }
  MetricsShard &metrics() { return *service_->metrics[index_]; }
  // The worker's session, opened on the data folder when it has none yet;
  // null while no data set can be opened there.
  qev_session *live();
  // Moves the session to the newest data set of the folder and records it
  // in the shared state.
  void observeData();

 private:
  Service *service_;
  size_t index_;
  qev_session *session_ = nullptr;
};

}  // namespace qevserver

#endif
