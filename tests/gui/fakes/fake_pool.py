#!/usr/bin/env python3
"""A mining pool for the miner's tests: the RandomX JSON-lines protocol or
stratum (SHA-256d, Scrypt), with scripted answers and faults.

Usage: fake_pool.py PROTOCOL SCENARIO LOG
  PROTOCOL  rx, sha256d or scrypt
  SCENARIO  JSON file: {"connections": [script, ...]}; connection i follows
            script i, the last one repeats
  LOG       every event as one JSON line

The first line on standard output is the port it listens on (127.0.0.1).

Stratum shares are checked by rebuilding the header from the pool's own job
with hashlib and comparing against the exact target of the difficulty; RandomX
submissions are logged with their job so the test can recompute them.
"""
import asyncio
import hashlib
import json
import os
import sys
from fractions import Fraction

protocol, scenario_path, log_path = sys.argv[1:4]
with open(scenario_path) as f:
    scenario = json.load(f)
scripts = scenario.get("connections") or [{}]
log_file = open(log_path, "a", buffering=1)
connection_count = 0


def log(**event):
    log_file.write(json.dumps(event) + "\n")


def sha256d(data):
    return hashlib.sha256(hashlib.sha256(data).digest()).digest()


def pow_hash(header):
    if protocol == "scrypt":
        return hashlib.scrypt(header, salt=header, n=1024, r=1, p=1, dklen=32)
    return sha256d(header)


def exact_target(difficulty):
    base = 65535 * 2 ** (224 if protocol == "scrypt" else 208)
    return int(Fraction(base) / Fraction(difficulty))


def le32_hex(text):
    return int(text, 16).to_bytes(4, "little")


def header_of(params, extranonce1, extranonce2, nonce):
    job_id, prev, cb1, cb2, branches, version, bits, ntime, _ = params
    root = sha256d(bytes.fromhex(cb1) + extranonce1 + extranonce2 + bytes.fromhex(cb2))
    for branch in branches:
        root = sha256d(root + bytes.fromhex(branch))
    prev = bytes.fromhex(prev)
    prev = b"".join(prev[i:i + 4][::-1] for i in range(0, 32, 4))
    return le32_hex(version) + prev + root + le32_hex(ntime) + le32_hex(bits) + nonce.to_bytes(4, "little")


class Connection:
    def __init__(self, reader, writer, number, script):
        self.reader, self.writer = reader, writer
        self.number, self.script = number, script
        self.jobs = {}
        self.submits = 0
        self.extranonce1 = bytes.fromhex(script.get("extranonce1", "a1b2c3d4"))
        self.size = script.get("extranonce2_size", 4)
        self.difficulty = None

    async def send(self, obj):
        await self.send_raw(json.dumps(obj).encode() + b"\n")

    async def send_raw(self, data):
        self.writer.write(data)
        await self.writer.drain()

    async def greet(self):
        for line in self.script.get("greeting", []):
            await self.send_raw(line.encode())
        if "overlong" in self.script:
            await self.send_raw(b"x" * self.script["overlong"])

    # RandomX ---------------------------------------------------------------
    def rx_job(self, index=0):
        jobs = self.script.get("jobs")
        if jobs:
            return jobs[min(index, len(jobs) - 1)]
        blob = bytes((i * 7 + self.number) & 0xff for i in range(self.script.get("blob_size", 76)))
        return {"blob": blob.hex(), "job_id": "job-%d-%d" % (self.number, index),
                "seed_hash": self.script["seed"], "target": self.script.get("target", "ffffffff"),
                "height": 1000 + index, "algo": "rx/0"}

    async def rx_message(self, msg):
        method, ident = msg.get("method"), msg.get("id")
        if method == "login":
            mode = self.script.get("login", "ok")
            if mode == "error":
                await self.send({"id": ident, "jsonrpc": "2.0", "error": {"code": -1, "message": "  bad   login  "}})
                return
            result = {"id": "" if mode == "noworker" else "worker-%d" % self.number, "status": "OK"}
            if mode != "nojob":
                result["job"] = self.rx_job(0)
                self.jobs[result["job"]["job_id"]] = result["job"]
            if "extras" in self.script:
                result["vorn"] = self.script["extras"]
            await self.send({"id": ident, "jsonrpc": "2.0", "error": None, "result": result})
            for i in range(self.script.get("job_repeats", 0)):
                await self.send({"jsonrpc": "2.0", "method": "job", "params": self.rx_job(0)})
            for i in range(1, len(self.script.get("jobs", []))):
                job = self.rx_job(i)
                self.jobs[job["job_id"]] = job
                await self.send({"jsonrpc": "2.0", "method": "job", "params": job})
        elif method == "submit":
            params = msg.get("params", {})
            log(conn=self.number, event="share", params=params, job=self.jobs.get(params.get("job_id")))
            self.submits += 1
            answer = self.script.get("submit", "ok")
            extras = self.script.get("submit_extras", [])
            result = {"status": "OK" if answer == "ok" else "BAD"}
            if extras:
                result["vorn"] = extras[min(self.submits - 1, len(extras) - 1)]
            if answer == "silent":
                return
            if answer == "error":
                await self.send({"id": ident, "jsonrpc": "2.0", "error": {"message": "Low difficulty share"}})
            else:
                await self.send({"id": ident, "jsonrpc": "2.0", "error": None, "result": result})
            if self.submits == self.script.get("drop_after_submits"):
                self.writer.close()
        elif method == "keepalived":
            await self.send({"id": ident, "jsonrpc": "2.0", "result": {"status": "KEEPALIVED",
                                                                        "vorn": self.script.get("extras", {})}})

    # Stratum ---------------------------------------------------------------
    def stratum_job(self, index):
        notify = self.script.get("notify")
        if notify:
            return notify[min(index, len(notify) - 1)]
        branches = [hashlib.sha256(b"branch%d" % i).hexdigest() for i in range(self.script.get("branches", 2))]
        return ["sjob-%d-%d" % (self.number, index), hashlib.sha256(b"prev%d" % index).hexdigest(),
                "01000000" + "ab" * 20, "ffffffff" + "cd" * 12, branches, "20000000", "1d00ffff", "5f5e1000", True]

    async def stratum_message(self, msg):
        method, ident = msg.get("method"), msg.get("id")
        if method == "mining.subscribe":
            mode = self.script.get("subscribe", "ok")
            if mode == "error":
                await self.send({"id": ident, "result": None, "error": [20, "no", None]})
            else:
                await self.send({"id": ident, "result": [[["mining.notify", "s1"]], self.extranonce1.hex(), self.size],
                                 "error": None})
        elif method == "mining.authorize":
            ok = self.script.get("authorize", True)
            await self.send({"id": ident, "result": ok, "error": None})
            if not ok:
                return
            if self.script.get("difficulty") is not None:
                self.difficulty = self.script["difficulty"]
                await self.send({"id": None, "method": "mining.set_difficulty", "params": [self.difficulty]})
            for i in range(self.script.get("notifications", 1)):
                params = self.stratum_job(i)
                self.jobs[params[0]] = (params, self.difficulty)
                await self.send({"id": None, "method": "mining.notify", "params": params})
        elif method == "mining.submit":
            login, job_id, extranonce2, ntime, nonce = msg["params"]
            job = self.jobs.get(job_id)
            valid = False
            if job and job[1]:
                header = header_of(job[0], self.extranonce1, bytes.fromhex(extranonce2), int(nonce, 16))
                digest = pow_hash(header)
                valid = (ntime == job[0][7] and len(extranonce2) == 2 * self.size
                         and int.from_bytes(digest, "little") <= exact_target(job[1]))
            log(conn=self.number, event="share", params=msg["params"], valid=valid)
            answer = self.script.get("submit", "verify")
            if answer == "silent":
                return
            if answer == "both":
                await self.send({"id": ident, "result": True, "error": [23, "Duplicate share", None]})
            elif valid:
                await self.send({"id": ident, "result": True, "error": None})
            else:
                await self.send({"id": ident, "result": None, "error": [23, "Low difficulty share", None]})

    async def run(self):
        await self.greet()
        while True:
            line = await self.reader.readline()
            if not line:
                return
            try:
                msg = json.loads(line)
            except ValueError:
                log(conn=self.number, event="garbage", line=line.decode(errors="replace"))
                continue
            log(conn=self.number, event="recv", msg=msg)
            if self.script.get("silent"):
                continue
            if protocol == "rx":
                await self.rx_message(msg)
            else:
                await self.stratum_message(msg)


async def serve(reader, writer):
    global connection_count
    number = connection_count
    connection_count += 1
    script = scripts[min(number, len(scripts) - 1)]
    log(conn=number, event="connect")
    if script.get("refuse"):
        writer.close()
        return
    try:
        await Connection(reader, writer, number, script).run()
    except (ConnectionError, asyncio.IncompleteReadError, ValueError):
        pass
    finally:
        log(conn=number, event="closed")
        writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0, limit=1 << 20)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        os._exit(0)
