// Test hooks: functions and variables that only the tests, fuzzers and tools
// use (counters, fault injection, fixed clocks, a reset of the whole engine).
//
// They are compiled only into the testing build of the engine, the static
// library qevengine, which carries the compile definition QEV_TESTING; the
// shipped libqevbank.so has none of them (the exports test checks).  The
// pattern:
//
//   - A hook's declaration in an internal header, and its definition and the
//     places that consult it in a .cpp file, sit inside #ifdef QEV_TESTING.
//     A header declares hooks there and nothing else: no record layout and
//     no inline code may differ between the two builds, because the files
//     without hooks are compiled once and linked into both.
//   - Where the shipped build needs a value in place of a hook variable, the
//     .cpp file gives it a constant in the #else branch.
//   - engine/CMakeLists.txt compiles every source that mentions QEV_TESTING
//     twice (with and without it) and every other source once; it finds
//     them when it configures, so a file that gains its first hook needs a
//     re-run of cmake (a test that calls the new hook fails to link until
//     then).
//   - A new hook's name goes into the hook table of tests/api/exports_test.cpp.
#ifndef QEV_TESTING_H
#define QEV_TESTING_H
#endif
