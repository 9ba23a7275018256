#!/usr/bin/env python3
"""Compares two runs of photo_scaler_cli --json over the same files: prints one table row per file
with both outcomes, and exits 1 when any file's outcome differs, unless it is listed in the
explained-differences file (lines "relative/path<TAB>why").

Usage: compare-outcomes.py LINUX.jsonl LINUX_ROOT LINUX_OUT WINDOWS.jsonl WINDOWS_ROOT WINDOWS_OUT [EXPLAINED]
Inputs are compared relative to each run's root, outputs relative to its output folder, with
Windows separators made forward slashes.
"""
import json
import sys


def relative(path, root):
    path = path.replace("\\", "/")
    root = root.replace("\\", "/").rstrip("/") + "/"
    return path[len(root):] if path.startswith(root) else path


def load(lines_file, root, output_root):
    outcomes = {}
    with open(lines_file, encoding="utf-8") as lines:
        for line in lines:
            outcome = json.loads(line)
            outcome["path"] = relative(outcome["path"], root)
            if outcome["output"]:
                outcome["output"] = relative(outcome["output"], output_root)
            outcomes[outcome["path"]] = outcome
    return outcomes


def summary(outcome):
    if outcome is None:
        return "absent"
    if not outcome["ok"]:
        return "failed: " + (outcome["error"] or "")
    if outcome["unchanged"]:
        return "kept {}x{}".format(outcome["oldWidth"], outcome["oldHeight"])
    return "{}x{} -> {}x{}, {} B".format(
        outcome["oldWidth"], outcome["oldHeight"], outcome["newWidth"], outcome["newHeight"], outcome["newBytes"])


def main():
    linux = load(*sys.argv[1:4])
    windows = load(*sys.argv[4:7])
    explained = {}
    if len(sys.argv) > 7:
        with open(sys.argv[7], encoding="utf-8") as lines:
            for line in lines:
                if line.strip() and not line.startswith("#"):
                    path, why = line.rstrip("\n").split("\t", 1)
                    explained[path] = why
    compared = ("ok", "oldBytes", "newBytes", "oldWidth", "oldHeight", "newWidth", "newHeight", "unchanged",
                "error", "output")
    differing, excused = [], []
    print("| file | Linux | Windows | |")
    print("|---|---|---|---|")
    for path in sorted(set(linux) | set(windows)):
        left, right = linux.get(path), windows.get(path)
        same = left is not None and right is not None and all(left[key] == right[key] for key in compared)
        mark = "same" if same else ("explained: " + explained[path] if path in explained else "DIFFERENT")
        if not same:
            (excused if path in explained else differing).append(path)
        print("| {} | {} | {} | {} |".format(path, summary(left), summary(right), mark))
    files = len(set(linux) | set(windows))
    print("{} files: {} the same, {} explained, {} different".format(
        files, files - len(excused) - len(differing), len(excused), len(differing)))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
