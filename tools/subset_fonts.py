#!/usr/bin/env python3
"""Andika cut down to the letters the game can show: every character of every text in the data
folder (scenes, prefabs, languages), all of Latin-1 and Latin Extended-A so a new word in a
language never misses a letter, and common punctuation.

    subset_fonts.py DATA_DIR OUT_DIR FONT.ttf...
"""
import json
import pathlib
import sys

from fontTools import subset


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def characters(data_dir):
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x180))
    chars |= set(range(0x2010, 0x2028)) | {0x2030, 0x2039, 0x203A, 0x20AC, 0x2122, 0x2212}
    for path in sorted(pathlib.Path(data_dir).rglob("*.json")):
        try:
            doc = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError) as e:
            sys.exit(f"subset_fonts: {path}: {e}")
        for s in strings(doc):
            chars.update(ord(c) for c in s)
    return chars


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    data_dir, out_dir, fonts = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3:]
    chars = characters(data_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    for font in fonts:
        options = subset.Options()
        options.layout_features = ["*"]  # kerning and the rest, for the letters kept
        options.name_IDs = ["*"]
        options.notdef_outline = True
        # Graphite's tables (SIL's own shaper, which SDL_ttf does not use) cannot be cut down;
        # left to the subsetter they are dropped all the same, with a warning on every build.
        options.drop_tables += ["Silf", "Silt", "Sill", "Glat", "Gloc", "Feat"]
        f = subset.load_font(font, options)
        s = subset.Subsetter(options)
        s.populate(unicodes=chars)
        s.subset(f)
        subset.save_font(f, str(out_dir / pathlib.Path(font).name), options)


if __name__ == "__main__":
    main()
