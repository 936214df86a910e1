#!/usr/bin/env python3
"""Makes the finder benchmarks' inputs under OUT (default /tmp/tolvane-finder-bench):

  tree/            200,000 empty files in 10,000 folders up to 6 levels deep, with
                   mixed extensions in mixed letter case; names repeat across
                   folders, and some differ only in letter case within one folder
  tree-10000/, tree-1000000/
                   the same kind of tree with 10,000 files in 500 folders and
                   1,000,000 files in 50,000 folders
  flat/            one folder of 1,000,000 files, half of them with a searched extension
  names-100000.txt, names-1000000.txt, names-4000000.txt
                   unit names with extensions, one a line, no two equal ignoring case

The same seed gives the same tree on every machine.
"""
import os
import random
import sys

DIRS = 10_000
FILES = 200_000
DEPTH = 6
OUT = sys.argv[1] if len(sys.argv) > 1 else "/tmp/tolvane-finder-bench"

random.seed(20240611)
PARTS = ["Sys", "Utils", "Classes", "Str", "Win", "Db", "Grid", "Form", "Main", "Data", "Net", "Http", "Xml",
         "Json", "Math", "Types", "Const", "Dialogs", "Graphics", "Controls", "Menus", "Buttons", "Edit",
         "List", "Tree", "View", "Model", "Report", "Print", "Image", "Zip", "Crypt", "Hash", "Reg", "Ini",
         "File", "Path", "Thread", "Sync", "Timer", "Log", "Test", "Mock", "Core", "Base", "Ext", "Tools"]
EXTENSIONS = [".pas"] * 6 + [".inc"] * 2 + [".int", ".dcu", ".dcu", ".dpr", ".txt", ".dfm", ".res", ".bak", ".cfg"]


def unit_name(rng):
    name = "".join(rng.choice(PARTS) for _ in range(rng.randint(1, 3)))
    return name + (str(rng.randint(1, 99)) if rng.random() < 0.5 else "")


def mixed_case(text, rng):
    roll = rng.random()
    if roll < 0.7:
        return text
    if roll < 0.85:
        return text.upper()
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)


def make_tree(root, DIRS=DIRS, FILES=FILES):
    random.seed(20240611 if FILES == 200_000 else FILES)  # each tree the same whatever else exists
    dirs = [(root, 0)]
    while len(dirs) < DIRS:
        parent, depth = random.choice(dirs[-2000:] if random.random() < 0.5 else dirs)
        if depth >= DEPTH:
            continue
        path = os.path.join(parent, mixed_case(random.choice(PARTS), random) + str(len(dirs)))
        os.makedirs(path, exist_ok=True)
        dirs.append((path, depth + 1))
    made = 0
    per_dir = FILES // DIRS
    for path, _ in dirs:
        names = set()
        while len(names) < per_dir:
            base = unit_name(random)
            ext = mixed_case(random.choice(EXTENSIONS), random)
            names.add(base + ext)
            if random.random() < 0.03 and len(names) < per_dir:
                names.add(base.swapcase() + ext)  # differs only in letter case
        for name in names:
            open(os.path.join(path, name), "wb").close()
            made += 1
    return made


def make_names(count, file_name):
    seen = set()
    rng = random.Random(count)
    with open(file_name, "w") as out:
        while len(seen) < count:
            name = unit_name(rng) + str(rng.randint(0, 10**6)) + rng.choice([".pas", ".inc", ".int", ".dpr"])
            if name.upper() in seen:
                continue
            seen.add(name.upper())
            out.write(name + "\n")


def make_flat(root, count):
    rng = random.Random(count)
    for i in range(count):
        ext = ".pas" if i % 2 else rng.choice([".dcu", ".txt", ".dfm", ".res"])
        open(os.path.join(root, unit_name(rng) + str(i) + ext), "wb").close()
    return count


if __name__ == "__main__":
    for name, dirs, files in (("tree", DIRS, FILES), ("tree-10000", 500, 10_000), ("tree-1000000", 50_000, 1_000_000)):
        tree = os.path.join(OUT, name)
        if not os.path.isdir(tree):
            os.makedirs(tree)
            print(name, "files:", make_tree(tree, dirs, files))
    flat = os.path.join(OUT, "flat")
    if not os.path.isdir(flat):
        os.makedirs(flat)
        print("flat files:", make_flat(flat, 1_000_000))
    for count in (100_000, 1_000_000, 4_000_000):
        file_name = os.path.join(OUT, "names-%d.txt" % count)
        if not os.path.exists(file_name):
            make_names(count, file_name)
    print("inputs in", OUT)
