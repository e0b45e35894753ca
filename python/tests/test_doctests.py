"""The examples in the package's docstrings and in docs/python.md run and give what they show."""
import doctest
import pathlib

import lintavor

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_the_docstring_examples_hold():
    result = doctest.testmod(lintavor, raise_on_error=False, report=True)
    assert result.failed == 0 and result.attempted >= 15


def test_the_examples_of_the_documentation_hold():
    for page, examples in (("docs/python.md", 15), ("python/README.md", 2)):
        result = doctest.testfile(str(ROOT / page), module_relative=False,
                                  optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
        assert result.failed == 0 and result.attempted >= examples, page
