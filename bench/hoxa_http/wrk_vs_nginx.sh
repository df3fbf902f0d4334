#!/usr/bin/env bash
# Load run of the HTTP server against nginx with one worker, both on loopback:
# wrk POSTs to /json_rpc (no login, same-size answer) with 1 and 8
# connections for 10 s each, then curl fetches a 25 MB body from each.
#   bench/hoxa_http/wrk_vs_nginx.sh build/bench/hoxa_http/http_stub_server
# Needs the Debian packages wrk and nginx-light, which the test command does not install.
set -euo pipefail
STUB=${1:?path to http_stub_server}
DURATION=${DURATION:-10s}
WORK=$(mktemp -d)
trap 'kill $STUB_PID $NGINX_PID 2>/dev/null || true; rm -rf "$WORK"' EXIT

BODY='{"id":0,"jsonrpc":"2.0","result":{"echo":2}}'
head -c $((25 * 1024 * 1024)) /dev/zero | tr '\0' 'b' > "$WORK/big"
NGINX_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$WORK/nginx.conf" <<CONF
worker_processes 1;
daemon off;
error_log $WORK/error.log;
pid $WORK/nginx.pid;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $WORK;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location /json_rpc { default_type application/json; return 200 '$BODY'; }
    location /big { alias $WORK/big; }
  }
}
CONF
nginx -c "$WORK/nginx.conf" -p "$WORK" & NGINX_PID=$!
"$STUB" > "$WORK/port" & STUB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
STUB_PORT=$(head -1 "$WORK/port")
sleep 0.3

cat > "$WORK/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "{}"
wrk.headers["Content-Type"] = "application/json"
LUA

report() {
  local name=$1 url=$2 conns=$3
  local out
  out=$(wrk -t1 -c"$conns" -d"$DURATION" --latency -s "$WORK/post.lua" "$url")
  local rps p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  printf '%-8s -c%-2s  %10s req/s  p99 %s\n' "$name" "$conns" "$rps" "$p99"
}

for conns in 1 8; do
  report server "http://127.0.0.1:$STUB_PORT/json_rpc" "$conns"
  report nginx "http://127.0.0.1:$NGINX_PORT/json_rpc" "$conns"
done

for name in server nginx; do
  port=$STUB_PORT; [ "$name" = nginx ] && port=$NGINX_PORT
  for _ in 1 2 3; do
    curl -s -o /dev/null -w "$name 25 MB: %{time_total} s, %{speed_download} B/s\n" "http://127.0.0.1:$port/big"
  done
done
