#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds, and then starts the program (run) or runs
# every test (test); or builds the Debian package zvl_<version>_<arch>.deb (package).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build_dir=${ZVL_BUILD_DIR:-build}

# debian/control lists the same as Build-Depends.
build_packages=(cmake g++ make qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libmariadb-dev libsimpleini-dev pkg-config libxcb1-dev
    qtkeychain-qt6-dev)
# libsecret: loaded by QtKeychain at run time to reach the keyring.
run_packages=(qt6-gtk-platformtheme libqt6svg6 libqt6charts6 qt6-wayland qt6-translations-l10n libsecret-1-0)
# The tests start their own MariaDB server, X servers with and without a notification area, a
# headless Wayland compositor, network namespaces with TUN devices, and private D-Bus daemons
# with NetworkManager's stand-in and a StatusNotifierItem panel.
test_packages=(mariadb-server xvfb trayer xdotool x11-utils imagemagick iproute2 fonts-dejavu-core
    dbus-daemon python3-dbusmock strace)
test_packages+=(weston)
# Real X11 panels and a notification service; each starts without its recommends.
test_packages+=(xfce4-panel xfconf lxqt-panel tint2 dunst dbus-bin)
# A faked wall clock for the program alone, in the billing-period scenario.
test_packages+=(faketime)
# KDE Plasma's shell with the parts of a session its notification area needs; plasma-pa, or the
# shell's notification service never answers.
test_packages+=(plasma-desktop plasma-pa kwin-x11 kded5 kactivitymanagerd)
# Real Wayland panels: waybar on a headless sway with mako, a virtual pointer built against
# libwayland, and GNOME Shell with the AppIndicator extension and its own notification service.
test_packages+=(sway swaybg waybar mako-notifier grim libwayland-dev)
test_packages+=(gnome-shell gnome-shell-extension-appindicator gjs dconf-cli dconf-service)
# The keyring the database password is kept in, on a private bus.
test_packages+=(gnome-keyring)
# The cluster test: MariaDB's Galera engine, and rsync, with which a joining node copies the data.
test_packages+=(galera-4 rsync)
# Its real prompt, answered on an X server of the test's own, for a keyring that is locked.
test_packages+=(gcr)
# Checking the installed tree, and the package the end-to-end suite unpacks and lintian checks.
test_packages+=(desktop-file-utils appstream man-db debhelper dpkg-dev lintian)
# Window managers the windows are brought back under, the launcher of desktop entries, dark themes.
test_packages+=(xfwm4 libgtk-3-bin gnome-themes-extra qt6-gtk-platformtheme breeze)
# The command line's clients: a fixed date for the program, the status-bar programs that run
# `zvl status`, tesseract reading what they draw, and LibreOffice Calc opening the report.
test_packages+=(faketime libfaketime i3blocks polybar tesseract-ocr tesseract-ocr-eng libreoffice-calc-nogui)
# The code checks (format, clang-tidy) run as tests.
test_packages+=(clang-format clang-tidy)
# The benchmarks: vnstatd as the reference for the CPU of a second, valgrind to count instructions.
test_packages+=(vnstat valgrind)
package_packages=(debhelper dpkg-dev lintian)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
}

# The end-to-end tests drive real desktops, bars and servers: one that fails on a loaded machine
# runs once more, alone, and the first failure stays in the output. A unit test that fails, or an
# end-to-end test that fails twice, fails the command.
main_tests() {
    if ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600; then
        return 0
    fi
    local failed="$build_dir/Testing/Temporary/LastTestsFailed.log"
    [[ -s $failed ]] || return 1
    if grep -qv '^[0-9]*:e2e_' "$failed"; then
        return 1
    fi
    echo "End-to-end tests that failed once, run again alone: $(cut -d: -f2 "$failed" | tr '\n' ' ')"
    ctest --test-dir "$build_dir" --output-on-failure --timeout 600 --rerun-failed
}

# Extra arguments go to CMake's configure step.
build() {
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build_dir" -j "$(nproc)"
}

case "$mode" in
run)
    install_missing "${build_packages[@]}" "${run_packages[@]}"
    build
    exec "$build_dir/zvl"
    ;;
test)
    install_missing "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
    # A new compiler warning fails the test command.
    build -DZVL_WERROR=ON
    main_tests
    # The unit and widget tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
    sanitize_dir="$build_dir-sanitize"
    cmake -S . -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVL_SANITIZE=ON -DZVL_END_TO_END=OFF \
        -DZVL_BENCH=OFF >/dev/null
    cmake --build "$sanitize_dir" -j "$(nproc)"
    ctest --test-dir "$sanitize_dir" --output-on-failure -j "$(nproc)" --timeout 600
    # The suites where a second thread runs (the database's) and the recorder that hands it
    # periods, built with ThreadSanitizer.
    thread_dir="$build_dir-tsan"
    thread_suites=(tst_periodwriter tst_hungserver tst_stopwatch tst_stopwatchfiles tst_recorder)
    cmake -S . -B "$thread_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVL_SANITIZE=thread -DZVL_END_TO_END=OFF \
        -DZVL_BENCH=OFF >/dev/null
    cmake --build "$thread_dir" -j "$(nproc)" --target "${thread_suites[@]}"
    # The suites start their servers through QProcess, which forks beside the database thread.
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/tests/support/tsan-suppressions.txt" \
        ctest --test-dir "$thread_dir" --output-on-failure -j "$(nproc)" --timeout 600 \
        -R "^($(IFS='|'; echo "${thread_suites[*]}"))\$"
    ;;
package)
    install_missing "${build_packages[@]}" "${package_packages[@]}"
    out="$build_dir/package"
    log="$out/build.log"
    mkdir -p "$out"
    echo "Building the package (log: $log)"
    if ! deb=$(bash scripts/build-package.sh "$out" >"$log" 2>&1 && tail -n 1 "$log"); then
        tail -n 30 "$log"
        exit 1
    fi
    lintian --pedantic --fail-on error,warning "$deb"
    echo "$deb"
    ;;
*)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
