# Read by cpack before it packs. The times of the package, its ar members'
# and every entry of its archives, are SOURCE_DATE_EPOCH from cpack's
# environment, or the time of the run where it is unset: it is set here as
# the rest of the build sets it (given, or the last commit's time, or the
# newest release's date), so that cpack run alone packs the same bytes as
# `make package`.
execute_process(COMMAND ${CPACK_MARZELIS_SOURCE_DATE_EPOCH}
  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
