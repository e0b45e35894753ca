"""pip wheel makes a wheel of the package, offline, that installs into another virtual
environment and works there: version, strips, the type hints."""
import os
import pathlib
import subprocess
import sys

import pytest

import lintavor

ROOT = pathlib.Path(__file__).resolve().parents[2]
PYTHON = "/usr/bin/python3"


@pytest.fixture(scope="module")
def wheel(tmp_path_factory):
    # The wheel the test script built, when it names one; else one built here.
    given = os.environ.get("LINTAVOR_WHEEL")
    if given:
        return pathlib.Path(given)
    out = tmp_path_factory.mktemp("wheel")
    subprocess.run([sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps",
                    "--no-index", "-w", str(out), str(ROOT / "python")], check=True)
    return next(out.glob("lintavor-*.whl"))


def test_the_wheel_installs_into_another_venv_and_runs(wheel, tmp_path):
    assert wheel.name.startswith(f"lintavor-{lintavor.__version__}-cp")
    env = tmp_path / "venv"
    subprocess.run([PYTHON, "-m", "venv", "--system-site-packages", str(env)], check=True)
    python = env / "bin" / "python"
    subprocess.run([str(python), "-m", "pip", "install", "--no-index", "--no-deps", str(wheel)],
                   check=True, capture_output=True)
    code = ("import importlib.metadata, pathlib, lintavor; "
            "print(lintavor.__file__); print(importlib.metadata.version('lintavor')); "
            "print(lintavor.stripify([[0, 1, 2], [0, 2, 3]]).tolist()); "
            "d = pathlib.Path(lintavor.__file__).parent; "
            "print((d / 'py.typed').exists(), (d / '__init__.pyi').exists())")
    out = subprocess.run([str(python), "-c", code], capture_output=True, text=True, check=True,
                         cwd=tmp_path).stdout.splitlines()
    assert out[0].startswith(str(env))
    assert out[1:] == [lintavor.__version__, "[1, 2, 0, 3]", "True True"]


def test_the_version_is_the_projects():
    import importlib.metadata
    import re
    line = re.search(r"project\(Lintavor VERSION ([0-9.]+)",
                     (ROOT / "CMakeLists.txt").read_text()).group(1)
    assert lintavor.__version__ == line == importlib.metadata.version("lintavor")
