-- wrk's requests for bench/server/run.sh: QEV_ROUTE names the route (account,
-- account_get, iban, card); each connection cycles through a few inputs,
-- valid and not.  QEV_DELAY_MS, when set, holds each connection that long
-- after each answer, so that wrk offers a fixed rate instead of the most it
-- can (wrk itself has no rate option).
local route = os.getenv("QEV_ROUTE") or "account"
local delay_ms = tonumber(os.getenv("QEV_DELAY_MS") or "0")
local json = { ["Content-Type"] = "application/json" }

local inputs = {
  account = {
    '{"sortCode":"08-99-99","accountNo":"66374958"}',
    '{"sortCode":"107999","accountNo":"88837491"}',
    '{"sortCode":"089999","accountNo":"66374959"}',
    '{"sortCode":"200915","accountNo":"41011166"}',
  },
  iban = {
    '{"iban":"GB63 VXDB 0899 9966 3749 58"}',
    '{"iban":"DE89 3704 0044 0532 0130 00"}',
    '{"iban":"GB64 VXDB 0899 9966 3749 58"}',
    '{"iban":"FR1420041010050500013M02606"}',
  },
  card = {
    '{"cardNumber":"4111 1111 1111 1111"}',
    '{"cardNumber":"5555555555554444"}',
    '{"cardNumber":"4111111111111112"}',
    '{"cardNumber":"378282246310005"}',
  },
  account_get = {
    "/v1/accounts/validate?sortCode=08-99-99&accountNo=66374958",
    "/v1/accounts/validate?sortCode=107999&accountNo=88837491",
    "/v1/accounts/validate?sortCode=089999&accountNo=66374959",
    "/v1/accounts/validate?sortCode=200915&accountNo=41011166",
  },
}
local paths = { account = "/v1/accounts/validate", iban = "/v1/ibans/validate", card = "/v1/cards/validate" }

local n = 0
request = function()
  n = n + 1
  local list = inputs[route]
  local item = list[(n % #list) + 1]
  if route == "account_get" then
    return wrk.format("GET", item)
  end
  return wrk.format("POST", paths[route], json, item)
end

if delay_ms > 0 then
  delay = function()
    return delay_ms
  end
end

local errors = 0
response = function(status)
  if status ~= 200 then
    errors = errors + 1
  end
end

done = function(summary)
  local bad = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.timeout
  io.write(string.format("QEV_ERRORS %d\n", bad))
end
