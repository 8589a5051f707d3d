"""Runs the module's pytest suite for CTest.

Exit 77 (CTest's skip) when pytest or numpy is missing; pytest's "no tests
collected" (5) becomes a failure, so that a suite that finds nothing never
passes silently.

The suite's temporary directories go under a fresh directory of this run
(--basetemp) rather than pytest's shared /tmp/pytest-of-<user>, where
sessions started at once number, link and prune each other's directories.
"""
import os
import sys
import tempfile

try:
    import numpy  # noqa: F401
    import pytest
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

with tempfile.TemporaryDirectory(prefix="spectral_pytest_") as scratch:
    status = pytest.main(["-q", "-p", "no:cacheprovider", "--basetemp", os.path.join(scratch, "pytest"), *sys.argv[1:]])
sys.exit(1 if status == pytest.ExitCode.NO_TESTS_COLLECTED else int(status))
