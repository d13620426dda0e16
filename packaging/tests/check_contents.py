#!/usr/bin/env python3
"""Compares the files of each built package with the expected list, and
checks the control fields that the build computes: the version, and the
dependencies of the program packages."""
import argparse
import pathlib
import re
import subprocess
import sys

PACKAGE_PREFIX = "quorvane-control-"


def expected_files(listing, present):
    """{package: set of entries} for the lines whose condition is present."""
    expected = {}
    for line in listing.read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        package, condition, entry = re.match(r"(\S+)\s+(\S+)\s+(.+)$", line).groups()
        if condition == "-" or condition in present:
            expected.setdefault(package, set()).add(entry.strip())
    return expected


def package_files(deb):
    """The files and links of a package, as 'path' or 'path -> target'."""
    listing = subprocess.run(["dpkg-deb", "--contents", str(deb)], check=True,
                             capture_output=True, text=True).stdout
    entries = set()
    for line in listing.splitlines():
        if line.startswith("d"):
            continue
        # mode owner size date time path [-> target]
        entries.add(line.split(None, 5)[5])
    return entries


def control_field(deb, field):
    return subprocess.run(["dpkg-deb", "--field", str(deb), field], check=True,
                          capture_output=True, text=True).stdout.strip()


def check_package(deb, expected, version):
    problems = []
    actual = package_files(deb)
    for entry in sorted(expected - actual):
        problems.append(f"{deb.name}: missing {entry}")
    for entry in sorted(actual - expected):
        problems.append(f"{deb.name}: unexpected {entry}")
    if control_field(deb, "Version") != version:
        problems.append(f"{deb.name}: version {control_field(deb, 'Version')}, not {version}")
    if deb.name.startswith(PACKAGE_PREFIX + "common"):
        return problems
    depends = control_field(deb, "Depends")
    # The shared package by name, the rest computed from the programs.
    if f"{PACKAGE_PREFIX}common (= {version})" not in depends:
        problems.append(f"{deb.name}: does not depend on the common package: {depends}")
    if not re.search(r"\blibc6 \(>=", depends):
        problems.append(f"{deb.name}: dependencies not computed from the programs: {depends}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--packages", type=pathlib.Path, required=True)
    parser.add_argument("--expected", type=pathlib.Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--present", nargs="*", default=[])
    arguments = parser.parse_args()

    expected = expected_files(arguments.expected, set(arguments.present))
    debs = {deb.name.split("_")[0].removeprefix(PACKAGE_PREFIX): deb
            for deb in arguments.packages.glob("*.deb")}
    problems = [f"package {PACKAGE_PREFIX}{name} was not built"
                for name in sorted(expected.keys() - debs.keys())]
    problems += [f"package {debs[name].name} was not expected"
                 for name in sorted(debs.keys() - expected.keys())]
    for name in sorted(expected.keys() & debs.keys()):
        problems += check_package(debs[name], expected[name], arguments.version)

    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(debs)} packages checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
