"""Builds the qevbank extension against a build of libqevbank.

The main build comes first (scripts/build.sh); its folder is found from
QEVBANK_BUILD_DIR, else the "build" folder at the top of the source tree.
The library and the sample data set of that build are copied into the
package, and the extension finds the library beside itself ($ORIGIN).
"""
import glob
import os
import shutil
import subprocess

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_TREE = os.path.dirname(os.path.dirname(HERE))
SAMPLE_PAIR = ("bacs.qev", "bacsi.qev")


def main_build():
    build = os.environ.get("QEVBANK_BUILD_DIR") or os.path.join(SOURCE_TREE, "build")
    build = os.path.abspath(os.path.join(SOURCE_TREE, build))
    if not os.path.isfile(os.path.join(build, "engine", "libqevbank.so")):
        raise SystemExit(
            f"qevbank: no libqevbank.so under {build}/engine; run scripts/build.sh first "
            "or set QEVBANK_BUILD_DIR to the build folder")
    return build


def shared_library(build):
    """The library under the name the extension records (its soname, libqevbank.so.N)."""
    names = sorted(glob.glob(os.path.join(build, "engine", "libqevbank.so.[0-9]*")), key=len)
    if not names:
        raise SystemExit(f"qevbank: no versioned libqevbank.so.N under {build}/engine")
    return names[0]


class BuildExt(build_ext):
    def run(self):
        super().run()
        library = shared_library(main_build())
        for ext in self.extensions:
            target = os.path.dirname(self.get_ext_fullpath(ext.name))
            os.makedirs(target, exist_ok=True)
            shutil.copyfile(library, os.path.join(target, os.path.basename(library)))


class BuildPy(build_py):
    def run(self):
        super().run()
        # The stubs of the records and enumerations, from the library's own
        # descriptor and vocabulary (what _records.py makes at import).
        describe = os.path.join(main_build(), "bindings", "describe", "qevdescribe")
        if not os.access(describe, os.X_OK):
            raise SystemExit(f"qevbank: no qevdescribe in {os.path.dirname(describe)}; run scripts/build.sh first")
        stub = subprocess.run([describe, "python"], check=True, capture_output=True).stdout
        with open(os.path.join(self.build_lib, "qevbank", "_records.pyi"), "wb") as f:
            f.write(stub)
        source = os.path.join(main_build(), "sample")
        target = os.path.join(self.build_lib, "qevbank", "sample")
        os.makedirs(target, exist_ok=True)
        # Every file of the data set: the pair and whatever the compiler
        # writes beside it (the search index).
        for name in sorted(os.listdir(source)) if os.path.isdir(source) else []:
            path = os.path.join(source, name)
            if os.path.isfile(path):
                shutil.copyfile(path, os.path.join(target, name))
        for name in SAMPLE_PAIR:
            if not os.path.isfile(os.path.join(target, name)):
                raise SystemExit(f"qevbank: the build has no sample data set ({source}/{name})")


def extension():
    build = main_build()
    sources = sorted(glob.glob(os.path.join("src", "native", "*.cpp")))
    return Pybind11Extension(
        "qevbank._native",
        sources,
        cxx_std=17,
        include_dirs=[os.path.join(SOURCE_TREE, "engine", "include")],
        library_dirs=[os.path.join(build, "engine")],
        libraries=["qevbank"],
        extra_compile_args=["-Wall", "-Wextra", "-Werror"],
        extra_link_args=["-Wl,-rpath,$ORIGIN"],
    )


# The sources compile side by side (QEVBANK_BUILD_JOBS, default every core).
ParallelCompile("QEVBANK_BUILD_JOBS", default=0).install()
setup(
    ext_modules=[extension()],
    cmdclass={"build_ext": BuildExt, "build_py": BuildPy},
    # Intermediate files go into the main build folder, one set for each.
    options={"build": {"build_base": os.path.join(main_build(), "python-package")}},
)
