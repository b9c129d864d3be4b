#!/usr/bin/env python3
"""Writes the Java 8 API signatures of a JDK's lib/ct.sym as a jar of class files, for a shrinker
that takes them as library classes (-libraryjars) the way an Android app's build takes the
platform's classes.

ct.sym is a zip whose top folders are named by the releases they serve (one letter or digit per
release: "8", "789", "89A", ...); in those naming 8, module/package/Name.sig entries are class
files without code. They become package/Name.class, with the class file version set to 52
(Java 8): the shrinker reads class files only up to its own Java release.

usage: java8_api_jar.py CT_SYM OUT.jar
"""
import os
import sys
import zipfile


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    source, target = sys.argv[1], sys.argv[2]
    seen = set()
    with zipfile.ZipFile(source) as sym, zipfile.ZipFile(target + ".part", "w",
                                                          zipfile.ZIP_DEFLATED) as jar:
        for name in sorted(sym.namelist()):
            parts = name.split("/")
            if len(parts) < 3 or "8" not in parts[0] or not name.endswith(".sig"):
                continue
            entry = "/".join(parts[2:])[:-len(".sig")] + ".class"
            if entry in seen:
                continue
            seen.add(entry)
            data = bytearray(sym.read(name))
            if data[:4] != b"\xca\xfe\xba\xbe":
                print("%s: not a class file" % name, file=sys.stderr)
                return 1
            data[4:8] = b"\x00\x00\x00\x34"
            jar.writestr(zipfile.ZipInfo(entry, (1980, 1, 1, 0, 0, 0)), bytes(data))
    if "java/lang/Object.class" not in seen:
        print("%s holds no Java 8 API" % source, file=sys.stderr)
        return 1
    os.replace(target + ".part", target)
    print("java8_api_jar: %d classes" % len(seen))
    return 0


if __name__ == "__main__":
    sys.exit(main())
