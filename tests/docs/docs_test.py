#!/usr/bin/env python3
"""The documents held against what they describe, where one text stands in
several places (docs/architecture.md has the table of homes):

- the F5 messages: the tables of docs/placement.md and of both help pages
  hold every text the placement can end with, once each, and no other;
- the settings: the sections and keys the programs read are those of
  package/LUMITEL.INI, and docs/settings.md, both help pages and
  package/README.txt name each with its default, and the language switch's
  registry key;
- package/README.txt lists the files the packages hold;
- every link of every Markdown file resolves, its #fragment to a heading.

Usage: docs_test.py ROOT PLACEMENT-TEXTS-PROGRAM
       docs_test.py --self-test ROOT PLACEMENT-TEXTS-PROGRAM
The second form runs every check on broken copies and expects each to fail.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def one_line(text):
    return " ".join(text.split())


# ---------------------------------------------------------------- tables


def markdown_rows(text):
    """The cells of every table row outside code blocks (header and rule rows included)."""
    rows = []
    for line in outside_fences(text):
        line = line.strip()
        if line.startswith("|") and line.endswith("|"):
            rows.append([cell.strip() for cell in split_cells(line[1:-1])])
    return rows


def split_cells(row):
    cells, cell, code = [], "", False
    for i, c in enumerate(row):
        if c == "`":
            code = not code
        if c == "|" and not code and (i == 0 or row[i - 1] != "\\"):
            cells.append(cell)
            cell = ""
        else:
            cell += c
    cells.append(cell)
    return cells


def html_rows(text):
    """The cells of every <tr> as plain text (tags dropped, entities read, blanks joined)."""
    rows = []
    for row in re.findall(r"<tr>(.*?)</tr>", text, re.S):
        cells = re.findall(r"<t[dh]>(.*?)</t[dh]>", row, re.S)
        rows.append([one_line(html.unescape(re.sub(r"<[^>]+>", "", cell))) for cell in cells])
    return rows


def section(text, heading):
    """The Markdown text under `heading` up to the next heading of its level or above."""
    level = len(heading) - len(heading.lstrip("#"))
    lines = text.split("\n")
    try:
        start = lines.index(heading)
    except ValueError:
        return None
    end = len(lines)
    for i in range(start + 1, len(lines)):
        m = re.match(r"(#+) ", lines[i])
        if m and len(m.group(1)) <= level:
            end = i
            break
    return "\n".join(lines[start + 1:end])


# ---------------------------------------------------------------- F5 messages

PLACEMENT_PAGES = ["docs/help/en/placement.htm", "docs/help/de/placement.htm"]


def held_to_texts(where, listed, texts):
    failures = []
    for text in texts:
        count = listed.count(text)
        if count != 1:
            failures.append(f"{where}: the message {text!r} stands {count} times in its table, not once")
    for text in sorted(set(listed) - set(texts)):
        failures.append(f"{where}: {text!r} is no text of the placement (PlacementTexts)")
    return failures


def check_placement_messages(root, texts):
    if len(texts) < 20:
        return [f"the placement printed only {len(texts)} texts: {texts}"]
    failures = []
    table = section(read(root, "docs/placement.md"), "## Messages")
    if table is None:
        failures.append("docs/placement.md has no heading '## Messages'")
    else:
        listed = []
        for cells in markdown_rows(table)[2:]:
            listed += [one_line(t) for t in re.findall(r'"([^"]+)"', cells[0])]
        failures += held_to_texts("docs/placement.md", listed, texts)
    for page in PLACEMENT_PAGES:
        rows = [cells for cells in html_rows(read(root, page)) if len(cells) == 2]
        failures += held_to_texts(page, [cells[0] for cells in rows[1:]], texts)
    return failures


# ---------------------------------------------------------------- settings


def ini_settings(root):
    """package/LUMITEL.INI: {(section, key): default} and the sections of names (no keys)."""
    keys, sections, current = {}, [], None
    for line in read(root, "package/LUMITEL.INI").split("\n"):
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        m = re.fullmatch(r"\[(\w+)\]", line)
        if m:
            current = m.group(1)
            sections.append(current)
            continue
        key, _, value = line.partition("=")
        keys[(current, key.strip())] = value.strip()
    named = {s for s in sections if not any(k[0] == s for k in keys)}
    return keys, named


def code_settings(root):
    """The sections and keys the programs read: the profile calls of app/ and cli/."""
    keys, named = set(), set()
    for folder in ("app", "cli"):
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith(".cpp"):
                continue
            code = read(root, os.path.join(folder, name))
            calls = re.findall(
                r'(?:GetPrivateProfile(?:Int|String)W|ProfileString)\(\s*L"(\w+)",\s*(L"\w+"|[^,]+)',
                code)
            calls += re.findall(r'->\s*(?:Int|String)\(\s*"(\w+)",\s*("\w+"|[^,]+)', code)
            for sec, key in calls:
                m = re.fullmatch(r'L?"(\w+)"', key.strip())
                (keys.add((sec, m.group(1))) if m else named.add(sec))
            named.update(re.findall(r'->\s*Keys\(\s*"(\w+)"\s*\)', code))
    return keys, named


def registry_key(root):
    m = re.search(r'"(Software(?:\\\\\w+)+)"', read(root, "app/lumitel_app.cpp"))
    return m.group(1).replace("\\\\", "\\") if m else None


SETTINGS_PAGES = ["docs/help/en/settings.htm", "docs/help/de/settings.htm"]


def check_settings(root):
    failures = []
    keys, named = ini_settings(root)
    read_keys, read_named = code_settings(root)
    if len(read_keys) < 4:
        return [f"found only these keys read in app/ and cli/: {sorted(read_keys)}"]
    for pair in sorted(read_keys - set(keys)):
        failures.append(f"the programs read [{pair[0]}] {pair[1]}, which package/LUMITEL.INI lacks")
    for pair in sorted(set(keys) - read_keys):
        failures.append(f"package/LUMITEL.INI has [{pair[0]}] {pair[1]}, which no program reads")
    if read_named != named:
        failures.append(f"sections of names: the programs read {sorted(read_named)}, "
                        f"package/LUMITEL.INI has {sorted(named)}")
    registry = registry_key(root)
    if registry is None:
        failures.append("app/lumitel_app.cpp: no registry key of the language switch found")

    documents = {}
    md = section(read(root, "docs/settings.md"), "## LUMITEL.INI") or ""
    documents["docs/settings.md"] = (
        [[c.strip("`") for c in cells] for cells in markdown_rows(md)[2:]], read(root, "docs/settings.md"))
    for page in SETTINGS_PAGES:
        text = read(root, page)
        documents[page] = ([cells for cells in html_rows(text) if len(cells) == 4][1:], text)
    for where, (rows, text) in documents.items():
        for (sec, key), default in sorted(keys.items()):
            if not any(c[0].strip("[]") == sec and c[1] == key and c[-1] == default for c in rows):
                failures.append(f"{where}: no row for [{sec}] {key} with the default {default!r}")
        for sec in sorted(named):
            if not any(c[0].strip("[]") == sec for c in rows):
                failures.append(f"{where}: no row for the section [{sec}]")
        if registry and registry not in text:
            failures.append(f"{where} does not name the language switch {registry}")

    text = read(root, "package/README.txt")
    for (sec, key), default in sorted(keys.items()):
        if not re.search(r"\[" + sec + r"\]\s+" + re.escape(f"{key}={default}") + r"(\s|$)", text):
            failures.append(f"package/README.txt does not name [{sec}] {key}={default}")
    for sec in sorted(named):
        if f"[{sec}]" not in text:
            failures.append(f"package/README.txt does not name the section [{sec}]")
    if registry and registry not in text:
        failures.append(f"package/README.txt does not name the language switch {registry}")
    return failures


# ---------------------------------------------------------------- package files


def check_package_files(root):
    m = re.search(r"\bset\(files\s+([^)]*)\)", read(root, "package/CMakeLists.txt"))
    if not m:
        return ["package/CMakeLists.txt: no set(files ...) found"]
    packaged = m.group(1).split()
    m = re.search(r"\nFiles\n-+\n(.*?)\n\n", read(root, "package/README.txt"), re.S)
    if not m:
        return ["package/README.txt: no section Files"]
    listed = [line.split()[0] for line in m.group(1).split("\n") if line.strip()]
    if sorted(listed) != sorted(packaged):
        return [f"package/README.txt lists {listed}; the packages hold {packaged}"]
    return []


# ---------------------------------------------------------------- links


def outside_fences(text):
    fence = None
    for line in text.split("\n"):
        m = re.match(r"\s*(```|~~~)", line)
        if m:
            fence = None if fence == m.group(1) else (fence or m.group(1))
            continue
        if fence is None:
            yield line


def slug(heading):
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "").strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(text):
    seen, result = {}, set()
    for line in outside_fences(text):
        m = re.match(r"#{1,6} +(.*?)#*\s*$", line)
        if not m:
            continue
        base = slug(m.group(1))
        n = seen.get(base, 0)
        seen[base] = n + 1
        result.add(base if n == 0 else f"{base}-{n}")
    return result


def not_sources(root, folder, name):
    """The build folders at the top, node_modules and the dot folders: no sources."""
    return name.startswith(".") or name == "node_modules" or (
        os.path.samefile(folder, root) and name.startswith("build"))


def markdown_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not not_sources(root, folder, d))
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.relpath(os.path.join(folder, name), root)


def check_links(root, minimum=40, counted=None):
    failures, count = [], 0
    for path in markdown_files(root):
        # docs/cli/ is prose inside the reference, where its links resolve.
        if path.startswith(os.path.join("docs", "cli") + os.sep):
            continue
        text = read(root, path)
        for line in outside_fences(text):
            line = re.sub(r"`[^`]*`", "code", line.replace("\\[", "").replace("\\]", ""))
            for target in re.findall(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)", line):
                count += 1
                if re.match(r"[a-z][a-z0-9+.-]*:", target):
                    continue
                file, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
                full = os.path.join(root, resolved)
                if resolved.startswith("..") or not os.path.exists(full):
                    failures.append(f"{path}: the link {target} leads nowhere")
                elif fragment and resolved.endswith(".md") and fragment not in anchors(read(root, resolved)):
                    failures.append(f"{path}: the link {target}: {resolved} has no heading #{fragment}")
    if count < minimum:
        failures.append(f"only {count} links found in the Markdown files")
    if counted is not None:
        counted["links"] = count
    return failures


# ---------------------------------------------------------------- running


def run_checks(root, texts, counted=None):
    return (check_placement_messages(root, texts) + check_settings(root) +
            check_package_files(root) + check_links(root, counted=counted))


def placement_texts(program):
    out = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    return [line for line in out.split("\n") if line]


def edit(root, path, old, new):
    full = os.path.join(root, path)
    with open(full, encoding="utf-8") as f:
        text = f.read()
    if old not in text:
        raise SystemExit(f"self-test: {path} no longer holds {old!r}")
    with open(full, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


# Each breakage: what it is, the check that must find it, and the edit of
# one file (none: the placement gains a text that no document has).
BREAKAGES = [
    ("a help table without a message", "placement", "docs/help/de/placement.htm",
     "<tr><td>'Add IR' is still open", "<tr><td>"),
    ("a message paraphrased", "placement", "docs/placement.md",
     '"No window below the cursor!"', '"No window under the pointer!"'),
    ("a message twice", "placement", "docs/help/en/placement.htm",
     "<tr><td>No Property Window available!",
     "<tr><td>Code set!</td><td>Again.</td></tr>\n<tr><td>No Property Window available!"),
    ("a new text of the placement", "texts", None, None, None),
    ("a settings row lost", "settings", "docs/help/en/settings.htm",
     "<td>Deadline</td>", "<td>Wait</td>"),
    ("another default", "settings", "docs/settings.md",
     "600000). | `5000` |", "600000). | `4000` |"),
    ("a key the sample lacks", "settings", "app/lumitel_dlg.cpp",
     'GetPrivateProfileIntW(L"Placement", L"Deadline"', 'GetPrivateProfileIntW(L"Placement", L"Retries"'),
    ("a section README.txt lacks", "settings", "package/README.txt", "[Senders]", "Senders"),
    ("a file README.txt does not list", "files", "package/README.txt",
     "  LICENSE.txt ", "  LICENCE.txt "),
    ("a link to no file", "links", "docs/dialog.md", "(settings.md)", "(setting.md)"),
    ("a link to no heading", "links", "README.md",
     "(docs/packaging.md#the-debian-package)", "(docs/packaging.md#debian)"),
]


def self_test(root, texts):
    """Each breakage must make its check fail, and no other."""
    checks = {
        "placement": lambda r, t: check_placement_messages(r, t),
        "texts": lambda r, t: check_placement_messages(r, t + ["No ProntoEdit at all!"]),
        "settings": lambda r, t: check_settings(r),
        "files": lambda r, t: check_package_files(r),
        "links": lambda r, t: check_links(r),
    }
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name, kind, path, old, new in BREAKAGES:
            copy = os.path.join(work, "copy")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(root, copy, ignore=lambda folder, names: [
                name for name in names if not_sources(root, folder, name)])
            if path:
                edit(copy, path, old, new)
            found = checks[kind](copy, texts)
            others = [f for k, check in checks.items() if k not in (kind, "texts")
                      for f in check(copy, texts)]
            if not found:
                print(f"FAIL: {name}: the {kind} check passed it")
                failures += 1
            elif others:
                print(f"FAIL: {name}: other checks failed too: {others}")
                failures += 1
            else:
                print(f"ok: {name}: {found[0]}")
    return failures


def main(argv):
    selftest = argv[1:2] == ["--self-test"]
    args = argv[2:] if selftest else argv[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root, program = args
    texts = placement_texts(program)
    if selftest:
        failures = run_checks(root, texts)
        for failure in failures:
            print(f"FAIL: the documents themselves: {failure}")
        return 1 if failures or self_test(root, texts) else 0
    counted = {}
    failures = run_checks(root, texts, counted)
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print(f"ok: {len(texts)} F5 messages in 3 tables, the settings in 4 documents, "
          f"the package files, {counted['links']} links")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
