"""Differential test of the JSON reader and writer against Python's json.

Generates documents within what the reader accepts (an object at the top, one
number class per array, no empty or nested arrays), sends them through the
tree, and checks that each output parses with json to the same values and
that jq accepts every output.
"""
import json
import math
import random
import subprocess
import sys
import tempfile

U64 = 2**64 - 1
I64_MIN = -(2**63)


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)

    def char(self):
        pick = self.r.random()
        if pick < 0.5:
            return chr(self.r.randint(0x20, 0x7E))
        if pick < 0.6:
            return self.r.choice('"\\/\b\f\n\r\t\x0b\x00\x1f\x7f')
        if pick < 0.7:
            return chr(self.r.randint(0, 0x1F))
        if pick < 0.85:
            cp = self.r.randint(0x80, 0xFFFF)
            return chr(cp) if not 0xD800 <= cp <= 0xDFFF else "x"
        return chr(self.r.randint(0x10000, 0x10FFFF))

    def text(self, n):
        return "".join(self.char() for _ in range(self.r.randint(0, n)))

    def key(self):
        return self.text(10) or "k"

    def uint(self):
        return self.r.choice([0, 1, U64, 2**63, 2**32, self.r.randint(0, U64), self.r.randint(0, 1000)])

    def neg(self):
        return self.r.choice([-1, I64_MIN, -(2**31), self.r.randint(I64_MIN, -1), self.r.randint(-1000, -1)])

    def real(self):
        value = self.r.uniform(0.1, 10) * 10.0 ** self.r.randint(-300, 300)
        return -value if self.r.random() < 0.5 else value

    def scalar(self):
        kind = self.r.randint(0, 5)
        return [self.uint, self.neg, self.real, lambda: self.r.random() < 0.5, lambda: self.text(30), lambda: None][kind]()

    def array(self, depth):
        n = self.r.randint(1, 5)
        kind = self.r.randint(0, 5 if depth > 0 else 4)
        make = [self.uint, self.neg, self.real, lambda: self.r.random() < 0.5, lambda: self.text(20),
                lambda: self.obj(depth - 1)][kind]
        return [make() for _ in range(n)]

    def obj(self, depth):
        out = {}
        for _ in range(self.r.randint(0, 6 if depth > 0 else 3)):
            kind = self.r.random()
            if depth > 0 and kind < 0.15:
                value = self.obj(depth - 1)
            elif kind < 0.35:
                value = self.array(depth)
            else:
                value = self.scalar()
            out[self.key()] = value
        return out


def without_nulls(value):
    if isinstance(value, dict):
        return {k: without_nulls(v) for k, v in value.items() if v is not None}
    if isinstance(value, list):
        return [without_nulls(v) for v in value]
    return value


def same(expected, actual, path="$"):
    if isinstance(expected, bool) or isinstance(actual, bool):
        if expected is not actual:
            raise AssertionError(f"{path}: {expected!r} != {actual!r}")
    elif isinstance(expected, float):
        if not isinstance(actual, (int, float)) or not math.isclose(expected, actual, rel_tol=1e-5):
            raise AssertionError(f"{path}: {expected!r} != {actual!r}")
    elif isinstance(expected, dict):
        if not isinstance(actual, dict) or expected.keys() != actual.keys():
            raise AssertionError(f"{path}: keys differ")
        for k in expected:
            same(expected[k], actual[k], f"{path}.{k!r}")
    elif isinstance(expected, list):
        if not isinstance(actual, list) or len(expected) != len(actual):
            raise AssertionError(f"{path}: lists differ")
        for i, (e, a) in enumerate(zip(expected, actual)):
            same(e, a, f"{path}[{i}]")
    elif type(expected) is not type(actual) or expected != actual:
        raise AssertionError(f"{path}: {expected!r} != {actual!r}")


def run(tool, docs, mode):
    data = b"\0".join(json.dumps(d, ensure_ascii=(i % 2 == 0)).encode("utf-8") for i, d in enumerate(docs))
    out = subprocess.run([tool, mode], input=data, stdout=subprocess.PIPE, check=True).stdout
    results = out.split(b"\0")[:-1]
    assert len(results) == len(docs), (len(results), len(docs))
    return results


def main():
    tool = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    gen = Gen(20240115)
    docs = [gen.obj(4) for _ in range(count)]
    docs.append({"min": I64_MIN, "max": U64, "zero": 0, "neg": [-1, I64_MIN], "pos": [U64, 0],
                 "astral": "\U0001F600\U0010FFFF", "esc": "\"\\/\b\f\n\r\t\x0b\x00\x7f"})
    for mode in ("compact", "crlf"):
        results = run(tool, docs, mode)
        with tempfile.NamedTemporaryFile(suffix=".json") as f:
            for doc, raw in zip(docs, results):
                if raw.startswith(b"!"):
                    raise AssertionError(f"refused {json.dumps(doc)[:200]}: {raw[1:].decode()}")
                if mode == "crlf" and raw != b"{\r\n}" and b"\r\n" not in raw:
                    raise AssertionError("line breaks missing")
                same(without_nulls(doc), json.loads(raw.decode("utf-8")))
                f.write(raw + b"\n")
            f.flush()
            subprocess.run(["jq", "-e", ".", f.name], stdout=subprocess.DEVNULL, check=True)
    print(f"{len(docs)} documents agree in both layouts")


if __name__ == "__main__":
    main()
