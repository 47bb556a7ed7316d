/*
 * Finds the route of a request path and gives the facts kept about each route. matchRoute walks
 * the table in order and compares the path alone, so the methods in the row it finds are left to
 * the caller. routeInfo reads the same table by index.
 */
#include "route_table.h"

namespace qevserver {

namespace {

// Rows must stand in the order of enum Route, because routeInfo() uses the enum value as the
// index.
constexpr RouteInfo kRoutes[] = {
    {Route::AccountsValidate, "/v1/accounts/validate", true, true, true, "/v1/accounts/validate"},
    {Route::AccountsValidateBatch, "/v1/accounts/validate-batch", false, true, true, "/v1/accounts/validate-batch"},
    {Route::IbansValidate, "/v1/ibans/validate", false, true, true, "/v1/ibans/validate"},
    {Route::CardsValidate, "/v1/cards/validate", false, true, true, "/v1/cards/validate"},
    {Route::Branch, "/v1/branches/{sortCode}", true, false, true, "/v1/branches/{sortCode}"},
    {Route::Branches, "/v1/branches", true, false, true, "/v1/branches"},
    {Route::Record, "/v1/records/{recordKey}", true, false, true, "/v1/records/{recordKey}"},
    {Route::Redirects, "/v1/redirects/{sortCode}", true, false, true, "/v1/redirects/{sortCode}"},
    {Route::Healthz, "/healthz", true, false, false, "/healthz"},
    {Route::Readyz, "/readyz", true, false, false, "/readyz"},
    {Route::Metrics, "/metrics", true, false, true, "/metrics"},
    {Route::OpenApi, "/openapi.json", true, false, false, "/openapi.json"},
    {Route::Unmatched, "", false, false, false, "unmatched"},
};

}  // namespace

const RouteInfo &routeInfo(Route r) { return kRoutes[static_cast<size_t>(r)]; }
const RouteInfo *routesBegin() { return kRoutes; }
// Stops before the Unmatched row, whose empty pattern would otherwise match an empty path.
const RouteInfo *routesEnd() { return kRoutes + kRouteCount - 1; }

// *param is a view into `path` and lasts no longer than that text.
Route matchRoute(std::string_view path, std::string_view *param) {
  *param = {};
  for (const RouteInfo *r = routesBegin(); r != routesEnd(); ++r) {
    const std::string_view pattern = r->path;
    const size_t brace = pattern.find('{');
    if (brace == std::string_view::npos) {
      if (path == pattern) return r->route;
      continue;
    }
    const std::string_view prefix = pattern.substr(0, brace);
    // The parameter needs at least one character: "/v1/branches/" fails here, while
    // "/v1/branches/123456" leaves "123456".
    if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = path.substr(prefix.size());
    if (rest.find('/') != std::string_view::npos) continue;
    *param = rest;
    return r->route;
  }
  return Route::Unmatched;
}

}  // namespace qevserver
