#!/usr/bin/python3
"""Every #include of the tree against the house's rule in layers.txt, and the README's
table "How the code is laid out" against the same rule.

Usage: tests/check_layers.py SOURCE_DIR GENERATED_DIR
       (GENERATED_DIR: the build's generated/ folder, of the headers the build writes)

An include of one of our headers is found as the compiler finds it (beside the file,
then from the source root, which is what each library's include root mirrors) and
belongs to the folder of layers.txt that holds it; an outside header (<...>) belongs to
the first kind whose names it matches. Prints one line per include that crosses the
rule and exits 1 when there is any.
"""
import fnmatch
import os
import re
import sys

# The C++17 library's headers ([headers] of the standard), the C library's in their
# C++ form among them.
CXX_LIBRARY = set("""
algorithm any array atomic bitset charconv chrono codecvt complex condition_variable deque exception execution
filesystem forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
iterator limits list locale map memory memory_resource mutex new numeric optional ostream queue random
ratio regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf string string_view
strstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility
valarray variant vector
cassert ccomplex cctype cerrno cfenv cfloat cinttypes ciso646 climits clocale cmath csetjmp csignal
cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime cuchar cwchar cwctype
""".split())
SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp")
# <name>, "name", or a macro that names a header (FreeType's FT_FREETYPE_H), which
# counts as an outside header of the kind whose names match the macro's.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:([<"])([^>"]*)[>"]|([A-Za-z_]\w*))')
ANY = "*"


class Rule:
    def __init__(self, path):
        self.folders = {}   # folder -> (folders, kinds) it may include
        self.made = None    # the folder whose the generated headers are
        self.kinds = []     # (kind, patterns, words), in order
        self.problems = []
        for number, line in enumerate(open(path, encoding="utf-8"), 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            head, _, rest = line.partition(":")
            where = f"{os.path.basename(path)}:{number}"
            if head.startswith("kind "):
                patterns, _, words = rest.partition("=")
                self.kinds.append((head.split()[1], patterns.split(), words.strip()))
            elif head == "made":
                self.made = rest.strip()
            elif "|" in rest:
                folders, _, kinds = rest.partition("|")
                self.folders[head.strip()] = (folders.split(), kinds.split())
            else:
                self.problems.append(f"{where}: not a rule line: {line}")
        names = {k for k, _, _ in self.kinds}
        for folder, (folders, kinds) in self.folders.items():
            for f in folders:
                if f != ANY and f not in self.folders:
                    self.problems.append(f"layers.txt: {folder} may include {f}, which has no line")
            for k in kinds:
                if k != ANY and k not in names:
                    self.problems.append(f"layers.txt: {folder} may include the kind {k}, which has no kind line")
        if self.made is not None and self.made not in self.folders:
            self.problems.append(f"layers.txt: the generated headers are {self.made}'s, which has no line")
        self.problems += self.circles()

    def circles(self):
        """A floor that can reach itself by its includes: the house has no way back up."""
        found = []
        state = {}

        def visit(folder, trail):
            if state.get(folder) == "done":
                return
            if state.get(folder) == "open":
                found.append("layers.txt: a circle: " + " -> ".join(trail[trail.index(folder):] + [folder]))
                return
            state[folder] = "open"
            for f in self.folders.get(folder, ([], []))[0]:
                if f != ANY:
                    visit(f, trail + [folder])
            state[folder] = "done"

        for folder in self.folders:
            visit(folder, [])
        return found

    def folder_of(self, path):
        """The folder of layers.txt that holds `path` (relative to the root), the deepest."""
        best = None
        for folder in self.folders:
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
                best = folder
        return best

    def kind_of(self, name):
        for kind, patterns, _ in self.kinds:
            if kind == "c++":
                if name in CXX_LIBRARY:
                    return kind
            elif any(fnmatch.fnmatchcase(name, p) for p in patterns):
                return kind
        return None

    def words(self, folder):
        """The README's "may include" cell for a folder."""
        folders, kinds = self.folders[folder]
        words = {k: w for k, _, w in self.kinds}
        parts = ["any folder" if f == ANY else f"`{f}/`" for f in folders]
        parts += ["any header" if k == ANY else words[k] for k in kinds]
        return ", ".join(parts)


def sources(root):
    """Every C and C++ file of the tree, relative to it; build folders left out."""
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                         and not os.path.exists(os.path.join(here, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.relpath(os.path.join(here, name), root)


def check_includes(root, generated, rule):
    problems = []
    for path in sources(root):
        folder = rule.folder_of(path)
        if folder is None:
            problems.append(f"{path}: no line in layers.txt for its folder: add one, and its row to the README's table")
            continue
        allowed, kinds = rule.folders[folder]
        for number, line in enumerate(open(os.path.join(root, path), encoding="utf-8", errors="replace"), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, name = (m.group(1), m.group(2)) if m.group(1) else ("<", m.group(3))
            at = f"{path}:{number}: {folder} includes {name}"
            if ".." in name.split("/"):
                problems.append(f"{at}: name another folder's header from the source root, not by ..")
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            if quote == '"' and os.path.isfile(os.path.join(root, beside)):
                ours = beside
            elif os.path.isfile(os.path.join(root, name)):
                ours = os.path.normpath(name)
            elif quote == '"' and rule.made and os.path.isfile(os.path.join(generated, name)):
                ours = rule.made + "/" + name
            elif quote == '"':
                problems.append(f"{at}: no such header of ours")
                continue
            else:
                ours = None
            if ours is not None:
                theirs = rule.folder_of(ours)
                if theirs != folder and ANY not in allowed and theirs not in allowed:
                    problems.append(f"{at}: {folder} may include {rule.words(folder)}")
            else:
                kind = rule.kind_of(name)
                if ANY not in kinds and kind not in kinds:
                    problems.append(f"{at} ({kind}): {folder} may include {rule.words(folder)}")
    return problems


def check_readme(root, rule):
    """The README's table says for each folder of layers.txt what layers.txt says."""
    text = open(os.path.join(root, "README.md"), encoding="utf-8").read()
    section = re.search(r"^## How the code is laid out\n(.*?)(?=^## )", text, re.S | re.M)
    if not section:
        return ["README.md: no section \"How the code is laid out\""]
    problems = []
    shown = set()
    for row in re.findall(r"^\|(.*)\|$", section.group(1), re.M):
        cells = [c.strip() for c in row.split("|")]
        named = [f.rstrip("/") for f in re.findall(r"`([^`]+)`", cells[0])]
        for folder in (f for f in named if f in rule.folders):
            shown.add(folder)
            if cells[-1] != rule.words(folder):
                problems.append(f"README.md: the row of {folder}/ says it may include \"{cells[-1]}\"; "
                                f"layers.txt says \"{rule.words(folder)}\"")
    for folder in sorted(set(rule.folders) - shown):
        problems.append(f"README.md: the table has no row for {folder}/, which layers.txt has")
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    root, generated = sys.argv[1:]
    rule = Rule(os.path.join(root, "layers.txt"))
    problems = rule.problems or check_includes(root, generated, rule) + check_readme(root, rule)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
