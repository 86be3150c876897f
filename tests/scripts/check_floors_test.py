#!/usr/bin/env python3
"""scripts/check-floors run on small trees of its own."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-floors")
FLOORS = "# lowest first\nlow\nmid other\nhigh\n"


def run(files, floors=FLOORS, *arguments):
    """Exit code and output of the script on a tree of `files` (path: text) under the floors given."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        shutil.copy(SCRIPT, os.path.join(root, "scripts", "check-floors"))
        with open(os.path.join(root, "scripts", "floors.txt"), "w") as f:
            f.write(floors)
        for folder in ("low", "mid", "other", "high"):
            os.makedirs(os.path.join(root, "src", folder))
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, os.path.join(root, "scripts", "check-floors"), *arguments],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


def including(*headers):
    return "".join(f'#include "{h}"\n' for h in headers)


class CheckFloorsTest(unittest.TestCase):
    def test_includes_against_the_floors(self):
        cases = [
            # (name, files, expected exit, expected lines)
            ("down, own folder, own floor without a cycle, system and Qt headers",
             {"src/high/H.cpp": including("high/H.h", "mid/M.h", "low/L.h") + "#include <QString>\n",
              "src/mid/M.cpp": including("other/O.h", "M.h"), "src/low/L.h": "#pragma once\n"},
             0, []),
            ("up one floor and two",
             {"src/low/L.cpp": "// the floor below\n" + including("mid/M.h", "high/H.h")},
             1, ["src/low/L.cpp:2: low (floor 1) includes mid (floor 2, above)",
                 "src/low/L.cpp:3: low (floor 1) includes high (floor 3, above)"]),
            ("a new sub-folder stands on its parent's floor",
             {"src/high/parts/P.cpp": including("high/H.h", "low/L.h"),
              "src/mid/M.cpp": including("high/parts/P.h")},
             1, ["src/mid/M.cpp:1: mid (floor 2) includes high/parts (floor 3, above)"]),
            ("a folder on no floor",
             {"src/extra/E.cpp": including("low/L.h")},
             1, ["src/extra/E.cpp: src/extra is on no floor of scripts/floors.txt"]),
        ]
        for name, files, code, lines in cases:
            with self.subTest(name):
                self.assertEqual(run(files), (code, "".join(line + "\n" for line in lines)))

    def test_a_cycle_on_one_floor_lists_every_include_of_it(self):
        code, out = run({"src/mid/A.cpp": including("other/O.h"), "src/mid/B.h": including("other/P.h"),
                         "src/other/O.cpp": including("mid/B.h")})
        self.assertEqual(code, 1)
        self.assertEqual(out, "cycle on one floor between mid, other:\n"
                              "  src/mid/A.cpp:1: mid includes other\n"
                              "  src/mid/B.h:1: mid includes other\n"
                              "  src/other/O.cpp:1: other includes mid\n")

    def test_a_floors_file_naming_a_missing_folder_fails(self):
        code, out = run({}, FLOORS + "gone\n")
        self.assertEqual((code, out), (1, "scripts/floors.txt:5: src/gone does not exist\n"))

    def test_tests_are_held_to_their_folders_floor_only_when_asked(self):
        files = {"tests/low/LTest.cpp": including("TestSupport.h", "low/L.h", "high/H.h")}
        self.assertEqual(run(files), (0, ""))
        self.assertEqual(run(files, FLOORS, "--tests"),
                         (1, "tests/low/LTest.cpp:3: low (floor 1) includes high (floor 3, above)\n"))


if __name__ == "__main__":
    unittest.main()
