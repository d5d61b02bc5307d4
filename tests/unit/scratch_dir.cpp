// The folder testing::TempDir() names: one per build tree (see
// tests/CMakeLists.txt), set before any test runs. A TEST_TMPDIR given from
// outside is kept.
#include <cstdlib>

namespace {

const bool scratch_dir_set = [] { return setenv("TEST_TMPDIR", ORV_UNIT_TMPDIR, 0) == 0; }();

} // namespace
