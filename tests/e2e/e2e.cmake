# Shared by every end-to-end suite: the driver's packages, the window-closing helper and
# corvane_add_e2e_test(<name> <file.test.mjs>).
include_guard(GLOBAL)

find_program(CORVANE_NODE node REQUIRED)
find_program(CORVANE_NPM npm REQUIRED)
find_package(X11 REQUIRED)

set(CORVANE_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
# npm rewrites this file on every install, so it tells whether node_modules matches the lock.
set(e2e_modules_stamp ${CORVANE_E2E_DIR}/node_modules/.package-lock.json)
add_custom_command(
  OUTPUT ${e2e_modules_stamp}
  COMMAND ${CORVANE_NPM} ci --no-audit --no-fund
  DEPENDS ${CORVANE_E2E_DIR}/package.json ${CORVANE_E2E_DIR}/package-lock.json
  WORKING_DIRECTORY ${CORVANE_E2E_DIR}
  COMMENT "Installing the test driver's packages"
  VERBATIM)
add_custom_target(corvane_e2e_driver ALL DEPENDS ${e2e_modules_stamp})

add_executable(corvane_close_window ${CORVANE_E2E_DIR}/tools/close_window.cpp)
target_link_libraries(corvane_close_window PRIVATE X11::X11 corvane_warnings)
add_dependencies(corvane_e2e_driver corvane_close_window)

# The program as built for the tests' own messaging site (driver/site.mjs): the same sources,
# with messaging_site() defined by the test tool in place of the build's settings.
add_executable(corvane_testsite ${PROJECT_SOURCE_DIR}/src/main.cpp
                                ${CORVANE_E2E_DIR}/tools/testsite_site.cpp)
target_link_libraries(corvane_testsite PRIVATE corvane_lib corvane_warnings)
add_dependencies(corvane_e2e_driver corvane_testsite)
# The namespaces of the tests that need them (driver/enter_namespace.sh).
find_program(CORVANE_UNSHARE unshare REQUIRED)

# Node's test runner; once a file's tests have ended, the file ends with them, and with it what
# the driver started (driver/spawned.mjs), even where a failed test left a program running.
set(CORVANE_NODE_TEST_FLAGS --test --test-force-exit --test-reporter=spec)

# A test file run by node with `program` as CORVANE_BIN; whatever follows `program` is the
# command that node runs under.
function(corvane_add_node_test name file program)
  add_test(NAME ${name}
           COMMAND ${ARGN} ${CORVANE_NODE} ${CORVANE_NODE_TEST_FLAGS}
                   ${CMAKE_CURRENT_SOURCE_DIR}/${file}
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES
    LABELS e2e
    TIMEOUT 300
    # The program, its engine processes, Xvfb and node: counted as three, so that `ctest -j`
    # on a full machine starts fewer at once and none waits past its time for a page to show.
    PROCESSORS 3
    ENVIRONMENT "CORVANE_TEST_NAME=${name};CORVANE_BIN=$<TARGET_FILE:${program}>;CORVANE_CLOSE_WINDOW=$<TARGET_FILE:corvane_close_window>;CORVANE_EMBEDDED=${CORVANE_EMBEDDED_MANIFEST};CORVANE_ICONS=${PROJECT_SOURCE_DIR}/icons")
endfunction()

function(corvane_add_e2e_test name file)
  corvane_add_node_test(${name} ${file} corvane)
endfunction()

# A test in private mount and network namespaces of its own, where the host names and the
# certificate authority of its servers, and port 443, are its alone; skipped where the kernel
# refuses them to an ordinary user.
function(corvane_add_namespace_test name file program)
  corvane_add_node_test(${name} ${file} ${program}
                        sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/driver/enter_namespace.sh)
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# A test with the messaging site, in namespaces of its own.
function(corvane_add_e2e_site_test name file)
  corvane_add_namespace_test(${name} ${file} corvane_testsite)
endfunction()
