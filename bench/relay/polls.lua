-- wrk script: many boats polling the relay with telemetry. Each wrk thread first opens its share of
-- the conversations (requests without a cookie; the relay answers with one), then cycles through
-- those cookies, so every poll after the start belongs to a live conversation.
--   BOATS        conversations in all (default 1000)
--   THREADS      wrk threads, as given to wrk -t (default 1)
--   RATE         polls per second in all, spread evenly over the connections (default 6000)
--   CONNECTIONS  as given to wrk -c (default 64)
-- A boat really polls every 3 s; here each one polls several times a second, within the relay's own
-- per-boat bound, so the 1000 of them make the load.

local boats = tonumber(os.getenv("BOATS") or "1000")
local threads = tonumber(os.getenv("THREADS") or "1")

-- Two twin-engine boats' telemetry as the program encodes it; "$" percent-encoded as a client does.
local messages = {
  "0014.210$1.500$-1$0$0$-1$0$0$0$0$0$0$63$2$1850$1$86$41$78$88$14.210$1.500$-1$0$0$-1$0$0$-1$0$0$0$63$2$1850$2$86$41$74$88$0$0$0$13.870$24$131$86$1$-1$-1$-1$-1$-1$-1$-1$-1$2$2$",
  "0014.210$1.500$-1$0$0$-1$0$0$0$0$0$0$63$2$1790$1$86$41$78$88$14.210$1.500$-1$0$0$-1$0$0$-1$0$0$0$63$2$1790$2$86$41$74$88$0$0$0$13.910$24$131$86$1$-1$-1$-1$-1$-1$-1$-1$-1$2$2$",
}
local paths = {}
for i, message in ipairs(messages) do
  paths[i] = "/support.php?data=" .. message:gsub("%$", "%%24")
end

local headers = { ["Accept"] = "text/html, */*", ["User-Agent"] = "Mozilla/3.0 (compatible; Indy Library)" }
local rate = tonumber(os.getenv("RATE") or "6000")
local connections = tonumber(os.getenv("CONNECTIONS") or "64")
local pause = 1000 * connections / rate
local wanted = math.ceil(boats / threads)
local cookies = {}
local turn = 0

-- Every connection polls without a cookie until the thread holds its share of cookies; the polls still
-- in flight then open a few more conversations, which are cycled through as well.
function request()
  turn = turn + 1
  local path = paths[turn % #paths + 1]
  if #cookies < wanted then
    headers["Cookie"] = nil
  else
    headers["Cookie"] = cookies[turn % #cookies + 1]
  end
  return wrk.format("GET", path, headers)
end

function response(status, response_headers, body)
  local cookie = response_headers["Set-Cookie"]
  if cookie then
    cookies[#cookies + 1] = cookie:match("^([^;]+)")
  end
end

-- Each connection waits this long before its next poll: an even load at the rate asked for, rather
-- than as fast as the relay can go.
function delay()
  return pause
end
