#!/usr/bin/env bash
# Builds from scratch and runs every test: the format check; the Windows build (cross-built with
# mingw-w64, its tests run under Wine, then packaged); the web build (Emscripten; its tests run
# under Node and, for the page, in headless Chromium); the normal build's tests (g++), then the
# same tests built by clang with AddressSanitizer and UndefinedBehaviorSanitizer, both of which
# also run the Windows program and its installer under Wine. Passing tests are kept out of the output (the
# full logs stay in build/test-logs/); failures show with their output, and the last line sums
# up the four builds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/packages.sh

bash scripts/deps.sh "${build_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}" \
    "${web_packages[@]}"
bash scripts/check_format.sh

logs="$root/build/test-logs"
mkdir -p "$logs"

# CTest's progress lines for tests that start and pass; everything else (failures with their
# output, skips, CTest's own summary) goes through.
quiet_passes() {
    grep -Ev '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' || true
}

# The Linux builds' end-to-end tests run what the Windows build made.
windows_exe="$root/build/windows/app/unicorn.exe"

passed=0 failed=0 skipped=0 status=0
for preset in windows web release asan; do
    echo "== $preset build"
    configure_args=()
    if [ "$preset" = release ] || [ "$preset" = asan ]; then
        windows_installer=$(compgen -G "$root/build/windows/unicorn-*-win64.exe" | head -n 1)
        configure_args=(-DUNICORN_WINDOWS_EXE="$windows_exe"
            -DUNICORN_WINDOWS_INSTALLER="$windows_installer")
    fi
    cmake --preset "$preset" --fresh "${configure_args[@]}" >"$logs/$preset-configure.log" 2>&1 ||
        { cat "$logs/$preset-configure.log"; exit 1; }
    if ! cmake --build --preset "$preset" >"$logs/$preset-build.log" 2>&1; then
        tail -n 80 "$logs/$preset-build.log"
        echo "The $preset build failed; the whole log is $logs/$preset-build.log"
        exit 1
    fi

    echo "== $preset tests"
    if [ "$preset" = windows ]; then
        # The ZIP and the installer, which the Linux builds' tests install under Wine.
        if ! cpack --preset windows >"$logs/windows-package.log" 2>&1; then
            tail -n 40 "$logs/windows-package.log"
            echo "Packaging the Windows build failed; the whole log is $logs/windows-package.log"
            exit 1
        fi
    fi

    set +e
    ctest --preset "$preset" 2>&1 | tee "$logs/$preset-tests.log" | quiet_passes
    ctest_status=${PIPESTATUS[0]}
    set -e

    # "100% tests passed, 0 tests failed out of 790"; skipped tests count as passed there.
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' \
        "$logs/$preset-tests.log" | tail -n 1 || true)
    if [ -z "$summary" ] || [ "$ctest_status" -ne 0 ]; then status=1; fi
    if [ -n "$summary" ]; then
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        these_failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
        these_skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' \
            "$logs/$preset-tests.log" || true)
        failed=$((failed + these_failed))
        skipped=$((skipped + these_skipped))
        passed=$((passed + total - these_failed - these_skipped))
    else
        echo "CTest gave no summary for the $preset build; its log is $logs/$preset-tests.log"
    fi
done

echo
if [ "$skipped" -gt 0 ]; then
    echo "$passed passed, $skipped skipped, $failed failed"
else
    echo "$passed passed, $failed failed"
fi
exit "$status"
