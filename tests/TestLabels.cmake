# The labels of every test the test programs report, read by ctest once their lists are known
# (each program's test directory includes this file after its discovered tests):
#   unit     runs inside its test program and is quick: `ctest --preset release -L unit`
#   process  starts the real programs (outpost, outpost-backend) and talks to them
#   slow     takes seconds of its own (about 5 s or more in a release build, up to a minute
#            under the sanitizers)
# A slow test is never also unit, so `-L unit` is the quick round; `-LE slow` is all but the
# long ones. Tests added by hand (SoakShort, the fuzz replays) carry their labels where they are
# added.

set(outpost_process_suites "ProgramTest\\.|^AutoplayTest\\.|^HeadlessRunTest\\.|^KillRestartTest\\.|BrokenInputTest\\.")
set(outpost_slow_tests "^GalleryProgramTest\\.WritesEveryScreen|^KillRestartTest\\.|^AutoplayTest\\.AnHourOfPlay|^BackendAttackTest\\.FiftyClients|^PlayInTheWindowTest\\.EnterFromTheBase")

foreach(outpost_list IN ITEMS engine_tests_TESTS backend_tests_TESTS game_tests_TESTS platform_tests_TESTS)
  foreach(outpost_test IN LISTS ${outpost_list})
    set(outpost_labels)
    if(outpost_test MATCHES "${outpost_process_suites}")
      list(APPEND outpost_labels process)
    endif()
    if(outpost_test MATCHES "${outpost_slow_tests}")
      list(APPEND outpost_labels slow)
    endif()
    if(NOT outpost_labels)
      set(outpost_labels unit)
    endif()
    set_tests_properties("${outpost_test}" PROPERTIES LABELS "${outpost_labels}")
  endforeach()
endforeach()
