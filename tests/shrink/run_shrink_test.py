#!/usr/bin/env python3
"""The AAR's consumer rules (packaging/proguard.txt) against a real shrinker.

A small app (app/, Java 8 class files) and the peer jar are shrunk and obfuscated together by
Debian's ProGuard, as an app's release build does with the AAR's classes, with the app's own
rule for its entry point (app.pro) and, per case, the consumer rules or some of them. The shrunk
app then draws a frame in the JVM against the library (run/ShrinkRun checks its pixels):

- with the consumer rules it draws the frame, and Es2Node keeps its name;
- without any rule ProGuard renames the peers and their natives, so the first native call fails
  its JNI lookup (UnsatisfiedLinkError), and the mapping shows Es2Node renamed;
- without the up-call block, the library's GetMethodID of transformChanged fails;
- without the exception block, the library's FindClass of GLException fails.

The rule blocks are the file's paragraphs; a case leaves out those that name its key.
Prints one line per case and exits 1 when any case is not as stated.
"""
import argparse
import os
import shutil
import subprocess
import sys

# name, the keys of the blocks left out (None: every block), what the run must show.
CASES = [
    ("with_the_consumer_rules", [], 0, "ShrinkRun: inside"),
    ("without_rules", None, 1, "java.lang.UnsatisfiedLinkError"),
    ("without_the_up_call_block", ["transformChanged"], 1,
     "java.lang.NoSuchMethodError: transformChanged"),
    ("without_the_exception_block", ["GLException"], 1,
     "java.lang.NoClassDefFoundError: com/veltrano/lumenx/GLException"),
]

ES2NODE = "com.veltrano.lumenx.renderer.nativees2.Es2Node"


def blocks_of(rules):
    return [b for b in rules.split("\n\n") if b.strip()]


def renamed_to(mapping, name):
    """What the mapping file renamed the class to, or None when it is not in the output."""
    for line in mapping.splitlines():
        if line.startswith(name + " -> "):
            return line[len(name) + 4:].rstrip(":")
    return None


def main():
    parser = argparse.ArgumentParser()
    for option in ("proguard", "java", "app-jar", "peer-jar", "platform-jar", "api-jar",
                   "run-jar", "host-jar", "rules", "app-rules", "lib-dir", "scene-writer",
                   "work"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    if not os.path.isfile(args.proguard):
        print("shrink: no ProGuard (%s): scripts/bootstrap.sh installs proguard-cli" %
              args.proguard)
        return 1

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    scene = os.path.join(args.work, "scene", "scene.pod")
    os.makedirs(os.path.dirname(scene))
    subprocess.run([args.scene_writer, scene], check=True, stdout=subprocess.DEVNULL)
    with open(args.rules) as f:
        blocks = blocks_of(f.read())

    failed = 0
    for name, left_out, status, shows in CASES:
        folder = os.path.join(args.work, name)
        os.makedirs(folder)
        kept = [] if left_out is None else [
            b for b in blocks if not any(key in b for key in left_out)]
        if left_out and len(kept) == len(blocks):
            print("shrink: %s: no block of the rules names %s" % (name, left_out))
            failed += 1
            continue
        rules = os.path.join(folder, "consumer.pro")
        with open(rules, "w") as f:
            f.write("\n\n".join(kept) + "\n")
        shrunk = os.path.join(folder, "app.jar")
        mapping = os.path.join(folder, "mapping.txt")
        proguard = subprocess.run(
            [args.proguard, "-injars", args.app_jar, "-injars", args.peer_jar + "(!META-INF/**)",
             "-outjars", shrunk, "-libraryjars", args.api_jar, "-libraryjars", args.platform_jar,
             "-printmapping", mapping, "@" + args.app_rules, "-include", rules],
            capture_output=True, text=True)
        if proguard.returncode != 0:
            print("shrink: %s: ProGuard failed:\n%s%s" % (name, proguard.stdout,
                                                         proguard.stderr))
            failed += 1
            continue
        run = subprocess.run(
            [args.java, "-Djava.library.path=" + args.lib_dir, "-cp",
             os.pathsep.join([args.run_jar, shrunk, args.host_jar]),
             "com.veltrano.lumenx.shrinktest.ShrinkRun", scene,
             os.path.join(folder, "shader.bin")],
            capture_output=True, text=True)
        output = run.stdout + run.stderr
        with open(mapping) as f:
            es2node = renamed_to(f.read(), ES2NODE)
        problems = []
        if (run.returncode == 0) != (status == 0):
            problems.append("exit status %d" % run.returncode)
        if shows not in output:
            problems.append("no '%s'" % shows)
        if left_out is None and es2node in (None, ES2NODE):
            problems.append("Es2Node was not renamed (%s)" % es2node)
        if left_out == [] and es2node != ES2NODE:
            problems.append("Es2Node was renamed to %s" % es2node)
        if problems:
            failed += 1
            print("shrink: %s: FAILED: %s; the run said:\n%s" % (name, ", ".join(problems),
                                                                output))
        else:
            line = next(l for l in output.splitlines() if shows in l)
            print("shrink: %s: %s" % (name, line.strip()))
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
