#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The reference for bench/lists/run, with Python's csv module:
#   rows.py make N LIST.csv      N business rows under the import header
#   rows.py read LIST.csv        reads every row (what tagger-import does first)
#   rows.py write LIST.csv OUT   reads the rows, then writes them as CSV (what
#                                tagger-export does with the record file's)
import csv
import sys


def make(n, path):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["Company", "Attention", "Address 1", "Address 2", "City", "State", "Zip"])
        for i in range(n):
            w.writerow([f"Café Nummer {i}, GmbH", f"Attn {i % 97}", f"{i} Main St",
                        "" if i % 3 else f"Suite {i % 50}", "Zürich", "ZH", f"{i % 100000:05d}"])


def read(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def main():
    if sys.argv[1] == "make":
        make(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        rows = read(sys.argv[2])
        with open(sys.argv[3], "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows(rows)


main()
