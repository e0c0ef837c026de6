#!/usr/bin/env python3
"""Checks the folder layering of the build in <build dir> (default build/):

- a folder library, test program or benchmark that includes "<folder>/..." of
  another folder library links that library itself (not only through a third);
- no two folder libraries depend on each other, directly or through others.

The link graph comes from CMake's own --graphviz output; includes are read from
the sources. Exit status 1 with one line per finding.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/[^">]+[">]', re.M)
LIBRARY = re.compile(r'pb_add_library\(\s*([A-Za-z0-9_]+)')
EDGE = re.compile(r'^\s*"node\d+" -> "node\d+".*// (\S+) -> (\S+)\s*$')


def folder_libraries():
    libs = {}
    for dirpath, dirnames, names in os.walk(ROOT):
        rel = os.path.relpath(dirpath, ROOT)
        if rel.split(os.sep)[0] in ('tests', 'bench', 'scripts', 'cmake', '.git') or rel.startswith('build'):
            dirnames[:] = []
            continue
        if 'CMakeLists.txt' in names and dirpath != ROOT:
            m = LIBRARY.search(open(os.path.join(dirpath, 'CMakeLists.txt'), encoding='utf-8').read())
            if m:
                libs[m.group(1)] = dirpath
    return libs


def link_graph(build):
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, 'deps.dot')
        subprocess.run(['cmake', '--graphviz=' + dot, build], check=True, stdout=subprocess.DEVNULL)
        edges = {}
        for line in open(dot, encoding='utf-8'):
            m = EDGE.match(line)
            if m:
                edges.setdefault(m.group(1), set()).add(m.group(2))
        return edges


def included_folders(paths, libs):
    found = {}
    for path in paths:
        if not path.endswith(('.h', '.cpp')):
            continue
        text = open(path, encoding='utf-8', errors='replace').read()
        for m in INCLUDE.finditer(text):
            if m.group(1) in libs:
                found.setdefault(m.group(1), path)
    return found


def files_under(folder, libs=None):
    """The files of a folder, without those of libraries nested in it."""
    nested = {os.path.realpath(f) for f in (libs or {}).values()} - {os.path.realpath(folder)}
    for dirpath, dirnames, names in os.walk(folder):
        dirnames[:] = [d for d in dirnames if os.path.realpath(os.path.join(dirpath, d)) not in nested]
        for name in names:
            yield os.path.join(dirpath, name)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build'))
    libs = folder_libraries()
    edges = link_graph(build)
    problems = []

    # Who includes what: each folder library, its test program, each benchmark.
    users = {}
    for lib, folder in libs.items():
        users[lib] = (lib, list(files_under(folder, libs)))
        tests = os.path.join(ROOT, 'tests', os.path.relpath(folder, ROOT))
        if os.path.isdir(tests) and lib + '_tests' in edges:
            users[lib + '_tests'] = (lib, list(files_under(tests)))
    bench = os.path.join(ROOT, 'bench')
    for name in sorted(os.listdir(bench)):
        if name.endswith('_bench.cpp') and name[:-4] in edges:
            users[name[:-4]] = (None, [os.path.join(bench, name)])

    for target, (own, paths) in sorted(users.items()):
        direct = edges.get(target, set())
        for folder, path in sorted(included_folders(paths, libs).items()):
            if folder != own and folder not in direct:
                problems.append('%s includes from %s (%s) but does not link %s'
                                % (target, folder, os.path.relpath(path, ROOT), folder))

    # Cycles among the folder libraries.
    graph = {lib: sorted(d for d in edges.get(lib, ()) if d in libs) for lib in libs}
    state = {}

    def visit(lib, stack):
        state[lib] = 1
        for dep in graph[lib]:
            if state.get(dep) == 1:
                cycle = stack[stack.index(dep):] + [dep]
                problems.append('folders depend on each other: ' + ' -> '.join(cycle))
            elif dep not in state:
                visit(dep, stack + [dep])
        state[lib] = 2

    for lib in sorted(graph):
        if lib not in state:
            visit(lib, [lib])

    for p in problems:
        print('layering: ' + p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
