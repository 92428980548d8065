#!/usr/bin/env python3
"""Recompute a Lumora event's winners from its journal, independently of Lumora's own binary.

    lumora_replay.py RESULTS.txt [ROSTER]    replay every counted round and redraw
    lumora_replay.py --self-check            check the known-answer vectors (vectors.json)

ROSTER is the .vok file the event was drawn from, or for a sheet (.xlsx, .csv) the pool as
`lumora-verify --export-pool FILE` writes it (UTF-8, one entry a line; with a group column the
entry, a tab and its group). Without ROSTER the .vok at the journal's recorded path is read.
Exit 0 when every round's and redraw's winners are what the seed gives, 1 with the first that is
not, 2 when a file cannot be read or the event cannot be recomputed.

Python 3 standard library only; written from the algorithm in Lumora's README. An event whose
first record says "draw": "lumora/2" is replayed by its slots' tickets, any other by its ticks.
"""
import codecs
import hashlib
import heapq
import hmac
import json
import os
import struct
import unicodedata
import sys

SEED_TAG = b"lumora/1 seed"
SLOT_SEED_TAG = b"lumora/2 seed"
SLOT_DRAW = "lumora/2"
LEVEL_NAMES = {1: "一等奖", 2: "二等奖", 3: "三等奖"}


# --- the generator --------------------------------------------------------------------------

def field(data):
    return struct.pack(">I", len(data)) + data


def event_seed(roster_sha256, rules_sha256, plan, secret, public_numbers, tag=SEED_TAG,
               extras=()):
    """plan: [(rounds, winners, prize)] for levels 1, 2, 3; extras: [(name, rounds, winners,
    prize)] for the plan's further levels in the order they are drawn."""
    parts = [tag, roster_sha256.encode(), rules_sha256.encode()]
    for rounds, winners, prize in plan:
        parts += [str(rounds).encode(), str(winners).encode(), prize.encode("utf-8")]
    for name, rounds, winners, prize in extras:
        parts += [name.encode("utf-8"), str(rounds).encode(), str(winners).encode(),
                  prize.encode("utf-8")]
    parts += [secret, public_numbers.encode("utf-8")]
    return hashlib.sha256(b"".join(field(p) for p in parts)).digest()


class TickStream:
    """The numbers r in [0, 1) of one tick, 53 bits at a time, big-endian."""

    def __init__(self, seed, roll, tick):
        self.seed = seed
        self.prefix = "lumora/1 roll %d tick %d block " % (roll, tick)
        self.bits = 0
        self.nbits = 0
        self.block = 0

    def next_bits(self):
        while self.nbits < 53:
            message = (self.prefix + str(self.block)).encode()
            digest = hmac.new(self.seed, message, hashlib.sha256).digest()
            self.block += 1
            self.bits = (self.bits << 256) | int.from_bytes(digest, "big")
            self.nbits += 256
        self.nbits -= 53
        value = self.bits >> self.nbits
        self.bits &= (1 << self.nbits) - 1
        return value

    def next(self):
        return self.next_bits() / float(1 << 53)


def tick_picks(seed, roll, tick, size, n):
    """n different indices of 0..size-1 in the order drawn; [] when size < n."""
    if n < 0 or n > size:
        return []
    stream = TickStream(seed, roll, tick)
    used = set()
    picks = []
    while len(picks) < n:
        k = min(int(stream.next() * size), size - 1)
        if k in used:
            continue
        used.add(k)
        picks.append(k)
    return picks


def slot_label(level, round_, redraw=0):
    """"level i round k", and " redraw j" for the j-th 补抽 of that round."""
    label = "level %d round %d" % (level, round_)
    if redraw > 0:
        label += " redraw %d" % redraw
    return label


def slot_key(seed, label):
    return hmac.new(seed, b"lumora/2 " + label.encode("ascii"), hashlib.sha256).digest()


def ticket(key, position):
    return int.from_bytes(hashlib.sha256(key + struct.pack(">I", position)).digest()[:8], "big")


def slot_winners(key, candidates, n):
    """The n candidates (loaded positions) with the smallest tickets, smallest first; equal
    tickets: the smaller position first."""
    return [p for _, p in heapq.nsmallest(n, ((ticket(key, p), p) for p in candidates))]


def rules_fingerprint(sheet):
    """The sheet's columns and rules: compact UTF-8 JSON, keys sorted, excluded groups sorted."""
    canonical = dict(sheet)
    # Row 0 (a record from before the header row was chosen) and row 1 both name the first row.
    canonical["header_row"] = max(1, int(sheet.get("header_row", 0)))
    canonical.pop("photo_column", None)  # the photos shown decide nobody's prize
    canonical["not_eligible"] = {k: sorted(v) for k, v in sheet["not_eligible"].items()}
    text = json.dumps(canonical, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


# --- the files ------------------------------------------------------------------------------

def decode_text(data):
    for bom, codec in ((codecs.BOM_UTF8, "utf-8"), (codecs.BOM_UTF16_LE, "utf-16-le"),
                       (codecs.BOM_UTF16_BE, "utf-16-be")):
        if data.startswith(bom):
            return data[len(bom):].decode(codec, errors="replace")
    try:
        text = data.decode("utf-8")
        if any(b >= 0x80 for b in data):
            return text
    except UnicodeDecodeError:
        pass
    return data.decode("gb18030", errors="replace")


def split_lines(text):
    lines, start, pos = [], 0, 0
    while pos < len(text):
        if text[pos] in "\r\n":
            lines.append(text[start:pos])
            if text[pos] == "\r" and text[pos + 1:pos + 2] == "\n":
                pos += 1
            start = pos + 1
        pos += 1
    if start < len(text):
        lines.append(text[start:])
    return lines


def is_nobody(part):
    """A part that shows nothing: empty, or only white space as Qt's QChar::isSpace has it."""
    return all(c in "\t\n\v\f\r \x85\xa0" or unicodedata.category(c) in ("Zs", "Zl", "Zp")
               for c in part)


def vok_pool(data):
    pool = []
    for line in split_lines(decode_text(data)):
        if line.strip(" ") == "":
            continue
        pool.extend(part for part in line.split("|") if not is_nobody(part))
    return pool, []


def exported_pool(data, with_groups):
    entries, groups = [], []
    for line in data.decode("utf-8").split("\n")[:-1]:
        if with_groups:
            text, _, group = line.rpartition("\t")
            entries.append(text)
            groups.append(group)
        else:
            entries.append(line)
    return entries, groups


def read_journal(data):
    """The records of a journal, its chain checked; a torn last line is left out."""
    records, prev = [], ""
    for number, line in enumerate(data.split(b"\n")[:-1], 1):
        at = line.rfind(b',"hash":"')
        digest = line[at + 9:at + 73].decode()
        if hashlib.sha256(line[:at] + b"}").hexdigest() != digest:
            raise ValueError("journal line %d: the record does not match its hash" % number)
        record = json.loads(line)
        if record["prev"] != prev:
            raise ValueError("journal line %d: the chain is broken" % number)
        prev = digest
        records.append(record)
    return records


def counted_entries(records):
    """The rounds and redraws that count; a `continued` record voids the entries after its count."""
    entries = []
    for r in records:
        if r["kind"] in ("round", "redraw"):
            entries.append(r)
        elif r["kind"] == "continued":
            del entries[r["entries"]:]
    return entries


def further_levels(records):
    """The levels beyond the three, by number: the event record's plan, then every 临时加奖
    (level_added) in journal order. Each: {"name", "not_eligible"} (groups that may not win it)."""
    levels = {}
    start = records[0]
    for level in start.get("levels", []):
        levels[level["level"]] = {"name": level["name"], "not_eligible": []}
    for r in records[1:]:
        if r["kind"] == "level_added":
            levels[r["level"]] = {"name": r["name"], "not_eligible": r["not_eligible"]}
    for number, expected in zip(sorted(levels), range(4, 4 + len(levels))):
        if number != expected:
            raise ValueError("level %d is not numbered after the levels before it" % number)
    return levels


def seed_of(start, secret, public):
    """The event's seed from its record: the 临时加奖 came after it was fixed and are not in it."""
    rules_sha = rules_fingerprint(start["sheet"]) if "sheet" in start else ""
    c, f = start["counters"], start["fields"]
    plan = [(c["c%d" % k], c["n%d" % k], f[7 + k]) for k in (1, 2, 3)]
    by_level = {level["level"]: level for level in start.get("levels", [])}
    order = start.get("order", [3, 2, 1] + sorted(by_level))
    extras = [(by_level[n]["name"], by_level[n]["rounds"], by_level[n]["winners"],
               by_level[n]["prize"]) for n in order if n > 3]
    tag = SLOT_SEED_TAG if start.get("draw") == SLOT_DRAW else SEED_TAG
    return event_seed(start["roster"]["sha256"], rules_sha, plan, secret, public, tag, extras)


def recompute(records, pool, groups, secret):
    """The event's seed, and for every counted round and redraw the entry, its slot's label
    (lumora/2; None for lumora/1) and the positions the seed gives, up to and including the first
    that differs from the record."""
    start = records[0]
    public = ""
    for r in records:
        if r["kind"] == "public":
            public = r["text"]
    rules = start["sheet"]["not_eligible"] if "sheet" in start else {}
    by_slot = start.get("draw") == SLOT_DRAW
    if "draw" in start and not by_slot:
        raise ValueError("unknown draw: %s" % start["draw"])
    seed = seed_of(start, secret, public)
    further = further_levels(records)
    redraws = {}
    # Check-ins in the order they came: a roll with "present" drew among the first N of them.
    check_ins = [r["position"] for r in records if r["kind"] == "checkin"]
    won = set()
    out = []
    for e in counted_entries(records):
        level = e["level"]
        if level in further:
            excluded = set(further[level]["not_eligible"])
        elif level in LEVEL_NAMES:
            excluded = set(rules.get(str(level), []))
        else:
            raise ValueError("level %d is not in the event's plan" % level)
        candidates = range(len(pool))
        if "present" in e:
            candidates = sorted(check_ins[:e["present"]])
        remaining = [p for p in candidates if p not in won and
                     (not groups or groups[p] not in excluded)]
        recorded = e["winners"] if e["kind"] == "round" else e["replacements"]
        label = None
        if by_slot:
            redraw = 0
            if e["kind"] == "redraw":
                redraw = redraws[(level, e["round"])] = redraws.get((level, e["round"]), 0) + 1
            label = slot_label(level, e["round"], redraw)
            positions = slot_winners(slot_key(seed, label), remaining, len(recorded))
        else:
            picks = tick_picks(seed, e.get("roll", 0), e.get("tick", 0), len(remaining),
                               len(recorded))
            positions = [remaining[k] for k in picks]
        out.append((e, label, positions))
        if positions != [w["index"] for w in recorded]:
            break
        won.update(w["index"] for w in recorded)
    return seed, out


def level_name(records, level):
    if level in LEVEL_NAMES:
        return LEVEL_NAMES[level]
    return further_levels(records)[level]["name"]


def replay(records, pool, groups, secret):
    public = ""
    for r in records:
        if r["kind"] == "public":
            public = r["text"]
    seed, recomputed = recompute(records, pool, groups, secret)
    print("抽奖算法：" + (SLOT_DRAW if records[0].get("draw") == SLOT_DRAW else "lumora/1"))
    print("事件种子：" + seed.hex())
    print("现场公证数字：" + (("“%s”" % public) if public else "未输入"))
    for e, label, positions in recomputed:
        name = level_name(records, e["level"])
        recorded = e["winners"] if e["kind"] == "round" else e["replacements"]
        what = "%s第 %d 轮%s" % (name, e["round"], "补抽" if e["kind"] == "redraw" else "")
        if label is not None:
            print("%s（%s）" % (what, label))
        else:
            print("%s（滚动 %d，第 %d 下）" % (what, e.get("roll", 0), e.get("tick", 0)))
        print("  记录：" + "、".join(w["text"] for w in recorded))
        print("  复算：" + "、".join(pool[p] for p in positions))
        if positions != [w["index"] for w in recorded]:
            print("%s第 %d 轮的中奖者与复算结果不符" % (name, e["round"]))
            return 1
    print("全部一致")
    return 0


def main(args):
    if args == ["--self-check"]:
        return self_check()
    if len(args) not in (1, 2):
        print(__doc__)
        return 2
    results = args[0]
    stem = results[:-4] if results.endswith(".txt") else results
    with open(stem + ".jsonl", "rb") as f:
        records = read_journal(f.read())
    start = records[0]
    if "commitment" not in start:
        print("这次抽奖没有承诺码，无法复算")
        return 2
    secret = None
    for r in records:
        if r["kind"] == "reveal":
            secret = bytes.fromhex(r["secret"])
    if secret is None and os.path.exists(stem + ".secret"):
        with open(stem + ".secret", "rb") as f:
            secret = f.read()
    if secret is None or hashlib.sha256(secret).hexdigest() != start["commitment"]:
        print("没有与承诺码相符的抽奖密钥，无法复算")
        return 2
    print("承诺码：" + start["commitment"])
    roster = args[1] if len(args) == 2 else start["roster"]["path"]
    with open(roster, "rb") as f:
        data = f.read()
    if "sheet" in start or not roster.lower().endswith(".vok"):
        sheet = start.get("sheet", {})
        if hashlib.sha256(data).hexdigest() == start["roster"]["sha256"] and "sheet" in start:
            print("名单是表格：请先用 lumora-verify --export-pool 导出抽奖名单，再用导出的文件复算")
            return 2
        pool, groups = exported_pool(data, sheet.get("group_column", -1) >= 0)
    else:
        if hashlib.sha256(data).hexdigest() != start["roster"]["sha256"]:
            print("名单文件与抽奖记录不符")
            return 1
        pool, groups = vok_pool(data)
    if len(pool) != start["pool"]:
        print("抽奖名单人数 %d 与抽奖记录的 %d 不符" % (len(pool), start["pool"]))
        return 1
    return replay(records, pool, groups, secret)


# --- the known-answer vectors, shared with Lumora's tests ---------------------------------------

def chained(bodies):
    """A journal of the records' bodies: numbered, each holding the hash of the one before."""
    data, prev = b"", ""
    for seq, body in enumerate(bodies):
        line = json.dumps(dict(body, seq=seq, prev=prev), ensure_ascii=False,
                          separators=(",", ":")).encode("utf-8")
        prev = hashlib.sha256(line).hexdigest()
        data += line[:-1] + b',"hash":"' + prev.encode() + b'"}\n'
    return data


def self_check():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vectors.json")
    with open(path, encoding="utf-8") as f:
        vectors = json.load(f)
    failures = 0
    for v in vectors["seeds"]:
        i = v["inputs"]
        rules = rules_fingerprint(i["sheet"]) if i.get("sheet") else ""
        if "rules_sha256" in v and rules != v["rules_sha256"]:
            failures += 1
            print("rules fingerprint differs: " + v["name"])
        plan = [tuple(level) for level in i["plan"]]
        tag = i.get("tag", SEED_TAG.decode()).encode()
        extras = [tuple(level) for level in i.get("extras", [])]
        seed = event_seed(i["roster_sha256"], rules, plan, bytes.fromhex(i["secret"]),
                          i["public"], tag, extras).hex()
        if seed != v["seed"]:
            failures += 1
            print("seed differs: " + v["name"])
    for v in vectors["streams"]:
        stream = TickStream(bytes.fromhex(v["seed"]), v["roll"], v["tick"])
        if [stream.next_bits() for _ in v["bits53"]] != v["bits53"]:
            failures += 1
            print("stream differs: roll %d tick %d" % (v["roll"], v["tick"]))
    for v in vectors["picks"]:
        picks = tick_picks(bytes.fromhex(v["seed"]), v["roll"], v["tick"], v["size"], v["n"])
        if picks != v["picks"]:
            failures += 1
            print("picks differ: roll %d tick %d size %d" % (v["roll"], v["tick"], v["size"]))
    for v in vectors.get("slots", []):
        key = slot_key(bytes.fromhex(v["seed"]), slot_label(*v["slot"]))
        if slot_label(*v["slot"]) != v["label"] or key.hex() != v["slot_key"]:
            failures += 1
            print("slot key differs: " + v["label"])
        tickets = ["%016x" % ticket(key, p) for p in v["positions"]]
        if tickets != v["tickets"]:
            failures += 1
            print("tickets differ: " + v["label"])
        if slot_winners(key, v["candidates"], v["n"]) != v["winners"]:
            failures += 1
            print("winners differ: " + v["label"])
    for v in vectors.get("events", []):
        records = read_journal(chained(v["journal"]))
        seed, recomputed = recompute(records, v["pool"], v.get("groups", []),
                                     bytes.fromhex(v["secret"]))
        if seed.hex() != v["seed"]:
            failures += 1
            print("event seed differs: " + v["name"])
        if [positions for _, _, positions in recomputed] != v["positions"] or \
                [label for _, label, _ in recomputed] != v.get("slots", [None] * len(recomputed)):
            failures += 1
            print("event winners differ: " + v["name"])
    print("self-check: %d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (OSError, ValueError, KeyError) as error:
        print("无法复算：%s" % error)
        sys.exit(2)
