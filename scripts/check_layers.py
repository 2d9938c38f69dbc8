#!/usr/bin/env python3
"""Checks that every folder of src/ (and its tests) includes only the folders below it.

The order, from the bottom: core, image, then quickPixel and filters side by side,
vbscript/text, vbscript, gcode, tools, then window and cli side by side, and app on top.
A folder may include itself and any folder of a lower rank. Qt Widgets headers may be
included only by window and app, and the script engine includes no Qt at all.
Prints each offending line as FILE:LINE: and exits 1 when there is one.
"""
import pathlib
import re
import sys

RANK = {
    "core": 0,
    "image": 1,
    "quickPixel": 2,
    "filters": 2,
    "vbscript/text": 3,
    "vbscript": 4,
    "gcode": 5,
    "tools": 6,
    "window": 7,
    "cli": 7,
    "app": 8,
}
WIDGETS_ALLOWED = {"window", "app"}
NO_QT = {"vbscript", "vbscript/text"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative: str) -> str | None:
    """The layer a path inside src/ (or an include such as "vbscript/text/x.h") is in."""
    if relative.startswith("vbscript/text/"):
        return "vbscript/text"
    head = relative.split("/", 1)[0]
    return head if head in RANK and "/" in relative else None


def widgets_headers() -> set[str]:
    for base in ("/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/qt6/QtWidgets",
                 "/usr/include/aarch64-linux-gnu/qt6/QtWidgets"):
        folder = pathlib.Path(base)
        if folder.is_dir():
            return {p.name for p in folder.iterdir()}
    return set()


def check(root: pathlib.Path) -> list[str]:
    problems = []
    widgets = widgets_headers()
    sources = [(p, p.relative_to(root / "src").as_posix()) for p in (root / "src").rglob("*")]
    # A test folder is held to the rule of the source folder it tests; support/ may be
    # used by every test folder and uses only the layers its includes name.
    for p in (root / "tests").rglob("*"):
        relative = p.relative_to(root / "tests").as_posix()
        sources.append((p, relative))
    for path, relative in sources:
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        layer = folder_of(relative)
        if layer is None:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            where = f"{path.relative_to(root)}:{number}: {line.strip()}"
            if bracket == '"':
                target = folder_of(name)
                if target is not None and target != layer and RANK[target] >= RANK[layer]:
                    problems.append(f"{where}  ({layer} may not include {target})")
                continue
            qt = name.startswith("Q") or name.startswith("Qt")
            if layer in NO_QT and qt:
                problems.append(f"{where}  ({layer} uses no Qt)")
            elif layer not in WIDGETS_ALLOWED and qt and (
                    name.startswith("QtWidgets/") or name in widgets):
                problems.append(f"{where}  (only window and app use Qt Widgets)")
    return problems


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = check(root.resolve())
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) point up the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
