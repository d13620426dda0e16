#!/usr/bin/env python3
"""Checks that a program's --help names the same switches and options as the
SWITCHES and OPTIONS sections of its manual page, and that --version prints
the project's version. --help and --version themselves are left out of the
comparison: running them is the check that the program offers them.

    help_matches_manual.py PROGRAM MANUAL_PAGE.md VERSION
"""
import os
import re
import subprocess
import sys
import tempfile

OPTION = r"(?:--?[A-Za-z][\w-]*|/[a-z]+)"
OPTION_SECTIONS = {"SWITCHES", "OPTIONS"}
INFORMATION_REQUESTS = {"--help", "--version"}


def manual_options(markdown):
    """The terms of the definition lists in the option sections: lines that
    begin with a bold option, such as '**--timeout** *SECONDS*' or
    '**-h**, **--help**'."""
    options = set()
    section = None
    for line in markdown.splitlines():
        heading = re.match(r"# (.+)$", line)
        if heading:
            section = heading.group(1).strip()
            continue
        if section in OPTION_SECTIONS and re.match(rf"\*\*{OPTION}\*\*", line):
            options.update(re.findall(rf"\*\*({OPTION})\*\*", line))
    return options


def help_options(text):
    """The options that begin a line of the help, possibly several of them
    separated by commas ('-h, --help')."""
    options = set()
    for line in text.splitlines():
        listed = re.match(rf"\s*({OPTION}(?:,\s*{OPTION})*)(?=[\s=]|$)", line)
        if listed:
            options.update(re.findall(OPTION, listed.group(1)))
    return options


def run(program, argument):
    # A program that ignored the request would start for real: keep it away
    # from the computer's settings and bounded in time.
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ, QVN_DATA_DIR=folder, QVN_REGISTRY_DIR=folder,
                           QVN_RUNTIME_DIR=folder)
        try:
            result = subprocess.run([program, argument], capture_output=True, text=True,
                                    timeout=20, stdin=subprocess.DEVNULL, env=environment)
        except subprocess.TimeoutExpired:
            raise SystemExit(f"{program} {argument} did not answer within 20 s")
    if result.returncode != 0:
        raise SystemExit(f"{program} {argument} ended with {result.returncode}: {result.stderr}")
    return result.stdout


def main():
    program, manual_path, version = sys.argv[1:4]
    with open(manual_path, encoding="utf-8") as manual:
        documented = manual_options(manual.read()) - INFORMATION_REQUESTS
    offered = help_options(run(program, "--help")) - INFORMATION_REQUESTS
    problems = [f"--help lists {option}, the manual page does not"
                for option in sorted(offered - documented)]
    problems += [f"the manual page lists {option}, --help does not"
                 for option in sorted(documented - offered)]
    if not documented:
        problems.append("the manual page lists no options")
    version_text = run(program, "--version")
    if not re.search(rf"(?<![\d.]){re.escape(version)}(?![\d])", version_text):
        problems.append(f"--version prints {version_text.strip()!r}, not the version {version}")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(documented)} options in the manual page, {len(offered)} in --help")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
