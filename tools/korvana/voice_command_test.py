#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""korvana voice: phrases resolve as the director resolves them; every domain is listed.

usage: voice_command_test.py PATH-TO-KORVANA
"""
import json
import subprocess
import sys
import unittest

KORVANA = None


def run(*args):
    return subprocess.run([KORVANA, "voice", *args], capture_output=True, timeout=60)


class VoiceCommandTest(unittest.TestCase):
    def parse(self, *args):
        result = run("parse", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_parse_prints_the_resolution(self):
        cases = [
            (["Dim the seats"], "cinequill", "toggle_recliners", "recliners", 0.94),
            (["  !recline!  "], "cinequill", "toggle_recliners", "recliners", 0.94),
            (["Calibrate the projector"], "cinequill", "calibrate_throw", "throwRatio", 0.94),
            ([""], "cinequill", "unknown", "", 0.4),
            (["Measure reverb", "--domain", "sonvara"], "sonvara", "measure_reverb", "reverbTime", 0.94),
        ]
        for args, domain, action, slot, confidence in cases:
            with self.subTest(args=args):
                r = self.parse(*args)
                self.assertEqual(r["transcript"], args[0])
                self.assertEqual(r["domain"], domain)
                self.assertEqual(r["actionID"], action)
                self.assertEqual(r["slotValue"], slot)
                self.assertEqual(r["confidence"], confidence)
                self.assertGreaterEqual(r["parseMs"], 0)
        # After "--" every word is the phrase, even one that reads like an option.
        for phrase in ("-5 dB louder", "--help", "--domain"):
            self.assertEqual(self.parse("--", phrase)["transcript"], phrase)
        self.assertEqual(self.parse("--domain", "sonvara", "--", "-x")["domain"], "sonvara")
        self.assertEqual(self.parse("")["spokenReply"],
                         "Say recline seats, blackout room lights, test Atmos heights, or calibrate throw.")

    def test_bad_usage(self):
        for args in (["parse"], ["parse", "x", "--domain", "Cinequill"], ["parse", "a", "b"], ["listen"], []):
            with self.subTest(args=args):
                self.assertEqual(run(*args).returncode, 2)

    def test_domains_lists_every_domain_with_its_quick_commands(self):
        result = run("domains")
        self.assertEqual(result.returncode, 0, result.stderr)
        domains = []
        for line in result.stdout.decode().splitlines():
            if line.startswith("  "):
                domains[-1][1].append(line[2:])
            else:
                domains.append((line, []))
        self.assertEqual(len(domains), 19)
        self.assertEqual(domains[16], ("cinequill", ["Recline seats", "Blackout room lights",
                                                     "Test Atmos heights", "Calibrate throw"]))
        for name, commands in domains:
            self.assertIn(len(commands), (3, 4), name)
        # A listed name is accepted as a domain.
        self.assertEqual(self.parse(domains[0][1][0], "--domain", domains[0][0])["domain"], domains[0][0])


if __name__ == "__main__":
    KORVANA = sys.argv.pop(1)
    unittest.main()
