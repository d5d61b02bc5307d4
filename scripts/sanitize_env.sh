# Run-time settings of the sanitizer build (sourced): every report ends the
# process with status 86, which no test expects, so no report can pass for
# an expected failure. Leaks are reported; scripts/lsan.supp may name only
# leaks inside system libraries.
# An impossible allocation (a size that overflows) answers null, as it does
# without the sanitizers: what the caller then does is what is checked.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=86:strict_init_order=1:detect_stack_use_after_return=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
# Mesa's EGL and software GL driver are unloaded when SDL ends video, before
# the leak check: the blocks they still hold then look leaked although only
# unloaded driver data points at them. Preloaded (LD_PRELOAD), they stay and
# those blocks are seen as in use. Only tests that open OpenGL need this
# (it slows every process down), see scripts/test_sanitize.sh.
ORV_MESA_KEEP=""
for lib in /usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so; do
  [ -e "$lib" ] && ORV_MESA_KEEP="${ORV_MESA_KEEP:+$ORV_MESA_KEEP }$lib"
done
