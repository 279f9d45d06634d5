#!/bin/sh
# One test function, one test file and one test class run alone, by name,
# from an executable that holds several test classes; a name that is
# nowhere is refused. Arguments: the canvas and the navigation tests.
canvas=$1
navigation=$2
failures=0

# expect STATUS "CLASSES" PASSES -- COMMAND...: the exit status, the
# classes that ran (in order) and how many lines say PASS (any: "-").
expect() {
    status=$1 classes=$2 passes=$3
    shift 4
    out=$("$@" 2>&1 </dev/null)
    got_status=$?
    got_classes=$(printf '%s\n' "$out" | sed -n 's/^\*\*\*\*\*\*\*\*\* Start testing of \(.*\) \*\*\*\*\*\*\*\*\*$/\1/p' | tr '\n' ' ')
    got_passes=$(printf '%s\n' "$out" | grep -c '^PASS ')
    if [ "$got_status" != "$status" ] || [ "$got_classes" != "$classes" ] || { [ "$passes" != - ] && [ "$got_passes" != "$passes" ]; }; then
        echo "FAIL: $*"
        echo "  exit status $got_status, classes '$got_classes', $got_passes passed"
        echo "  expected    $status, classes '$classes', $passes passed"
        printf '%s\n' "$out" | grep -E 'FAIL|not found|no test' | head -5
        failures=$((failures + 1))
    fi
}

# initTestCase, the function (or its one row) and cleanupTestCase.
expect 0 "Test_thread_pool " 3 -- "$canvas" awake_only_when_a_run_follows
expect 0 "Test_thread_pool " 3 -- "$canvas" "every_element_once_at_its_place:list, 3 workers, one part"
expect 0 "Test_thread_pool " 4 -- "$canvas" runs_back_to_back awake_only_when_a_run_follows
# A file holds two classes here; a class is named as it is declared.
expect 0 "Test_hand_tool_readout Test_handtool " - -- "$navigation" test_handtool
expect 0 "Test_history " - -- "$navigation" Test_history
expect 2 "" 0 -- "$canvas" no_such_test_anywhere

[ "$failures" = 0 ] && echo "every name ran what it names"
exit "$failures"
