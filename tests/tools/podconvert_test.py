#!/usr/bin/env python3
"""pod-convert and the demo as a user runs them, on sources the test writes itself.

- conventions: --help (exit 0, one line per option) and --version for both tools; one summary
  line on success; a file that cannot be written gives the system's reason;
- a textured glTF (an image of 211 x 211, coordinates repeating twice) is converted with its
  image as an ETC1 KTX file beside the POD, and the demo draws it from that file: every tile of
  the repeat shows the image's four colours where the image has them. The file has a camera and
  no lights, so the demo's head light must sit at the eye for the square to be lit;
- the demo decodes a TGA texture, and says why it draws white a file it cannot decode or a KTX
  file the library refuses.

usage: podconvert_test.py POD_CONVERT PODINFO JAVA LIBRARY_DIR CLASS_PATH
(NR_JAVA_PRELOAD, when set, is the LD_PRELOAD of the demo's JVM.)
"""
import base64
import json
import re
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

POD_CONVERT = PODINFO = JAVA = LIBRARY_DIR = CLASS_PATH = None

# The image's quadrants, top left, top right, bottom left, bottom right, as the file stores them.
QUADRANTS = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (220, 220, 40)]
WIDTH, HEIGHT = 160, 120


def png_bytes(width, height, pixel):
    """An RGB PNG whose pixel (x, y) is pixel(x, y)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                                 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    bpp = {2: 3, 6: 4}[colour]
    raw, stride, rows, prev, pos = zlib.decompress(idat), width * bpp, [], None, 0
    prev = bytearray(stride)
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def dominant(rgb):
    """Which of the quadrant colours a lit pixel shows: the channels clearly above the rest, and
    bright (the square faces a light; in the scene's ambient light alone it stays below 60)."""
    top = max(rgb)
    return tuple(c > top * 0.6 and c > 120 for c in rgb)


def square_gltf(uri, camera):
    """The square [-1, 1]^2 in z = 0 facing +z, coordinates 0..2 (the image twice each way),
    its material's base colour the image at uri; a camera at (0, 0, 3) when asked."""
    positions = [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0]
    normals = [0, 0, 1] * 4
    uvs = [0, 2, 2, 2, 2, 0, 0, 0]
    buffer = (struct.pack("<12f", *positions) + struct.pack("<12f", *normals) +
              struct.pack("<8f", *uvs) + struct.pack("<6H", 0, 1, 2, 0, 2, 3))
    views = [(0, 48), (48, 48), (96, 32), (128, 12)]
    nodes = [{"name": "square", "mesh": 0}]
    doc = {
        "asset": {"version": "2.0"}, "scene": 0,
        "buffers": [{"byteLength": len(buffer), "uri": "data:application/octet-stream;base64," +
                     base64.b64encode(buffer).decode()}],
        "bufferViews": [{"buffer": 0, "byteOffset": o, "byteLength": n} for o, n in views],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
             "min": [-1, -1, 0], "max": [1, 1, 0]},
            {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}],
        "images": [{"uri": uri}],
        "samplers": [{"wrapS": 10497, "wrapT": 10497}],
        "textures": [{"source": 0, "sampler": 0}],
        "materials": [{"name": "paint", "pbrMetallicRoughness": {
            "baseColorTexture": {"index": 0}, "metallicFactor": 0}}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1,
                                                   "TEXCOORD_0": 2},
                                    "indices": 3, "material": 0}]}],
        "nodes": nodes, "scenes": [{"nodes": [0]}]}
    if camera:
        doc["cameras"] = [{"type": "perspective", "perspective": {
            "yfov": 1.0, "aspectRatio": WIDTH / HEIGHT, "znear": 0.1, "zfar": 20}}]
        nodes.append({"name": "eye", "camera": 0, "translation": [0, 0, 3]})
        doc["scenes"] = [{"nodes": [0, 1]}]
    return json.dumps(doc)


def write(path, content):
    with open(path, "wb" if isinstance(content, bytes) else "w") as f:
        f.write(content)


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=300, **kwargs)


def demo(scene, out):
    env = dict(os.environ)
    if os.environ.get("NR_JAVA_PRELOAD"):
        env["LD_PRELOAD"] = os.environ["NR_JAVA_PRELOAD"]
        env["ASAN_OPTIONS"] = ("detect_leaks=0:handle_segv=0:handle_sigbus=0:"
                               "allow_user_segv_handler=1")
    return run(JAVA, "-Djava.library.path=" + LIBRARY_DIR, "-cp", CLASS_PATH,
               "com.veltrano.lumenx.examples.RenderDemo", scene, "--size",
               "%dx%d" % (WIDTH, HEIGHT), "--out", out, env=env)


class Conventions(unittest.TestCase):
    def test_help_is_one_line_per_option_and_exits_0(self):
        for tool, options in ((POD_CONVERT, ["--fps", "--max-bones-per-batch", "--textures",
                                             "--help", "--version"]),
                              (PODINFO, ["--json", "--help", "--version"])):
            r = run(tool, "--help")
            self.assertEqual(r.returncode, 0, r.stderr)
            lines = r.stdout.splitlines()
            self.assertTrue(lines[0].startswith("usage: "), lines)
            self.assertEqual([line.split()[0] for line in lines[1:]], options)

    def test_version(self):
        # The tools report the tree's release version, the one in its VERSION file.
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        with open(os.path.join(root, "VERSION")) as f:
            version = f.read().strip()
        for tool, name in ((POD_CONVERT, "pod-convert"), (PODINFO, "podinfo")):
            r = run(tool, "--version")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertRegex(r.stdout, r"^%s %s \(.*AB\.POD\.2\.0.*\)\n$" % (name, re.escape(version)))

    def test_summary_line_and_the_reason_a_file_cannot_be_written(self):
        with tempfile.TemporaryDirectory() as d:
            source = os.path.join(d, "square.gltf")
            write(source, square_gltf("missing.png", camera=True))
            out = os.path.join(d, "square.pod")
            r = run(POD_CONVERT, source, out, "--textures", "keep")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout, "pod-convert: %s -> %s: 1 meshes, 2 triangles, 0 bones, "
                             "0 frames, 1 cameras, 0 lights, 0 textures written\n"
                             % (source, out))
            nowhere = os.path.join(d, "no-such-folder", "square.pod")
            r = run(POD_CONVERT, source, nowhere, "--textures", "keep")
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stdout, "")
            self.assertEqual(r.stderr, "pod-convert: %s: cannot be written: No such file or "
                             "directory\n" % nowhere)


class Textures(unittest.TestCase):
    def test_converted_texture_is_drawn_from_its_ktx_file_in_every_tile(self):
        with tempfile.TemporaryDirectory() as d:
            side = 211  # not a power of two: GL ES 2 repeats only those
            write(os.path.join(d, "quadrants.png"), png_bytes(
                side, side, lambda x, y: QUADRANTS[(y >= side // 2) * 2 + (x >= side // 2)]))
            source = os.path.join(d, "square.gltf")
            write(source, square_gltf("quadrants.png", camera=True))
            converted = os.path.join(d, "converted")
            os.mkdir(converted)
            pod = os.path.join(converted, "square.pod")
            r = run(POD_CONVERT, source, pod)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(r.stdout.endswith(", 1 textures written\n"), r.stdout)
            self.assertEqual(sorted(os.listdir(converted)), ["quadrants.ktx", "square.pod"])
            info = json.loads(run(PODINFO, pod, "--json").stdout)
            self.assertEqual(info["textures"], ["quadrants.ktx"])

            r = demo(pod, os.path.join(d, "out"))
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertNotIn("drawn white", r.stdout)
            width, height, rows = read_png(os.path.join(d, "out", "square.png"))
            # The camera 3 in front of the square sees 1 radian across the height: a unit of the
            # square is (height / 2) / tan(0.5) / 3 pixels.

            half = (height / 2) / math.tan(0.5) / 3
            for tile_x in range(2):
                for tile_y in range(2):
                    for q, colour in enumerate(QUADRANTS):
                        wx = -1 + tile_x + ((q % 2) + 0.5) / 2
                        wy = 1 - tile_y - ((q // 2) + 0.5) / 2
                        # The head light, 3 in front, washes the middle out to white.
                        if math.hypot(wx, wy) < 0.5:
                            continue
                        px = int(round(width / 2 + wx * half))
                        py = int(round(height / 2 - wy * half))
                        self.assertEqual(dominant(rows[py][px]), dominant(colour),
                                         "tile %d,%d quadrant %d at (%d, %d): %s" % (
                                             tile_x, tile_y, q, px, py, rows[py][px]))

    def test_demo_decodes_tga_and_says_why_it_cannot_use_a_file(self):
        def tga(width, height, bgr):
            header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)
            return header + bytes(bgr) * (width * height)

        cases = [
            # name, texture file written beside the scene, what the demo says (None: drawn)
            ("green.tga", tga(6, 10, (40, 200, 40)), None),
            ("broken.tga", b"not an image at all", "texture broken.tga: broken.tga cannot be "
                                                   "decoded ("),
            ("refused.ktx", b"\xabKTX 11\xbb\r\n\x1a\n" + b"\0" * 8,
             "texture refused.ktx: refused.ktx refused: "),
            ("absent.png", None, "texture absent.png not found beside the scene: drawn white"),
        ]
        for name, content, said in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                if content is not None:
                    write(os.path.join(d, name), content)
                source = os.path.join(d, "square.gltf")
                write(source, square_gltf(name, camera=False))
                pod = os.path.join(d, "square.pod")
                r = run(POD_CONVERT, source, pod, "--textures", "keep")
                self.assertEqual(r.returncode, 0, r.stderr)
                r = demo(pod, os.path.join(d, "out"))
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                lines = [line for line in r.stdout.splitlines() if line.startswith("texture ")]
                if said is None:
                    self.assertEqual(lines, [])
                    width, height, rows = read_png(os.path.join(d, "out", "square.png"))
                    self.assertEqual(dominant(rows[height // 2][width // 2]), (False, True, False))
                else:
                    self.assertEqual(len(lines), 1, r.stdout)
                    self.assertTrue(lines[0].startswith(said), lines[0])
                    self.assertTrue(lines[0].endswith(": drawn white"), lines[0])


if __name__ == "__main__":
    POD_CONVERT, PODINFO, JAVA, LIBRARY_DIR, CLASS_PATH = sys.argv[1:6]
    del sys.argv[1:6]
    unittest.main(verbosity=1)
