#!/usr/bin/python3
"""Compiler CPU time of one folder's objects built cold, one file at a time against the unity build.

Configures two build trees of this checkout in a scratch folder (KCAD_UNITY=OFF, the baseline, and
ON), then builds the chosen objects in each in turn, with the compiler cache off and the objects
removed before every run, so a busy machine slows both alike. Prints user + system CPU seconds of
each run, their medians and the ratio. Usage:

  bench/build_cost.py [--rounds 3] [--jobs 3] [--sanitize] TARGET:FOLDER...

TARGET:FOLDER names the objects of TARGET made from the sources in FOLDER (a path in the tree),
e.g. kestravacad_core:core/sketch or sketch_tests:tests/sketch.

--baseline-options and --options compare two other sets of CMake options instead, e.g. a
setting of the candidate tree against the same tree without it:

  bench/build_cost.py --baseline-options=-DKCAD_UNITY=ON --options="-DKCAD_UNITY=ON -DX=Y" ...
"""
import argparse
import json
import os
import re
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def configure(build_dir, tree_options, sanitize):
    options = ['-DKCAD_WERROR=ON', '-DKCAD_BUILD_BENCH=OFF'] + tree_options
    build_type = 'RelWithDebInfo'
    if sanitize:
        options.append('-DKCAD_SANITIZE=ON')
        build_type = 'Debug'
    subprocess.run(['cmake', '-S', ROOT, '-B', build_dir, '-G', 'Ninja', f'-DCMAKE_BUILD_TYPE={build_type}']
                   + options, check=True, stdout=subprocess.DEVNULL)


def objects(build_dir, target, folder):
    """The object files of TARGET compiled from FOLDER's sources, in a unity batch or alone."""
    with open(os.path.join(build_dir, 'compile_commands.json')) as commands:
        entries = json.load(commands)
    key = re.sub(r'[^A-Za-z0-9_]', '_', folder)
    batch = re.compile(rf'/{re.escape(target)}_unity/{re.escape(key)}_\d+\.cpp$')
    source_folder = os.path.join(ROOT, folder) + os.sep
    found = []
    for entry in entries:
        words = shlex.split(entry['command'])
        output = words[words.index('-o') + 1] if '-o' in words else ''
        if f'/{target}.dir/' not in '/' + output:
            continue
        source = os.path.normpath(os.path.join(entry['directory'], entry['file']))
        if source.startswith(source_folder) or batch.search(source):
            found.append(output)
    if not found:
        sys.exit(f'no objects of {target} from {folder} in {build_dir}')
    return found


def cold_build(build_dir, paths, jobs):
    """CPU seconds (user + system) of building these objects from nothing."""
    for path in paths:
        try:
            os.remove(os.path.join(build_dir, path))
        except FileNotFoundError:
            pass
    environment = dict(os.environ, CCACHE_DISABLE='1')
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(['ninja', '-C', build_dir, f'-j{jobs}'] + paths, check=True, env=environment,
                   stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--jobs', type=int, default=3)
    parser.add_argument('--sanitize', action='store_true', help='the sanitized tree (Debug, ASan, UBSan)')
    parser.add_argument('--keep', help='build the trees here and keep them (default: a scratch folder)')
    parser.add_argument('--baseline-options', default='-DKCAD_UNITY=OFF',
                        help='CMake options of the baseline tree (default: %(default)s)')
    parser.add_argument('--options', default='-DKCAD_UNITY=ON',
                        help='CMake options of the compared tree (default: %(default)s)')
    parser.add_argument('pieces', nargs='+', metavar='TARGET:FOLDER')
    arguments = parser.parse_args()
    scratch = arguments.keep or tempfile.mkdtemp(prefix='kcad-build-cost-')
    try:
        trees = {}
        for name, folder, options in (('baseline', 'baseline', arguments.baseline_options),
                                      ('compared', 'compared', arguments.options)):
            build_dir = os.path.join(scratch, folder)
            configure(build_dir, shlex.split(options), arguments.sanitize)
            paths = []
            for piece in arguments.pieces:
                target, folder = piece.split(':', 1)
                paths += objects(build_dir, target, folder)
            # The generated headers and batch files are made once, outside the measured runs.
            subprocess.run(['ninja', '-C', build_dir, '-t', 'clean'] + paths, check=True,
                           stdout=subprocess.DEVNULL)
            trees[name] = (build_dir, paths)
        seconds = {name: [] for name in trees}
        for round_ in range(arguments.rounds):
            order = list(trees) if round_ % 2 == 0 else list(reversed(list(trees)))
            for name in order:
                build_dir, paths = trees[name]
                seconds[name].append(cold_build(build_dir, paths, arguments.jobs))
                print(f'round {round_ + 1} {name:>8}: {len(paths):3} objects {seconds[name][-1]:8.1f} s CPU',
                      flush=True)
        baseline = statistics.median(seconds['baseline'])
        compared = statistics.median(seconds['compared'])
        print(f'median CPU: baseline ({arguments.baseline_options}) {baseline:.1f} s, '
              f'compared ({arguments.options}) {compared:.1f} s, ratio compared/baseline {compared / baseline:.2f}')
    finally:
        if not arguments.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    main()
