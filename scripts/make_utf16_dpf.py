#!/usr/bin/env python3
"""Writes the UTF-16 form of an 8-bit (Windows-1252, CR LF) DPF file.

The UTF-16 form is little-endian with a byte-order mark; it must begin with a
comment line (";"), which is how the reader recognises it. Optionally the
revision code and text of the [Revision] section are changed, so that both
forms can be registered side by side.

    python3 scripts/make_utf16_dpf.py resources/DPF/HX200.dpf resources/DPF/HX200_U16.dpf \
        --revision-code 4 --revision-text "Firmware 1.4"
"""
import argparse
import re
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--revision-code", type=int)
    parser.add_argument("--revision-text")
    args = parser.parse_args()

    with open(args.source, "rb") as f:
        text = f.read().decode("cp1252")
    if not text.startswith(";"):
        sys.exit(f"{args.source}: the first line must be a comment")

    lines = text.split("\r\n")
    if args.revision_code is not None or args.revision_text is not None:
        lines = change_revision(lines, args.revision_code, args.revision_text)

    with open(args.target, "wb") as f:
        f.write("\ufeff".encode("utf-16-le"))
        f.write("\r\n".join(lines).encode("utf-16-le"))


def change_revision(lines, code, revision_text):
    """Rewrites the third line of [Revision]: label, revision code, revision text."""
    in_revision = False
    seen = 0
    for i, line in enumerate(lines):
        stripped = line.replace("\t", "").strip()
        if stripped.startswith("["):
            in_revision = stripped.lower() == "[revision]"
            seen = 0
            continue
        if not in_revision or not stripped or stripped.startswith(";"):
            continue
        seen += 1
        if seen == 3:
            fields = re.split(r",", line)
            if code is not None:
                fields[1] = re.sub(r"\d+", str(code), fields[1])
            if revision_text is not None and len(fields) > 2:
                fields[2] = re.sub(r"\S.*", revision_text, fields[2])
            lines[i] = ",".join(fields)
            return lines
    sys.exit("no revision line found")


if __name__ == "__main__":
    main()
