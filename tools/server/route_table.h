// The routes of the service: what each is called in metrics and logs, the
// method it answers, and whether the bearer token guards it.
#ifndef QEVSERVER_ROUTE_TABLE_H
#define QEVSERVER_ROUTE_TABLE_H

#include <cstddef>
#include <string_view>

namespace qevserver {

enum class Route {
  AccountsValidate,
  AccountsValidateBatch,
  IbansValidate,
  CardsValidate,
  Branch,
  Branches,
  Record,
  Redirects,
  Healthz,
  Readyz,
  Metrics,
  OpenApi,
  Unmatched,  // no route: 404s, and requests refused before routing
};
constexpr size_t kRouteCount = static_cast<size_t>(Route::Unmatched) + 1;

struct RouteInfo {
  Route route;
  const char *path;  // "{...}" marks the one path parameter, a whole segment
  bool get, post;
  bool guarded;      // needs the bearer token, when one is set
  const char *label; // for metrics
};

const RouteInfo &routeInfo(Route r);
const RouteInfo *routesBegin();
const RouteInfo *routesEnd();

// The route of a path, with its parameter (still percent-encoded) in
// *param; Unmatched when none.
Route matchRoute(std::string_view path, std::string_view *param);

}  // namespace qevserver

#endif
