#!/usr/bin/env python3
"""Runs the code examples of Markdown files and compares their output.

An example is a fenced block of the language asked for (```js, ```python,
```sql, ```c, ```java); the ```output block that follows it, if any, is what
it must print, exactly (trailing white space aside).  An example without one
must still run and succeed.

    examples.py --lang js --run 'node {file}' --suffix .js FILE.md...

--replace OLD=NEW (repeatable) rewrites the example (in its wrapping) before it runs: the
documents name a data folder a reader has ("/srv/qevbank/"), the test the
sample's.  --wrap TEMPLATE puts the example into a file around it, at the
line "{code}" (for Java, whose examples are statements).  --cwd runs it
there.  Exit status 0 when every example ran and printed what it says.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)\s*$")


def blocks(path):
    """(info, text, line) of every fenced block of the file."""
    out = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start = i
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        out.append((m.group(1), "\n".join(body) + "\n", start + 1))
        i += 1
    return out


def examples(path, lang):
    """(code, expected output or None, line) of every example of `lang`."""
    found = []
    bs = blocks(path)
    for k, (info, text, line) in enumerate(bs):
        if info != lang:
            continue
        expected = bs[k + 1][1] if k + 1 < len(bs) and bs[k + 1][0] == "output" else None
        found.append((text, expected, line))
    return found


def normalised(text):
    return "\n".join(l.rstrip() for l in text.rstrip().split("\n"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--lang", required=True)
    p.add_argument("--run", required=True, help="the command; {file} is the example's file, {dir} its folder")
    p.add_argument("--suffix", default="")
    p.add_argument("--name", default="example", help="the example file's name, before the suffix")
    p.add_argument("--replace", action="append", default=[])
    p.add_argument("--wrap")
    p.add_argument("--cwd")
    p.add_argument("files", nargs="+")
    a = p.parse_args()
    template = open(a.wrap, encoding="utf-8").read() if a.wrap else "{code}"
    failures = ran = 0
    for path in a.files:
        for code, expected, line in examples(path, a.lang):
            source = template.replace("{code}", code)
            for r in a.replace:
                old, new = r.split("=", 1)
                source = source.replace(old, new)
            with tempfile.TemporaryDirectory() as d:
                file = os.path.join(d, a.name + a.suffix)
                with open(file, "w", encoding="utf-8") as f:
                    f.write(source)
                command = a.run.replace("{file}", file).replace("{dir}", d)
                done = subprocess.run(command, shell=True, cwd=a.cwd, capture_output=True, text=True)
            ran += 1
            where = f"{path}:{line}"
            if done.returncode != 0:
                failures += 1
                print(f"FAIL {where}: exit {done.returncode}\n{done.stdout}{done.stderr}", file=sys.stderr)
            elif expected is not None and normalised(done.stdout) != normalised(expected):
                failures += 1
                print(f"FAIL {where}: printed\n{done.stdout}\ninstead of\n{expected}", file=sys.stderr)
            else:
                print(f"ok   {where}")
    if ran == 0:
        print(f"no {a.lang} example in {' '.join(a.files)}", file=sys.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
