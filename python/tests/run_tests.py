"""Runs the module's pytest suite for CTest.

Exit 77 (CTest's skip) when pytest or numpy is missing; pytest's "no tests
collected" (5) becomes a failure, so that a suite that finds nothing never
passes silently.
"""
import sys

try:
    import numpy  # noqa: F401
    import pytest
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

status = pytest.main(["-q", "-p", "no:cacheprovider", *sys.argv[1:]])
sys.exit(1 if status == pytest.ExitCode.NO_TESTS_COLLECTED else int(status))
