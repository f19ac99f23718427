# Sourced by the tests that compare with the Windows build tree.
# no_windows_tree MESSAGE: says what is missing and ends the test: skipped
# (77), or failed when INSTALLSTATS_REQUIRE_WINDOWS_TREE is set, as
# scripts/test sets it where the tree is always built.
no_windows_tree() {
  echo "$1"
  if [ -n "${INSTALLSTATS_REQUIRE_WINDOWS_TREE:-}" ]; then
    echo "FAILED: the Windows tree is required here"
    exit 1
  fi
  echo "SKIPPED"
  exit 77
}
