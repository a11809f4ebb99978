#!/usr/bin/env bash
# Installs whichever of the named Debian packages are missing: as root, or through sudo where it
# needs no password (or asks a sudoer for one at a terminal). Prints one line for the install; apt's own
# output goes to a log, shown only when the install fails. Without a way to become root it says
# which packages are missing and the command that installs them, and fails.
set -euo pipefail

missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install_command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
cannot_install() {
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "$1 Install them as root with this command, then run this script again:" >&2
    echo "    $install_command" >&2
    exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || cannot_install "You are not root, and sudo is not installed."
    if ! sudo -n true 2>/dev/null; then
        # A password is asked only of a member of the groups Debian's sudoers admits, and only
        # where someone can type it: never from a script's empty input.
        [ -t 0 ] && id -Gn | grep -qwE 'sudo|admin|wheel' ||
            cannot_install "You are not root, and sudo would need a password or does not admit you."
        echo "Installing needs root: sudo asks for your password."
        sudo -v 2>/dev/null || cannot_install "sudo did not let $(id -un) install packages."
    fi
    as_root=(sudo -n)
fi

log="$(mktemp "${TMPDIR:-/tmp}/unicorn-apt-XXXXXX.log")"
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
if { "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update &&
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 \
        install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    rm -f "$log"
    exit 0
fi
echo "Installing the packages failed; apt's output is in $log. Its last lines:" >&2
tail -n 15 "$log" >&2
exit 1
