# Installs the symbol licence component into a scratch prefix and checks the licence arrived unchanged.
# Arguments: BUILD_DIR, PREFIX, DESTINATION (relative to the prefix), EXPECTED (the licence in the sources).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component SymbolLicense
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(installed "${PREFIX}/${DESTINATION}/LICENSE")
if(NOT EXISTS "${installed}")
  message(FATAL_ERROR "The symbol licence was not installed at ${installed}")
endif()
file(SHA256 "${installed}" installed_hash)
file(SHA256 "${EXPECTED}" expected_hash)
if(NOT installed_hash STREQUAL expected_hash)
  message(FATAL_ERROR "The installed symbol licence differs from ${EXPECTED}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "The symbol licence is installed at ${DESTINATION}/LICENSE")
