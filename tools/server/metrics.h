// Counters of one worker (requests by route and status, a latency
// histogram by route), written by that worker alone and summed by /metrics
// into the Prometheus text format.
#ifndef QEVSERVER_METRICS_H
#define QEVSERVER_METRICS_H

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "route_table.h"

namespace qevserver {

// The statuses the service answers with; any other counts as the last.
constexpr std::array<unsigned, 12> kStatuses = {200, 400, 401, 404, 405, 408, 413, 415, 431, 500, 503, 0};
// Upper bounds of the latency buckets, seconds (+Inf is the count).
constexpr std::array<double, 12> kBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                             0.01,   0.025,   0.05,   0.1,   0.5,    2.5};

class MetricsShard {
 public:
  void record(Route route, unsigned status, double seconds);

 private:
  friend std::string metricsText(const std::vector<std::unique_ptr<MetricsShard>> &, long, long, long, bool);
  struct PerRoute {
    std::array<std::atomic<uint64_t>, kStatuses.size()> byStatus{};
    std::array<std::atomic<uint64_t>, kBuckets.size()> buckets{};  // not cumulative
    std::atomic<uint64_t> count{0};
    std::atomic<uint64_t> microseconds{0};
  };
  std::array<PerRoute, kRouteCount> routes_{};
};

// The exposition of every shard, with the data set's release and format,
// the installs seen since start, and whether the service is ready.
std::string metricsText(const std::vector<std::unique_ptr<MetricsShard>> &shards, long release, long format,
                        long installsSeen, bool ready);

}  // namespace qevserver

#endif
