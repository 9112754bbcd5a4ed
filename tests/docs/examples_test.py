# SPDX-License-Identifier: GPL-3.0-or-later
"""Every marked example of README.md and docs/*.md still does what it shows.

An example is a fenced block on the line after an ``<!-- example -->`` line.
In it, a line starting with ``$ `` is a command (a line ending in `` \\``
goes on in the next); the lines after it, up to the next command or the
fence, are what it prints (standard output and standard error together).
A line ``...`` stands for any lines, none included. Times are not compared:
the value after a first word ``seconds`` or ``cpu_seconds`` (with the
blanks before it, which vary with its width), and the values
of the JSON keys ``"seconds"`` and ``"cpu_seconds"``. Trailing blanks and
blank lines at the end are not compared either.

Each block runs in a folder of its own, with ``bash`` from that folder, in
which ``build/tools/tsc-cli`` is the program under test and ``examples/``
the tree's examples; ``tsc-cli`` is on the PATH. The commands of one block
share the folder, so one can read what another wrote. Every command must
exit with status 0.

Usage: examples_test.py SOURCE_DIR TSC_CLI
       examples_test.py --self-test   (the comparison's own cases)
"""

import os
import re
import subprocess
import sys
import tempfile

MARK = "<!-- example -->"
TIME_LINE = re.compile(r"^((?:cpu_)?seconds)\s+\S+")
TIME_JSON = re.compile(r'("(?:cpu_)?seconds":\s*)[-+0-9.eE]+')


def blocks(path):
    """Yields (line number, [(command, [expected lines])]) for each example."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        if lines[i].strip() != MARK:
            i += 1
            continue
        start = i + 1
        if start >= len(lines) or not lines[start].startswith("```"):
            raise ValueError(f"{path}:{start + 1}: {MARK} is not followed by a fenced block")
        fence = re.match(r"`{3,}", lines[start]).group(0)
        i = start + 1
        commands = []
        while i < len(lines) and not lines[i].startswith(fence):
            line = lines[i]
            if line.startswith("$ "):
                command = line[2:]
                while command.endswith("\\") and i + 1 < len(lines):
                    i += 1
                    command = command + "\n" + lines[i]
                commands.append((command, []))
            elif commands:
                commands[-1][1].append(line)
            elif line.strip():
                raise ValueError(f"{path}:{i + 1}: output before the first command")
            i += 1
        if i >= len(lines):
            raise ValueError(f"{path}:{start + 1}: the example's block never ends")
        if not commands:
            raise ValueError(f"{path}:{start + 1}: an example without a command")
        yield start + 1, commands
        i += 1


def normalised(lines):
    out = [TIME_JSON.sub(r"\1(time)", TIME_LINE.sub(r"\1 (time)", l.rstrip())) for l in lines]
    while out and not out[-1]:
        out.pop()
    return out


def matches(expected, actual):
    """True when actual fits expected, each "..." standing for any lines."""
    parts = [[]]
    for line in expected:
        if line == "...":
            parts.append([])
        else:
            parts[-1].append(line)
    if len(parts) == 1:
        return expected == actual
    first, last = parts[0], parts[-1]
    if actual[: len(first)] != first or len(actual) < len(first) + len(last):
        return False
    if last and actual[len(actual) - len(last):] != last:
        return False
    at, end = len(first), len(actual) - len(last)
    for part in parts[1:-1]:
        while at + len(part) <= end and actual[at:at + len(part)] != part:
            at += 1
        if at + len(part) > end:
            return False
        at += len(part)
    return True


def run_block(commands, source, program):
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "build", "tools"))
        os.symlink(program, os.path.join(work, "build", "tools", "tsc-cli"))
        os.symlink(os.path.join(source, "examples"), os.path.join(work, "examples"))
        env = dict(os.environ, PATH=os.path.join(work, "build", "tools") + os.pathsep
                   + os.environ.get("PATH", ""), LC_ALL="C.UTF-8")
        for command, expected in commands:
            done = subprocess.run(["bash", "-c", command], cwd=work, env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
            actual = normalised(done.stdout.decode("utf-8", "replace").split("\n"))
            if done.returncode != 0:
                return command, f"exit status {done.returncode}", actual
            if not matches(normalised(expected), actual):
                return command, "output differs", actual
    return None


# (expected, actual, whether they match): the cases that keep the comparison
# from passing what it should not.
MATCH_CASES = [
    (["a", "b"], ["a", "b"], True),
    (["a", "b"], ["a", "c"], False),
    (["a"], ["a", "b"], False),
    (["a", "b"], ["a"], False),
    (["..."], [], True),
    (["..."], ["x", "y"], True),
    (["a", "...", "z"], ["a", "z"], True),
    (["a", "...", "z"], ["a", "m", "n", "z"], True),
    (["a", "...", "z"], ["a", "m", "n"], False),
    (["a", "...", "z"], ["b", "m", "z"], False),
    (["a", "...", "m", "...", "z"], ["a", "x", "m", "y", "z"], True),
    (["a", "...", "m", "...", "z"], ["a", "x", "y", "z"], False),
    (["a", "...", "m", "n", "...", "z"], ["a", "m", "x", "m", "n", "z"], True),
    # The end must not be counted twice: "a" cannot be both first and last.
    (["a", "...", "a"], ["a"], False),
    (["...", "z"], ["z"], True),
    (["...", "z"], ["z", "q"], False),
]

# (printed line, as compared): times go, everything else stays.
NORMALISED_CASES = [
    # A table's time is right-aligned: the blanks before it vary with it.
    ("seconds         0.00708635  s  フィットの時間", "seconds (time)  s  フィットの時間"),
    ("seconds              0.000367267  s  フィットの時間", "seconds (time)  s  フィットの時間"),
    ("cpu_seconds 1e-05", "cpu_seconds (time)"),
    ('{"fom": 1.5, "seconds": 0.0123, "cpu_seconds": 1.2e-3}',
     '{"fom": 1.5, "seconds": (time), "cpu_seconds": (time)}'),
    ("Tm           490.473  K    ピーク温度   ", "Tm           490.473  K    ピーク温度"),
    ("range  seconds 3", "range  seconds 3"),
]


def self_test():
    wrong = 0
    for expected, actual, want in MATCH_CASES:
        if matches(expected, actual) != want:
            wrong += 1
            print(f"FAIL: matches({expected}, {actual}) is not {want}")
    for line, want in NORMALISED_CASES:
        got = normalised([line])
        if got != [want]:
            wrong += 1
            print(f"FAIL: normalised({line!r}) = {got}, not {want!r}")
    page = "\n".join([
        "text", "<!-- example -->", "```console", "$ one \\", "    --two", "out 1", "",
        "$ three", "```", "    $ not an example", "<!-- example -->", "````sh", "$ four",
        "```", "````"])
    with tempfile.NamedTemporaryFile("w", suffix=".md", encoding="utf-8") as f:
        f.write(page)
        f.flush()
        parsed = list(blocks(f.name))
    want = [(3, [("one \\\n    --two", ["out 1", ""]), ("three", [])]),
            (12, [("four", ["```"])])]
    if parsed != want:
        wrong += 1
        print(f"FAIL: blocks() read {parsed}, not {want}")
    for bad in ["<!-- example -->\nno fence", "<!-- example -->\n```\n$ x", "<!-- example -->\n```\n```",
                "<!-- example -->\n```\nout\n$ x\n```"]:
        with tempfile.NamedTemporaryFile("w", suffix=".md", encoding="utf-8") as f:
            f.write(bad)
            f.flush()
            try:
                list(blocks(f.name))
                wrong += 1
                print(f"FAIL: blocks() took {bad!r}")
            except ValueError:
                pass
    if normalised(["a", "", "  "]) != ["a"]:
        wrong += 1
        print("FAIL: blank lines at the end are compared")
    print(f"{len(MATCH_CASES) + len(NORMALISED_CASES) + 6} cases, {wrong} wrong")
    return 1 if wrong else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    source, program = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    pages = [os.path.join(source, "README.md")]
    docs = os.path.join(source, "docs")
    pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    checked = failed = 0
    for page in pages:
        for line, commands in blocks(page):
            checked += 1
            fault = run_block(commands, source, program)
            if fault:
                failed += 1
                command, why, actual = fault
                print(f"FAIL: {os.path.relpath(page, source)}:{line}: {why}: $ {command}")
                print("  it printed:")
                print("\n".join("    " + l for l in actual))
    print(f"{checked} examples, {failed} failed")
    if checked == 0:
        print("FAIL: no marked example found")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
