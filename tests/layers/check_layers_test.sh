#!/usr/bin/env bash
# Runs scripts/check_layers.sh over small throwaway trees: a clean tree passes, and each
# planted fault fails with exactly the expected lines.
#   tests/layers/check_layers_test.sh [path/to/check_layers.sh]
set -uo pipefail
script="$(realpath "${1:-$(dirname "$0")/../../scripts/check_layers.sh}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

put() {  # put TREE PATH LINE... : writes a file, one argument a line
    local tree="$1" path="$2"
    shift 2
    mkdir -p "$tree/$(dirname "$path")"
    printf '%s\n' "$@" >"$tree/$path"
}

# Downward includes, same-folder includes, a sub-folder including its parent folder, Qt in
# a qt/ folder, and tests/ and tools/ that may include anything.
clean_tree() {
    local t="$1"
    put "$t" base/text.h '#pragma once' '#include <string>'
    put "$t" base/text.cpp '#include "base/text.h"'
    put "$t" web/page.h '#pragma once' '#include "base/text.h"'
    put "$t" web/page.cpp '#include "web/page.h"' '  #  include "base/text.h"'
    put "$t" window/ids.h '#pragma once'
    put "$t" window/qt/mirror.cpp '#include "window/ids.h"' '#include <QWidget>' '#include <QtCore/QObject>'
    put "$t" search/worker.h '#pragma once'
    put "$t" search/worker.cpp '#include "search/worker.h"' '#include "window/ids.h"' '#include "web/page.h"' \
        '#include "httplib.h"'
    put "$t" commands/list.h '#pragma once'
    put "$t" commands/list.cpp '#include "commands/list.h"' '#include "window/ids.h"'
    put "$t" app/main.cpp '#include "search/worker.h"' '#include "commands/list.h"' '#include <cstdio>'
    put "$t" tests/search/worker_test.cpp '#include "app/main.h"' '#include <QString>' '#include "search/worker.h"'
    put "$t" tools/tool.cpp '#include "app/main.h"' '#include <QCoreApplication>'
    put "$t" build/moc/moc_view.cpp '#include <QObject>'
}

# expect NAME STATUS EXPECTED_OUTPUT: runs the check on $work/NAME
expect() {
    local name="$1" want_status="$2" want="$3" got status
    got="$(bash "$script" "$work/$name" 2>/dev/null)"
    status=$?
    if [ "$want_status" = pass ] && [ $status -ne 0 ]; then
        printf 'FAIL %s: exit %d, want 0; output:\n%s\n' "$name" $status "$got"
        failures=$((failures + 1))
    elif [ "$want_status" = fail ] && [ $status -eq 0 ]; then
        printf 'FAIL %s: exit 0, want a failure\n' "$name"
        failures=$((failures + 1))
    elif [ "$got" != "$want" ]; then
        printf 'FAIL %s: output\n%s\nwant\n%s\n' "$name" "$got" "$want"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

clean_tree "$work/clean"
expect clean pass "Layers: 13 files clean."

# A file including a header of a higher layer; the sub-folder window/qt/ is layer 3.
clean_tree "$work/upward"
put "$work/upward" regex/pattern.cpp '#include "base/text.h"' '#include "window/ids.h"'
put "$work/upward" window/qt/view.cpp '#include <QWidget>' '#include "search/worker.h"'
expect upward fail \
'regex/pattern.cpp:2: "window/ids.h": layer 3 header included from layer 1
window/qt/view.cpp:2: "search/worker.h": layer 5 header included from layer 3'

# Two folders of the same layer that include each other: both includes are named.
clean_tree "$work/mutual"
put "$work/mutual" search/filter.cpp '#include "search/worker.h"' '#include "commands/list.h"'
put "$work/mutual" commands/list.cpp '#include "commands/list.h"' '#include "window/ids.h"' '#include "search/worker.h"'
expect mutual fail \
'commands/list.cpp:3: "search/worker.h": commands/ and search/ include each other
search/filter.cpp:2: "commands/list.h": search/ and commands/ include each other'

# Across layers the downward half of the pair is named too.
clean_tree "$work/mutual-layers"
put "$work/mutual-layers" base/log.cpp '#include "web/page.h"'
expect mutual-layers fail \
'base/log.cpp:1: "web/page.h": base/ and web/ include each other
base/log.cpp:1: "web/page.h": layer 1 header included from layer 0
web/page.cpp:2: "base/text.h": web/ and base/ include each other
web/page.h:2: "base/text.h": web/ and base/ include each other'

# A Qt header in the core, in any spelling Qt's headers take.
clean_tree "$work/qt"
put "$work/qt" window/settings.cpp '#include "window/ids.h"' '#include <QSettings>'
put "$work/qt" app/quit.cpp '#include <QtWidgets/QApplication>'
expect qt fail \
'app/quit.cpp:1: <QtWidgets/QApplication>: Qt header outside a qt/ folder
window/settings.cpp:2: <QSettings>: Qt header outside a qt/ folder'

# A folder the table does not know (a rename the table missed) is not silently skipped.
clean_tree "$work/unknown"
put "$work/unknown" runtime/files.cpp '#include "base/text.h"'
expect unknown fail 'runtime/: folder not in the layer table'

if [ $failures -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
