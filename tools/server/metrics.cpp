/*
 * Counts answered requests in per-worker shards and renders their sum as Prometheus text. record()
 * updates one shard with relaxed atomics, so it never waits for a reader; metricsText() loads the
 * same counters from every shard and adds them up. The two share the layout of kStatuses and
 * kBuckets: a position in either array is also the position of its counter.
 */
#include "metrics.h"

#include <cstdio>

namespace qevserver {

namespace {

void add(std::atomic<uint64_t> &counter, uint64_t n) {
  // One writer per shard: a plain load and store, no locked instruction.
  counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

std::string number(double v) {
  // Six significant digits print each bucket bound exactly and without padding, such as 0.00025 or
  // 2.5.
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

}  // namespace

void MetricsShard::record(Route route, unsigned status, double seconds) {
  PerRoute &r = routes_[static_cast<size_t>(route)];
  // Starts at the last slot, the catch-all, and the loop stops short of it: 404 finds slot 3,
  // while an unlisted 418 stays in slot 11.
  size_t s = kStatuses.size() - 1;
  for (size_t i = 0; i + 1 < kStatuses.size(); ++i)
    if (kStatuses[i] == status) s = i;
  add(r.byStatus[s], 1);
  add(r.count, 1);
  // The sum is kept in whole microseconds so that it can be an integer counter; the fraction is
  // cut off.
  add(r.microseconds, static_cast<uint64_t>(seconds * 1e6));
  for (size_t b = 0; b < kBuckets.size(); ++b) {
    // Only the first bound that fits is counted: 0.003 s goes to the 0.005 bucket alone. A time
    // above 2.5 s goes to no bucket and shows only in count.
    if (seconds <= kBuckets[b]) {
      add(r.buckets[b], 1);
      break;
    }
  }
}

std::string metricsText(const std::vector<std::unique_ptr<MetricsShard>> &shards, long release, long format,
                        long installsSeen, bool ready) {
  std::string out;
  out += "# HELP qevbank_http_requests_total Requests answered, by route and status.\n";
  out += "# TYPE qevbank_http_requests_total counter\n";
  for (size_t r = 0; r < kRouteCount; ++r) {
    const char *label = routeInfo(static_cast<Route>(r)).label;
    for (size_t s = 0; s < kStatuses.size(); ++s) {
      uint64_t n = 0;
      for (const auto &shard : shards) n += shard->routes_[r].byStatus[s].load(std::memory_order_relaxed);
      // A pair of route and status that has not occurred yet gets no line, which keeps the output
      // short.
      if (n == 0) continue;
      const std::string status = kStatuses[s] ? std::to_string(kStatuses[s]) : "other";
      out += "qevbank_http_requests_total{route=\"" + std::string(label) + "\",status=\"" + status + "\"} " +
             std::to_string(n) + "\n";
    }
  }
  out += "# HELP qevbank_http_request_duration_seconds Time from a request read to its answer written.\n";
  out += "# TYPE qevbank_http_request_duration_seconds histogram\n";
  for (size_t r = 0; r < kRouteCount; ++r) {
    uint64_t count = 0, micros = 0;
    std::array<uint64_t, kBuckets.size()> buckets{};
    for (const auto &shard : shards) {
      const auto &pr = shard->routes_[r];
      count += pr.count.load(std::memory_order_relaxed);
      micros += pr.microseconds.load(std::memory_order_relaxed);
      for (size_t b = 0; b < kBuckets.size(); ++b) buckets[b] += pr.buckets[b].load(std::memory_order_relaxed);
    }
    if (count == 0) continue;
    const std::string route = "route=\"" + std::string(routeInfo(static_cast<Route>(r)).label) + "\"";
    uint64_t cumulative = 0;
    for (size_t b = 0; b < kBuckets.size(); ++b) {
      // Prometheus expects each bucket to include the smaller ones, so stored counts 3, 2, 0 come
      // out as 3, 5, 5.
      cumulative += buckets[b];
      out += "qevbank_http_request_duration_seconds_bucket{" + route + ",le=\"" + number(kBuckets[b]) + "\"} " +
             std::to_string(cumulative) + "\n";
    }
    // Taken from count and not from the running total, which lacks the requests slower than the
    // last bound.
    out += "qevbank_http_request_duration_seconds_bucket{" + route + ",le=\"+Inf\"} " + std::to_string(count) + "\n";
    out += "qevbank_http_request_duration_seconds_sum{" + route + "} " + number(static_cast<double>(micros) / 1e6) +
           "\n";
    out += "qevbank_http_request_duration_seconds_count{" + route + "} " + std::to_string(count) + "\n";
  }
  out += "# HELP qevbank_data_release The release of the data set in use (0: none recorded).\n";
  out += "# TYPE qevbank_data_release gauge\n";
  out += "qevbank_data_release " + std::to_string(release) + "\n";
  out += "# HELP qevbank_data_format The format version of the data set in use.\n";
  out += "# TYPE qevbank_data_format gauge\n";
  out += "qevbank_data_format " + std::to_string(format) + "\n";
  out += "# HELP qevbank_data_installs_seen_total Data sets installed into the folder and taken up since start.\n";
  out += "# TYPE qevbank_data_installs_seen_total counter\n";
  out += "qevbank_data_installs_seen_total " + std::to_string(installsSeen) + "\n";
  out += "# HELP qevbank_ready Whether a data set is open (1) or not (0).\n";
  out += "# TYPE qevbank_ready gauge\n";
  out += "qevbank_ready " + std::string(ready ? "1" : "0") + "\n";
  return out;
}

}  // namespace qevserver
