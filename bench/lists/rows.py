#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The reference for bench/lists/run, with Python's csv module doing what the
# two commands do:
#   rows.py make N LIST.csv      N business rows under a spreadsheet's header
#   rows.py import LIST.csv DB   each row checked (field widths, the required
#                                fields, code page 437) and appended to DB as
#                                a record line, all fields quoted, CR LF
#   rows.py export DB OUT.csv    the records of DB (code page 437) as a CSV list
#                                in UTF-8 with a byte-order mark
import csv
import sys

COLUMNS = ["Company", "Attention", "Address 1", "Address 2", "City", "State", "Zip"]
WIDTHS = [30, 24, 30, 30, 20, 2, 5]
REQUIRED = [0, 4, 5, 6]
ALIASES = {"companyname": 0, "contact": 1, "street": 2, "addressline1": 2, "addressline2": 3,
           "zipcode": 6}


def folded(name):
    return "".join(c for c in name.lower() if c not in " ._")


def make(n, path):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["Company Name", "Contact", "Street", "Address Line 2", "City", "State",
                    "Zip Code", "Email"])
        for i in range(n):
            w.writerow([f"Café Nummer {i}, GmbH", f"Attn {i % 97}", f"{i} Main St",
                        "" if i % 3 else f"Suite {i % 50}", "Zürich", "ZH", f"{i % 100000:05d}",
                        f"info{i}@example.invalid"])


def import_list(path, db):
    names = {folded(c): i for i, c in enumerate(COLUMNS)} | ALIASES
    faults = 0
    with open(path, newline="", encoding="utf-8") as f, open(db, "ab") as out:
        rows = csv.reader(f)
        field_of = [names.get(folded(h), -1) for h in next(rows)]
        for row in rows:
            fields = [""] * 7
            for i, cell in enumerate(row):
                if i < len(field_of) and field_of[i] >= 0:
                    fields[field_of[i]] = cell
            try:
                data = [c.encode("cp437") for c in fields]
            except UnicodeEncodeError:
                faults += 1
                continue
            if any(len(d) > w for d, w in zip(data, WIDTHS)) or any(not data[r] for r in REQUIRED):
                faults += 1
                continue
            out.write(b",".join(b'"' + d + b'"' for d in data) + b"\r\n")
    return faults


def export(db, path):
    with open(db, newline="", encoding="cp437") as f, \
            open(path, "w", newline="", encoding="utf-8-sig") as out:
        w = csv.writer(out)
        w.writerow(COLUMNS)
        w.writerows(csv.reader(f))


def main():
    if sys.argv[1] == "make":
        make(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "import":
        sys.exit(1 if import_list(sys.argv[2], sys.argv[3]) else 0)
    else:
        export(sys.argv[2], sys.argv[3])


main()
