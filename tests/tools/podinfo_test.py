#!/usr/bin/env python3
"""podinfo on the real POD files and on damaged copies of one of them.

- every real file: exit 0, JSON of the documented shape (every key present, of its type), and
  the counts the folder's README gives for it; the text form starts with its summary line;
- a table of damaged files: exit 1, nothing on stdout, one line on stderr naming the fault.

usage: podinfo_test.py PODINFO REAL_POD_FOLDER
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

PODINFO = None
FOLDER = None

NUM = (int, float)
OPT_NUM = (int, float, type(None))
OPT_STR = (str, type(None))
# The documented shape: a dict maps each key to the shape of its value; [shape] is a list of
# such values; a tuple of types is a leaf.
SHAPE = {
    "file": str, "frames": int, "fps": OPT_NUM, "flags": int,
    "background": [NUM], "ambient": [NUM],
    "bound": {"frame": int, "min": [NUM], "max": [NUM], "center": [NUM], "radius": NUM},
    "totals": {"vertices": int, "triangles": int, "bones": int},
    "nodes": [{
        "index": int, "name": OPT_STR, "parent": int, "kind": str, "object": int,
        "material": int,
        "animation": {"position": bool, "rotation": bool, "scale": bool, "matrix": bool},
        "keys": [{"channel": str, "count": int, "min": [NUM], "max": [NUM]}],
    }],
    "meshes": [{
        "index": int, "vertices": int, "faces": int, "interleaved": bool, "vertexStride": int,
        "uvSets": int,
        "channels": [{"name": str, "uvSet": (int, type(None)), "type": str, "typeCode": int,
                      "components": int, "stride": int, "offset": (int, type(None))}],
        "indices": {"type": OPT_STR, "count": int},
        "strips": [int],
        "boneBatches": {"count": int, "maxBones": int, "bones": [int], "firstTriangles": [int]},
    }],
    "materials": [{
        "index": int, "name": OPT_STR, "ambient": [NUM], "diffuse": [NUM], "specular": [NUM],
        "shininess": NUM, "opacity": NUM,
        "textures": {k: int for k in ("diffuse", "ambient", "specularColor", "specularLevel",
                                      "bump", "emissive", "glossiness", "opacity",
                                      "reflection", "refraction")},
        "blend": {"enabled": bool, "srcRgb": int, "srcAlpha": int, "dstRgb": int,
                  "dstAlpha": int, "opRgb": int, "opAlpha": int, "color": [NUM],
                  "factor": [NUM]},
        "effectFile": OPT_STR, "effectName": OPT_STR,
    }],
    "textures": [OPT_STR],
    "cameras": [{"index": int, "node": int, "target": int, "fov": NUM, "near": NUM, "far": NUM,
                 "fovKeys": bool}],
    "lights": [{"index": int, "node": int, "target": int, "type": str, "typeCode": int,
                "color": [NUM], "attenuation": [NUM], "falloffAngle": NUM,
                "falloffExponent": NUM}],
}


def check_shape(test, value, shape, where):
    if isinstance(shape, dict):
        test.assertIsInstance(value, dict, where)
        test.assertEqual(set(value), set(shape), where)
        for k, s in shape.items():
            check_shape(test, value[k], s, where + "." + k)
    elif isinstance(shape, list):
        test.assertIsInstance(value, list, where)
        for i, v in enumerate(value):
            check_shape(test, v, shape[0], "%s[%d]" % (where, i))
    else:
        types = shape if isinstance(shape, tuple) else (shape,)
        # bool is an int in Python; a number must not be a bool and the other way round.
        test.assertTrue(isinstance(value, types) and
                        (bool in types or not isinstance(value, bool)),
                        "%s: %r is not %s" % (where, value, types))


def run(*args):
    p = subprocess.run([PODINFO, *args], capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


# What the folder's README says of each file.
REAL = {
    "car1.pod": dict(meshes=1, nodes=2, materials=1, frames=0, textures=["sf_vehicles_01.png"],
                     mesh0=(76, 26)),
    "BoxCharacter.pod": dict(meshes=11, nodes=11, frames=33, textures=["BoxCharacter.png"],
                             animated=11),
    "Test_ROBOT_ARM.pod": dict(meshes=4, nodes=8, frames=101, cameras=1, lights=1,
                               textures=["tex_arm.png", "tex_base.png"], animated=5),
    "Geosphere_01.pod": dict(meshes=1, nodes=1, frames=0, textures=[], mesh0=(306, 500)),
    "CharacterIdle_01.POD": dict(meshes=11, nodes=41, frames=33, animated=20),
    "Characterwalkanim.POD": dict(meshes=None, nodes=41, frames=33, animated=25, skinned=True),
}


class RealFiles(unittest.TestCase):
    def setUp(self):
        if not os.path.isdir(FOLDER):
            self.skipTest("no real POD files at " + FOLDER)

    def test_every_real_file_is_described_with_the_documented_shape_and_its_counts(self):
        for name, want in REAL.items():
            path = os.path.join(FOLDER, name)
            with self.subTest(file=name):
                status, out, err = run(path, "--json")
                self.assertEqual((status, err), (0, ""))
                info = json.loads(out)
                check_shape(self, info, SHAPE, name)
                self.assertEqual(info["frames"], want["frames"])
                self.assertEqual(len(info["nodes"]), want["nodes"])
                if want.get("meshes") is not None:
                    self.assertEqual(len(info["meshes"]), want["meshes"])
                if "textures" in want:
                    self.assertEqual(info["textures"], want["textures"])
                self.assertEqual(len(info["cameras"]), want.get("cameras", 0))
                self.assertEqual(len(info["lights"]), want.get("lights", 0))
                if "mesh0" in want:
                    m = info["meshes"][0]
                    self.assertEqual((m["vertices"], m["faces"]), want["mesh0"])
                    self.assertEqual(m["indices"], {"type": "uint16", "count": 3 * m["faces"]})
                animated = [n for n in info["nodes"] if any(n["animation"].values())]
                self.assertEqual(len(animated), want.get("animated", 0))
                for n in animated:
                    self.assertTrue(n["keys"], n["name"])
                    for k in n["keys"]:
                        self.assertEqual(k["count"], info["frames"])
                        self.assertTrue(all(a <= b for a, b in zip(k["min"], k["max"])))
                for n in info["nodes"]:
                    self.assertTrue(-1 <= n["parent"] < len(info["nodes"]))
                if want.get("skinned"):
                    for m in info["meshes"]:
                        self.assertEqual(m["vertexStride"], 40)
                        self.assertEqual(m["boneBatches"]["count"], 1)
                        self.assertEqual(m["boneBatches"]["maxBones"], 9)
                        names = [c["name"] for c in m["channels"]]
                        self.assertIn("boneIndices", names)
                        self.assertIn("boneWeights", names)
                status, text, err = run(path)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(text.startswith(path + ": %d nodes" % want["nodes"]), text[:80])


# ------------------------------------------------------------------ damaged files

def blocks(data, start=0, end=None, depth=0):
    """(tag, offset of the marker, length) of every block, sections walked into."""
    end = len(data) if end is None else end
    pos = start
    while pos + 8 <= end:
        tag, length = struct.unpack_from("<II", data, pos)
        yield tag, pos, length
        pos += 8
        if tag & 0x80000000:
            continue
        if tag in (1001, 2010, 2011, 2012, 2013, 2014, 2015) or (
                depth > 0 and 6003 <= tag <= 6013 and tag not in (6004, 6005)):
            continue  # a section: its blocks follow
        pos += length


def first(data, tag):
    return next(off for t, off, _ in blocks(data) if t == tag)


def put(data, offset, value):
    data[offset:offset + 4] = struct.pack("<I", value)


def damaged_cases(car):
    def case(fn):
        d = bytearray(car)
        fn(d)
        return bytes(d)
    mesh_count = first(car, 2004)
    interleaved = first(car, 6014)
    parent = first(car, 5003)
    return [
        ("empty", b"", "no version block"),
        ("not a POD file", b"hello, this is text and not a model file\n",
         "block 1819043176 at byte 0 is"),
        ("other byte order", case(lambda d: d.__setitem__(slice(0, 4), b"\x00\x00\x03\xe8")),
         "written in the other byte order"),
        ("wrong version", case(lambda d: d.__setitem__(16, ord("3"))),
         'version block does not hold "AB.POD.2.0"'),
        ("short version block", case(lambda d: put(d, 4, 10)),
         "version block of 10 bytes at byte 0 (11 expected)"),
        ("version only", car[:19], "no scene section"),
        ("no end marker", car[:-8], "the file ends at byte %d, inside a section" % (len(car) - 8)),
        ("count mismatch", case(lambda d: put(d, mesh_count + 8, 2)),
         "the scene declares 2 meshes but holds 1"),
        ("block past the end", case(lambda d: put(d, interleaved + 4, 0x7FFFFFFF)),
         "block 6014 at byte %d is damaged" % interleaved),
        ("parent out of range", case(lambda d: put(d, parent + 8, 99)),
         "indices, offsets or keys point outside"),
    ]


class DamagedFiles(unittest.TestCase):
    def test_each_damaged_file_exits_1_with_one_line_naming_its_fault(self):
        car_path = os.path.join(FOLDER, "car1.pod")
        if not os.path.isfile(car_path):
            self.skipTest("no " + car_path)
        with open(car_path, "rb") as f:
            car = f.read()
        with tempfile.TemporaryDirectory() as tmp:
            for name, data, reason in damaged_cases(car):
                with self.subTest(case=name):
                    path = os.path.join(tmp, name.replace(" ", "_") + ".pod")
                    with open(path, "wb") as f:
                        f.write(data)
                    for args in ([path], [path, "--json"]):
                        status, out, err = run(*args)
                        self.assertEqual((status, out), (1, ""))
                        self.assertEqual(err.count("\n"), 1, err)
                        self.assertTrue(err.startswith("podinfo: %s: refused: " % path), err)
                        self.assertIn(reason, err)

    def test_a_missing_file_and_bad_arguments(self):
        status, out, err = run("/nonexistent/x.pod")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "podinfo: /nonexistent/x.pod: No such file or directory\n")
        self.assertEqual(run()[0], 2)
        self.assertEqual(run("a.pod", "b.pod")[0], 2)
        self.assertEqual(run("a.pod", "--yaml")[0], 2)


class Extent(unittest.TestCase):
    """The bound at frame 0 and the totals, against the rest of the same JSON and the text."""

    def setUp(self):
        if not os.path.isdir(FOLDER):
            self.skipTest("no real POD files at " + FOLDER)

    def test_totals_add_up_the_meshes_and_the_sphere_holds_the_box(self):
        for name in REAL:
            path = os.path.join(FOLDER, name)
            with self.subTest(file=name):
                status, out, _ = run(path, "--json")
                self.assertEqual(status, 0)
                info = json.loads(out)
                meshes = info["meshes"]
                t = info["totals"]
                self.assertEqual((t["vertices"], t["triangles"]),
                                 (sum(m["vertices"] for m in meshes),
                                  sum(m["faces"] for m in meshes)))
                # The batches give their bone counts, not the bones: the distinct bones are at
                # least the largest batch and at most all of them together.
                counts = [c for m in meshes for c in m["boneBatches"]["bones"]]
                self.assertGreaterEqual(t["bones"], max(counts, default=0))
                self.assertLessEqual(t["bones"], sum(counts))
                b = info["bound"]
                self.assertEqual(b["frame"], 0)
                half = [(hi - lo) / 2 for lo, hi in zip(b["min"], b["max"])]
                self.assertTrue(all(h >= 0 for h in half), b)
                for c, lo, hi in zip(b["center"], b["min"], b["max"]):
                    self.assertAlmostEqual(c, (lo + hi) / 2, delta=1e-5 * max(1, abs(c)))
                # Every box face holds a vertex, so the sphere reaches past the largest half
                # side; the box's corners hold every vertex, so it stays within the half diagonal.
                diagonal = sum(h * h for h in half) ** 0.5
                self.assertGreaterEqual(b["radius"] * (1 + 1e-6), max(half))
                self.assertLessEqual(b["radius"], diagonal * (1 + 1e-6))
                status, text, _ = run(path)
                self.assertIn("\ntotals: %d vertices, %d triangles, %d bones\n"
                              % (t["vertices"], t["triangles"], t["bones"]), text)
                self.assertIn("\nbound at frame 0: box (", text)


if __name__ == "__main__":
    PODINFO, FOLDER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)
