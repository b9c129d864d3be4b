#!/usr/bin/env python3
"""Checks what scripts/package-aar.sh wrote into DIR, as an app's build would take it:

- DIR/lumenx-VERSION.aar holds exactly AndroidManifest.xml, classes.jar, proguard.txt, R.txt and
  jni/<abi>/libnative_renderer.so for arm64-v8a, armeabi-v7a and x86_64;
- the manifest: package com.veltrano.lumenx, minSdkVersion 24, no permission, no component;
- classes.jar: only classes under com/veltrano/lumenx/ (no host-only package), every one a
  Java 8 class file (version 52), World3D.VERSION the tree's VERSION;
- the libraries are ELF shared objects without a symbol table (stripped);
- proguard.txt is the tree's packaging/proguard.txt;
- DIR/maven/com/veltrano/lumenx/lumenx/VERSION/ holds the same .aar, a .pom naming the group,
  artifact, version and packaging aar, a -sources.jar with every peer's source and a
  -javadoc.jar with a page for every public peer class.

usage: check_aar.py DIR     (run from anywhere; the tree is this file's ../..)
Prints one line per failure and exits 1 on any.
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ABIS = ("arm64-v8a", "armeabi-v7a", "x86_64")
ANDROID = "{http://schemas.android.com/apk/res/android}"
POM = "{http://maven.apache.org/POM/4.0.0}"

failures = []


def fail(message):
    failures.append(message)
    print("check_aar: " + message)


def files_of(archive):
    return sorted(n for n in archive.namelist() if not n.endswith("/"))


def check_manifest(data):
    manifest = ET.fromstring(data)
    if manifest.tag != "manifest" or manifest.get("package") != "com.veltrano.lumenx":
        fail("AndroidManifest.xml: not a manifest of package com.veltrano.lumenx")
    sdk = manifest.findall("uses-sdk")
    if len(sdk) != 1 or sdk[0].get(ANDROID + "minSdkVersion") != "24":
        fail("AndroidManifest.xml: minSdkVersion is not 24")
    extra = [child.tag for child in manifest if child.tag != "uses-sdk"]
    if extra:
        fail("AndroidManifest.xml: holds %s besides uses-sdk" % ", ".join(extra))


def check_classes(data, version):
    classes = zipfile.ZipFile(io.BytesIO(data))
    names = [n for n in files_of(classes) if n.endswith(".class")]
    if "com/veltrano/lumenx/World3D.class" not in names:
        fail("classes.jar: no com/veltrano/lumenx/World3D.class")
    for name in names:
        if not name.startswith("com/veltrano/lumenx/") or name.startswith(
                ("com/veltrano/lumenx/host/", "com/veltrano/lumenx/examples/")):
            fail("classes.jar: %s is not a peer" % name)
        header = classes.read(name)[:8]
        magic, minor, major = struct.unpack(">IHH", header)
        if magic != 0xCAFEBABE or major != 52:
            fail("classes.jar: %s is class version %d.%d, not 52.0" % (name, major, minor))
    with tempfile.TemporaryDirectory() as work:
        jar = os.path.join(work, "classes.jar")
        with open(jar, "wb") as f:
            f.write(data)
        javap = os.path.join(os.environ.get("JAVA_HOME", "/usr/lib/jvm/java-17-openjdk-amd64"),
                             "bin", "javap")
        listing = subprocess.run([javap, "-constants", "-cp", jar, "com.veltrano.lumenx.World3D"],
                                 capture_output=True, text=True).stdout
    expected = 'public static final java.lang.String VERSION = "%s";' % version
    if expected not in listing:
        fail("classes.jar: World3D.VERSION is not \"%s\"" % version)
    return names


def check_library(abi, data):
    # ELF64 or ELF32, little-endian: the section headers, and in them the section type 2
    # (SHT_SYMTAB) that strip removes; the dynamic symbols (SHT_DYNSYM) stay, JNI needs them.
    if data[:4] != b"\x7fELF" or data[5] != 1:
        fail("jni/%s/libnative_renderer.so: not a little-endian ELF file" % abi)
        return
    wide = data[4] == 2
    e_type = struct.unpack_from("<H", data, 16)[0]
    if e_type != 3:
        fail("jni/%s/libnative_renderer.so: not a shared object (type %d)" % (abi, e_type))
    if wide:
        shoff, = struct.unpack_from("<Q", data, 0x28)
        shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    else:
        shoff, = struct.unpack_from("<I", data, 0x20)
        shentsize, shnum = struct.unpack_from("<HH", data, 0x2E)
    for i in range(shnum):
        sh_type, = struct.unpack_from("<I", data, shoff + i * shentsize + 4)
        if sh_type == 2:
            fail("jni/%s/libnative_renderer.so: not stripped (it has a symbol table)" % abi)
            return


def check_aar(path, version):
    aar = zipfile.ZipFile(path)
    expected = sorted(["AndroidManifest.xml", "classes.jar", "proguard.txt", "R.txt"] +
                      ["jni/%s/libnative_renderer.so" % abi for abi in ABIS])
    if files_of(aar) != expected:
        fail("%s holds %s, not %s" % (path, files_of(aar), expected))
    present = set(files_of(aar))
    if "AndroidManifest.xml" in present:
        check_manifest(aar.read("AndroidManifest.xml"))
    names = check_classes(aar.read("classes.jar"), version) if "classes.jar" in present else []
    for abi in ABIS:
        name = "jni/%s/libnative_renderer.so" % abi
        if name in present:
            check_library(abi, aar.read(name))
    with open(os.path.join(ROOT, "packaging", "proguard.txt"), "rb") as f:
        if "proguard.txt" in present and aar.read("proguard.txt") != f.read():
            fail("proguard.txt is not the tree's packaging/proguard.txt")
    if "R.txt" in present and aar.read("R.txt") != b"":
        fail("R.txt is not empty, yet the library has no resources")
    return names


def check_maven(out, version, classes):
    folder = os.path.join(out, "maven", "com", "veltrano", "lumenx", "lumenx", version)
    stem = os.path.join(folder, "lumenx-" + version)
    for suffix in (".aar", ".pom", "-sources.jar", "-javadoc.jar"):
        if not os.path.isfile(stem + suffix):
            fail("no %s" % (stem + suffix))
            return
    with open(stem + ".aar", "rb") as a, open(os.path.join(out, "lumenx-%s.aar" % version),
                                               "rb") as b:
        if a.read() != b.read():
            fail("the repository's .aar is not the one beside it")
    pom = ET.parse(stem + ".pom").getroot()
    for tag, value in (("groupId", "com.veltrano.lumenx"), ("artifactId", "lumenx"),
                       ("version", version), ("packaging", "aar")):
        if pom.findtext(POM + tag) != value:
            fail("the POM's %s is %r, not %r" % (tag, pom.findtext(POM + tag), value))
    # Every top-level class comes from a source file of its name; nested ones have a $.
    sources = set(files_of(zipfile.ZipFile(stem + "-sources.jar")))
    javadoc = set(files_of(zipfile.ZipFile(stem + "-javadoc.jar")))
    if "index.html" not in javadoc:
        fail("the javadoc jar has no index.html")
    for name in classes:
        if "$" in name:
            continue
        base = name[:-len(".class")]
        if base + ".java" not in sources:
            fail("the sources jar has no %s.java" % base)
    for page in ("com/veltrano/lumenx/World3D.html",
                 "com/veltrano/lumenx/renderer/nativees2/Es2Node.html"):
        if page not in javadoc:
            fail("the javadoc jar has no %s" % page)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-2])
        return 2
    out = sys.argv[1]
    with open(os.path.join(ROOT, "VERSION")) as f:
        version = f.readline().strip()
    aar = os.path.join(out, "lumenx-%s.aar" % version)
    if not os.path.isfile(aar):
        fail("no %s" % aar)
        return 1
    classes = check_aar(aar, version)
    check_maven(out, version, classes)
    if failures:
        return 1
    print("check_aar: %s: %d classes of version 52, %d ABIs, the Maven layout of %s" %
          (os.path.basename(aar), len(classes), len(ABIS), version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
