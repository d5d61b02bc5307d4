# Run-time settings of the sanitizer build (sourced): every report ends the
# process with status 86, which no test expects, so no report can pass for
# an expected failure. Leaks are reported; the suppressions name only leaks
# inside system libraries (see the file).
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=86:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
