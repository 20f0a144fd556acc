#!/usr/bin/env python3
"""Prints vesk_compare's Google Benchmark JSON output as Markdown tables.

Times are medians over the repetitions of CPU time (the machine is shared,
so waiting for a core is left out); heap figures are counted in one run.
Usage: bench_table.py FILE.json [TOOL.json]
TOOL.json holds the tool's peak resident memory in kilobytes per command
and the size of the file it read ({"file_bytes": N, "check": KB, ...}).
"""
import json
import sys

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    """Maps (benchmark, argument or None) to its median run, or its only run."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"bench_table: {b['name']} failed: {b.get('error_message', '')}")
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        arg = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else None
        runs[(parts[0], arg)] = b
    return data["context"], runs


def ns(run):
    return run["cpu_time"] * TO_NS[run["time_unit"]]


def ms(run):
    return f"{ns(run) / 1e6:,.1f} ms"


def mb(value):
    return f"{value / 1e6:,.1f} MB"


def ratio(a, b):
    return f"**{a / b:.2f}**"


def compare_table(runs):
    get = lambda name: runs.get((name, None))
    parse, rj_parse, simd = get("BM_ParseVesk"), get("BM_ParseRapidjson"), get("BM_ParseSimdjson")
    rows = []
    if parse and rj_parse:
        rows.append(("parse: `vesk_doc_parse` / RapidJSON `Document::Parse`", ms(parse), ms(rj_parse),
                     ratio(ns(parse), ns(rj_parse))))
    if parse and simd:
        rows.append(("parse: `vesk_doc_parse` / simdjson DOM (anchor)", ms(parse), ms(simd), ratio(ns(parse), ns(simd))))
    if rj_parse and simd:
        rows.append(("parse: RapidJSON / simdjson DOM (anchor)", ms(rj_parse), ms(simd), ratio(ns(rj_parse), ns(simd))))
    parse_file, read_parse = get("BM_ParseFileVesk"), get("BM_ReadThenParseVesk")
    if parse_file and read_parse:
        rows.append(("parse a file: `vesk_doc_parse_file` / reading it whole, then `vesk_doc_parse`", ms(parse_file),
                     ms(read_parse), ratio(ns(parse_file), ns(read_parse))))
    ser, rj_ser = get("BM_SerializeVesk"), get("BM_SerializeRapidjson")
    if ser and rj_ser:
        rows.append(("write: `vesk_doc_serialize` / RapidJSON `Writer`", ms(ser), ms(rj_ser), ratio(ns(ser), ns(rj_ser))))
    heap, rj_heap = get("BM_HeapParseVesk"), get("BM_HeapParseRapidjson")
    if heap and rj_heap:
        rows.append(("heap held by the parsed document: vesk / RapidJSON", mb(heap["held_bytes"]),
                     mb(rj_heap["held_bytes"]), ratio(heap["held_bytes"], rj_heap["held_bytes"])))
        rows.append(("peak heap during parse: vesk / RapidJSON held", mb(heap["peak_bytes"]),
                     mb(rj_heap["held_bytes"]), ratio(heap["peak_bytes"], rj_heap["held_bytes"])))
        rows.append(("peak heap during parse: vesk / RapidJSON peak", mb(heap["peak_bytes"]),
                     mb(rj_heap["peak_bytes"]), ratio(heap["peak_bytes"], rj_heap["peak_bytes"])))
        rows.append(("heap blocks allocated by the parse: vesk / RapidJSON", f"{heap['allocations']:,.0f}",
                     f"{rj_heap['allocations']:,.0f}", ratio(heap["allocations"], rj_heap["allocations"])))
    for name, label in (("BM_DocOrder", "`vesk_doc_order`"), ("BM_DocOrderWeighted", "`vesk_doc_order_weighted`"),
                        ("BM_NodeOrderRoot", "`vesk_node_order` of the root")):
        run = get(name)
        if run and parse:
            rows.append((f"{label} / `vesk_doc_parse`", ms(run), ms(parse), ratio(ns(run), ns(parse))))
    file_heap = get("BM_HeapParseFileVesk")
    if file_heap and heap:
        rows.append(("peak heap during `vesk_doc_parse_file` / vesk held", mb(file_heap["peak_bytes"]),
                     mb(heap["held_bytes"]), ratio(file_heap["peak_bytes"], heap["held_bytes"])))
    for name, label in (("BM_HeapDocOrder", "`vesk_doc_order`"), ("BM_HeapDocOrderWeighted", "`vesk_doc_order_weighted`")):
        order_heap = get(name)
        if order_heap and heap:
            rows.append((f"peak heap during {label} / vesk held", mb(order_heap["peak_bytes"]),
                         mb(heap["held_bytes"]), ratio(order_heap["peak_bytes"], heap["held_bytes"])))
    if not rows:
        return []
    out = ["| measure: A / B | A | B | ratio A / B |", "|---|---:|---:|---:|"]
    out += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in rows]
    return out


SMALL_SIZES = ((512, "0.5 KB"), (16384, "16 KB"), (65536, "64 KB"))


def us(run):
    return f"{ns(run) / 1e3:,.2f} µs"


def small_table(runs):
    """Small documents: time ratios, sizes, and heap and faults per parse."""
    out = []
    for what, vesk, peer, label in (
            ("parse + free", "BM_SmallParseVesk", "BM_SmallParseRapidjson",
             "`vesk_doc_parse` + `vesk_doc_free` / RapidJSON `Document::Parse` + delete"),
            ("write", "BM_SmallSerializeVesk", "BM_SmallSerializeRapidjson",
             "`vesk_doc_serialize` / RapidJSON `Writer`")):
        for size, name in SMALL_SIZES:
            a, b = runs.get((vesk, size)), runs.get((peer, size))
            if a and b:
                out.append((f"{what}, {name} ({a['bytes']:,.0f} bytes): {label}", us(a), us(b),
                             ratio(ns(a), ns(b))))
    rows = []
    for size, name in SMALL_SIZES:
        a, b = runs.get(("BM_SmallHeapVesk", size)), runs.get(("BM_SmallHeapRapidjson", size))
        if a and b:
            rows.append(f"| {name} | {a['allocations']:,.0f} / {b['allocations']:,.0f} | "
                        f"{a['held_bytes'] / 1e3:,.1f} KB / {b['held_bytes'] / 1e3:,.1f} KB | "
                        f"{a['peak_bytes'] / 1e3:,.1f} KB / {b['peak_bytes'] / 1e3:,.1f} KB | "
                        f"{a['faults_per_parse']:.2f} / {b['faults_per_parse']:.2f} |")
    table = []
    if out:
        table = ["| small documents: A / B | A | B | ratio A / B |", "|---|---:|---:|---:|"]
        table += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in out]
    if rows:
        if table:
            table.append("")
        table += ["| one parse, vesk / RapidJSON | heap blocks | held | peak | page faults |",
                  "|---|---:|---:|---:|---:|"] + rows
    return table


EDITS = [
    ("BM_EditMapSet", "`vesk_new_string` + `vesk_map_set`, block of N keys"),
    ("BM_EditArrayPush", "`vesk_new_string` + `vesk_array_push`, array of N items"),
    ("BM_EditTableRowAppend", "`vesk_new_row` + 3 `vesk_row_set` + `vesk_table_row_append`, N rows"),
    ("BM_EditKeyedRowSet", "`vesk_new_row` + 2 `vesk_row_set` + `vesk_keyed_table_row_set`, N rows"),
    ("BM_EditMapGet", "`vesk_map_get` of every key of N"),
    ("BM_EditKeyedRowGet", "`vesk_keyed_table_row_get` of every key of N"),
    ("BM_EditMapRemoveFront", "`vesk_map_remove` of N keys, first key first"),
    ("BM_EditKeyedRowRemoveFront", "`vesk_keyed_table_row_remove` of N rows, first row first"),
    ("BM_EditChainTopDown", "chain N blocks deep, top down: new block, one entry, attach"),
]


def size_name(n):
    for power in range(7, 2, -1):
        for lead in (3, 1):
            if n == lead * 10**power:
                return f"10^{power}" if lead == 1 else f"3·10^{power}"
    return f"{n:,}"


def edit_tables(runs):
    """One table per set of sizes: ns per operation at each N."""
    groups = {}
    for name, label in EDITS:
        sizes = tuple(sorted(arg for (n, arg) in runs if n == name and arg is not None))
        if sizes:
            groups.setdefault(sizes, []).append((name, label))
    out = []
    for sizes, members in groups.items():
        if out:
            out.append("")
        out.append("| ns per operation | " + " | ".join(f"N = {size_name(n)}" for n in sizes) + " |")
        out.append("|---|" + "---:|" * len(sizes))
        for name, label in members:
            cells = [f"{ns(runs[(name, n)]) / n:,.0f}" for n in sizes]
            out.append(f"| {label} | " + " | ".join(cells) + " |")
    return out


def tool_table(path):
    """Peak resident memory of the tool's commands, against the file's size."""
    with open(path, encoding="utf-8") as f:
        tool = json.load(f)
    size = tool["file_bytes"]
    out = [f"| `vesk` on the {size / 1e6:,.0f} MB file | peak resident | / file size |", "|---|---:|---:|"]
    for command, label in (("check", "`check FILE`"), ("format", "`format FILE`"), ("json", "`json FILE`"),
                           ("get", "`get FILE settings.region`"), ("set", "`set -w FILE settings.region eu-west-2`"),
                           ("set_canonical", "the same, `--canonical`"), ("sort", "`sort -w FILE`"),
                           ("sort_canonical", "the same, `--canonical`")):
        if command in tool:
            kb = tool[command]
            out.append(f"| {label} | {kb * 1024 / 1e6:,.1f} MB | **{kb * 1024 / size:.2f}** |")
    edits = [("set", "`set -w` of one value / the same with `--canonical`"), ("sort", "`sort -w` / `sort -w --canonical`")]
    if all(f"{c}_seconds" in tool and f"{c}_canonical_seconds" in tool for c, _ in edits):
        out += ["", "| edit of the 20 MB file, median wall time of 3: A / B | A | B | ratio A / B |", "|---|---:|---:|---:|"]
        for command, label in edits:
            a, b = tool[f"{command}_seconds"], tool[f"{command}_canonical_seconds"]
            out.append(f"| {label} | {a:.2f} s | {b:.2f} s | **{a / b:.2f}** |")
    return out


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: bench_table.py FILE.json [TOOL.json]")
    context, runs = load(sys.argv[1])
    print(f"Run of {context['date']} on {context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz "
          f"(load average {', '.join(f'{x:.2f}' for x in context.get('load_avg', []))}); "
          "times are medians of CPU time.\n")
    tables = [compare_table(runs), small_table(runs), edit_tables(runs)]
    if len(sys.argv) == 3:
        tables.append(tool_table(sys.argv[2]))
    for table in tables:
        if table:
            print("\n".join(table))
            print()


if __name__ == "__main__":
    main()
