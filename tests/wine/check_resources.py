#!/usr/bin/python3
"""The resources of the built Windows programs and installer, read as Explorer reads
them: the icon sizes, the version information and the application manifest.

    check_resources.py VERSION COPYRIGHT_FILE --list
    check_resources.py VERSION COPYRIGHT_FILE BUILD_DIR CASE

COPYRIGHT_FILE is packaging/copyright: CompanyName and LegalCopyright must say what it
says of Lunedra's own files.
"""

import glob
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = {16, 20, 24, 32, 40, 48, 64, 256}
# Windows 8, 8.1, and 10/11.
SUPPORTED_OS = {"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
# The DPI awareness the manifest declares: none, since Lunedra sets it at start, beside
# the choice of its drawing scale; a declaration here would be a second place for it.
DPI_AWARENESS = None


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def resources(path):
    """{(type, id): data} of a PE file's resource tree (first language of each)."""
    with open(path, "rb") as f:
        pe = f.read()
    check(pe[:2] == b"MZ", "%s is not a Windows program" % path)
    header = struct.unpack_from("<I", pe, 0x3c)[0]
    check(pe[header:header + 4] == b"PE\0\0", "%s has no PE header" % path)
    sections, optional_size = struct.unpack_from("<H12xH", pe, header + 6)
    optional = header + 24
    magic = struct.unpack_from("<H", pe, optional)[0]
    directories = optional + (112 if magic == 0x20b else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", pe, directories + 2 * 8)
    check(rsrc_rva and rsrc_size, "%s has no resource section" % os.path.basename(path))
    table = []
    for i in range(sections):
        at = optional + optional_size + 40 * i
        vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", pe, at + 8)
        table.append((va, max(vsize, rawsize), rawptr))

    def offset(rva):
        for va, size, raw in table:
            if va <= rva < va + size:
                return raw + rva - va
        raise Failure("address %#x lies in no section" % rva)

    base = offset(rsrc_rva)

    def entries(at):
        names, ids = struct.unpack_from("<HH", pe, base + at + 12)
        for i in range(names + ids):
            ident, target = struct.unpack_from("<II", pe, base + at + 16 + 8 * i)
            yield ident, target

    found = {}
    for kind, types in entries(0):
        if not types & 0x80000000:
            continue
        for ident, langs in entries(types & 0x7fffffff):
            if not langs & 0x80000000:
                continue
            for _, leaf in entries(langs & 0x7fffffff):
                rva, size = struct.unpack_from("<II", pe, base + leaf)
                found.setdefault((kind, ident), pe[offset(rva):offset(rva) + size])
    return found


def icon_sizes(res):
    """The sizes of the first icon group, each checked against the picture it names."""
    groups = sorted(k for k in res if k[0] == RT_GROUP_ICON)
    check(groups, "no icon")
    group = res[groups[0]]
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    check(kind == 1, "the icon group is not of icons")
    sizes = set()
    for i in range(count):
        w, h, _, _, _, bits, _, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        w, h = w or 256, h or 256
        image = res.get((RT_ICON, ident))
        check(image is not None, "icon %d of the group is missing" % ident)
        if image[:8] == b"\x89PNG\r\n\x1a\n":
            real = struct.unpack_from(">II", image, 16)
        else:
            iw, ih = struct.unpack_from("<ii", image, 4)
            real = (iw, ih // 2)
            check(struct.unpack_from("<H", image, 14)[0] == 32, "icon %dx%d is not 32-bit with alpha" % (w, h))
        check(real == (w, h), "icon %d claims %dx%d and holds %dx%d" % (ident, w, h, real[0], real[1]))
        sizes.add(w)
    return sizes


def version_blocks(data, at=0):
    """One block of a VS_VERSIONINFO tree: (key, value bytes, children). Every block is its
    length, its value's length (in characters for text), its type, its key in UTF-16, then
    its value and its children, each at a multiple of 4."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end_key = at + 6
    while data[end_key:end_key + 2] != b"\0\0":
        end_key += 2
    key = data[at + 6:end_key].decode("utf-16-le")
    value_at = (end_key + 2 + 3) & ~3
    value_end = value_at + value_length * (2 if is_text else 1)
    children, child = [], (value_end + 3) & ~3
    while child < at + length:
        block = version_blocks(data, child)
        children.append(block)
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
        if block[3] == 0:
            break
    return key, data[value_at:value_end], children, length


def version_info(data):
    """The fixed file and product versions and the strings of a version resource."""
    key, value, children, _ = version_blocks(data)
    check(key == "VS_VERSION_INFO", "the version block is named %r" % key)
    signature, _, ms, ls, pms, pls = struct.unpack_from("<IIIIII", value)
    check(signature == 0xFEEF04BD, "no fixed file information")
    fixed = (ms >> 16, ms & 0xffff, ls >> 16, ls & 0xffff)
    product = (pms >> 16, pms & 0xffff, pls >> 16, pls & 0xffff)
    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, text, _, _ in entries:
                    strings[name] = text.decode("utf-16-le").rstrip("\0")
    return fixed, product, strings


def manifest(data):
    text = data.decode("utf-8-sig")
    root = ET.fromstring(text)
    names = {e.tag.split("}")[-1]: e for e in root.iter()}
    supported = {e.get("Id").lower() for e in root.iter() if e.tag.endswith("}supportedOS")}
    long_paths = [e.text.strip().lower() for e in root.iter() if e.tag.endswith("}longPathAware")]
    awareness = [e.text.strip() for e in root.iter() if e.tag.split("}")[-1] in ("dpiAware", "dpiAwareness")]
    identity = names.get("assemblyIdentity")
    return supported, long_paths, awareness, identity.get("version") if identity is not None else None


def copyright_holder(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"Copyright: ([0-9, -]+) (.+)$", line.rstrip("\n"))
            if m:
                return m.group(1), m.group(2)
    raise Failure("%s has no Copyright line" % path)


def check_version(res, version, years, holder, original, product_only=False):
    check((RT_VERSION, 1) in res, "no version information")
    fixed, product, strings = version_info(res[(RT_VERSION, 1)])
    numbers = tuple(int(n) for n in version.split(".")) + (0,)
    check(fixed == numbers and product == numbers, "file version %r, product version %r, wanted %r" % (
        fixed, product, numbers))
    wanted = {"ProductName": "Lunedra", "ProductVersion": version, "FileVersion": version,
              "CompanyName": holder, "LegalCopyright": "Copyright %s %s" % (years, holder)}
    if original:
        wanted["OriginalFilename"] = original
    for key, value in wanted.items():
        check(strings.get(key) == value, "%s is %r, wanted %r" % (key, strings.get(key), value))
    check(strings.get("FileDescription"), "no FileDescription")


def check_program(build, name, version, years, holder):
    res = resources(os.path.join(build, "bin", name))
    sizes = icon_sizes(res)
    check(sizes == ICON_SIZES, "icon sizes %r, wanted %r" % (sorted(sizes), sorted(ICON_SIZES)))
    check_version(res, version, years, holder, name)
    check((RT_MANIFEST, 1) in res, "no application manifest")
    supported, long_paths, awareness, identity = manifest(res[(RT_MANIFEST, 1)])
    check(supported == SUPPORTED_OS, "supportedOS %r, wanted %r" % (sorted(supported), sorted(SUPPORTED_OS)))
    check(long_paths == ["true"], "longPathAware %r" % long_paths)
    check(awareness == ([] if DPI_AWARENESS is None else [DPI_AWARENESS]), "DPI awareness declared: %r" % awareness)
    check(identity == version + ".0", "the manifest's assembly version is %r" % identity)


def check_installer(build, version, years, holder):
    found = glob.glob(os.path.join(build, "LunedraSetup-*.exe"))
    check(len(found) == 1, "installers in the build folder: %r (scripts/build-windows makes it)" % found)
    check(os.path.basename(found[0]) == "LunedraSetup-%s.exe" % version, "installer %s" % found[0])
    res = resources(found[0])
    sizes = icon_sizes(res)
    check(sizes == ICON_SIZES, "installer icon sizes %r, wanted %r" % (sorted(sizes), sorted(ICON_SIZES)))
    check_version(res, version, years, holder, os.path.basename(found[0]))


CASES = {
    "lunedra.exe": lambda b, *a: check_program(b, "lunedra.exe", *a),
    "dawnbell.exe": lambda b, *a: check_program(b, "dawnbell.exe", *a),
    "installer": check_installer,
}


def main(argv):
    if argv[3:] == ["--list"] and len(argv) == 4:
        print("\n".join(CASES))
        return 0
    if len(argv) != 5 or argv[4] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    version, copyright_file, build, name = argv[1:]
    try:
        years, holder = copyright_holder(copyright_file)
        CASES[name](build, version, years, holder)
    except (Failure, struct.error, ET.ParseError, UnicodeDecodeError) as e:
        print("FAIL %s: %s" % (name, e))
        return 1
    print("PASS", name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
