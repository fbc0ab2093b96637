-- wrk script: many boats polling the relay with telemetry. Each wrk thread first opens its share of
-- the conversations (requests without a cookie; the relay answers with one), then cycles through
-- those cookies, so every poll after the start belongs to a live conversation.
--   BOATS    conversations in all (default 1000)
--   THREADS  wrk threads, as given to wrk -t (default 1)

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
local wanted = math.ceil(boats / threads)
local cookies = {}
local opened = 0
local turn = 0

function request()
  turn = turn + 1
  local path = paths[turn % #paths + 1]
  if opened < wanted or #cookies == 0 then
    opened = opened + 1
    headers["Cookie"] = nil
  else
    headers["Cookie"] = cookies[turn % #cookies + 1]
  end
  return wrk.format("GET", path, headers)
end

function response(status, response_headers, body)
  local cookie = response_headers["Set-Cookie"]
  if cookie and #cookies < wanted then
    cookies[#cookies + 1] = cookie:match("^([^;]+)")
  end
end
