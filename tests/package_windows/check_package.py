#!/usr/bin/python3
"""Checks what a Windows user gets from this build's cpack.

  zip        the ZIP: one top folder holding exactly the program, its art, the licence and
             the read-me, the art byte for byte as shipped; the program a console program
             whose embedded manifest declares it DPI-aware
  installer  the NSIS installer run silently under Wine into a fresh prefix: the files in
             Program Files, the Start-menu shortcut starting the program in the folder that
             holds its art, the uninstaller registered; then the uninstaller run silently:
             files, shortcut, its folder and the registration gone
  development  the facility installed for mingw-w64 users (cmake --install --component
             development), and the example program built against it with the toolchain

Usage: check_package.py zip|installer --cpack CPACK --config CPackConfig.cmake
                        --assets ASSETS_DIR --work WORK_DIR
       check_package.py development --cmake CMAKE --build BUILD_DIR --toolchain FILE
                        --example EXAMPLE_DIR --work WORK_DIR
"""

import argparse
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

ART = ["background.bmp", "unicorn1.bmp", "unicorn2.bmp"]
RUNTIME_FILES = sorted(["unicorn.exe", *ART, "LICENSE.txt", "README.txt"])
TEXTS = ["LICENSE.txt", "README.txt"]
INSTALL_FOLDER = "Unicorn"  # under C:\Program Files
START_MENU_FOLDER = "Unicorn"
SHORTCUT = "Unicorn.lnk"
UNINSTALL_KEY = r"[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Unicorn]"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_cpack(args, generator):
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    result = subprocess.run(
        [args.cpack, "--config", args.config, "-G", generator, "-B", str(work)],
        capture_output=True, text=True)
    check(result.returncode == 0,
          f"cpack -G {generator} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    suffix = {"ZIP": ".zip", "NSIS": ".exe"}[generator]
    made = sorted(work.glob(f"unicorn-*-win64{suffix}"))
    check(len(made) == 1, f"cpack -G {generator} made {made}, not one unicorn-*-win64{suffix}")
    return made[0]


def check_pe_x86_64(data, what):
    # DOS header, then at e_lfanew the PE signature and the COFF header's machine field.
    check(len(data) >= 0x40 and data[:2] == b"MZ", f"{what} is not an executable (no MZ)")
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    check(pe_offset <= len(data) - 6 and data[pe_offset:pe_offset + 4] == b"PE\0\0",
          f"{what} has no PE header")
    (machine,) = struct.unpack_from("<H", data, pe_offset + 4)
    check(machine == 0x8664, f"{what} is for machine {machine:#x}, not x86-64 (0x8664)")


def check_runtime_files(read, assets, where):
    """read(name) gives a shipped file's bytes."""
    check_pe_x86_64(read("unicorn.exe"), f"{where}unicorn.exe")
    for name in ART:
        shipped = (pathlib.Path(assets) / name).read_bytes()
        check(read(name) == shipped, f"{where}{name} differs from assets/{name}")
    for name in TEXTS:
        text = read(name)
        check(len(text) > 0, f"{where}{name} is empty")
        lone = text.replace(b"\r\n", b"")
        check(b"\n" not in lone and b"\r" not in lone,
              f"{where}{name} has line ends other than CRLF")


def check_zip(args):
    package = run_cpack(args, "ZIP")
    top = package.stem
    with zipfile.ZipFile(package) as archive:
        files = sorted(n for n in archive.namelist() if not n.endswith("/"))
        expected = sorted(f"{top}/{name}" for name in RUNTIME_FILES)
        check(files == expected, f"{package.name} holds {files}, expected {expected}")
        check_runtime_files(lambda name: archive.read(f"{top}/{name}"), args.assets,
                            f"{package.name}: {top}/")
        check_console_and_dpi_aware(archive.read(f"{top}/unicorn.exe"), "unicorn.exe")


# --- What Windows reads from the program's PE headers before it runs: the subsystem, and the
# manifest among its resources (type RT_MANIFEST 24, id 1 for an exe).

RT_MANIFEST = 24
SUBSYSTEM_CONSOLE = 3
XML_V3 = "{urn:schemas-microsoft-com:asm.v3}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def pe_layout(data, what):
    """The optional header's offset and the sections (virtual address, size, file offset)."""
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    coff = pe_offset + 4
    sections_count, optional_size = struct.unpack_from("<H12xH", data, coff + 2)
    optional = coff + 20
    check(optional_size >= 128 + 8 and optional + optional_size <= len(data),
          f"{what}: optional header too short")
    (magic,) = struct.unpack_from("<H", data, optional)
    check(magic == 0x20B, f"{what}: not a PE32+ image (magic {magic:#x})")
    sections = []
    for k in range(sections_count):
        at = optional + optional_size + 40 * k
        check(at + 40 <= len(data), f"{what}: section table runs past the end")
        virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        sections.append((address, max(virtual_size, raw_size), raw_offset, raw_size))
    return optional, sections


def file_offset(sections, rva, size, what):
    for address, span, raw_offset, raw_size in sections:
        if address <= rva and rva - address + size <= min(span, raw_size):
            return raw_offset + (rva - address)
    raise Failure(f"{what}: {size} bytes at {rva:#x} lie in no section")


def manifest_of(data, what):
    optional, sections = pe_layout(data, what)
    # The resource table is data directory 2; PE32+ data directories start at 112.
    resource_rva, resource_size = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
    check(resource_size > 0, f"{what} has no resources, so no manifest")
    base = file_offset(sections, resource_rva, resource_size, what)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for k in range(named + numbered):
            yield struct.unpack_from("<II", data, base + directory + 16 + 8 * k)

    def only_child(directory, want_id, level):
        for name, target in entries(directory):
            if want_id is None or name == want_id:
                return target
        raise Failure(f"{what}: no {level} {want_id} among the resources")

    types = 0
    manifests = only_child(types, RT_MANIFEST, "resource type")
    check(manifests & 0x80000000, f"{what}: manifest type entry is not a directory")
    languages = only_child(manifests & 0x7FFFFFFF, 1, "manifest")
    check(languages & 0x80000000, f"{what}: manifest 1 is not a directory")
    leaf = only_child(languages & 0x7FFFFFFF, None, "language")
    check(not leaf & 0x80000000, f"{what}: manifest language entry is not data")
    data_rva, size = struct.unpack_from("<II", data, base + leaf)
    at = file_offset(sections, data_rva, size, what)
    return data[at:at + size], optional


def check_console_and_dpi_aware(data, what):
    check_pe_x86_64(data, what)
    text, optional = manifest_of(data, what)
    (subsystem,) = struct.unpack_from("<H", data, optional + 68)
    check(subsystem == SUBSYSTEM_CONSOLE,
          f"{what}: subsystem {subsystem}, not a console program ({SUBSYSTEM_CONSOLE})")
    settings = ElementTree.fromstring(text).find(f"{XML_V3}application/{XML_V3}windowsSettings")
    check(settings is not None, f"{what}: the manifest has no windowsSettings")
    aware = settings.findtext(f"{SETTINGS_2005}dpiAware", "").strip().lower()
    awareness = settings.findtext(f"{SETTINGS_2016}dpiAwareness", "")
    # Windows 10 1607 and later read dpiAwareness, earlier ones dpiAware: both must say so,
    # or a scaled display stretches our 240 x 160 pixels.
    check(aware in ("true", "true/pm", "per monitor"),
          f"{what}: dpiAware is {aware!r}, so older Windows would stretch the window")
    check("permonitorv2" in awareness.lower().replace(" ", "").split(","),
          f"{what}: dpiAwareness is {awareness!r}, not PerMonitorV2")


# --- Shell links, as Windows writes them (.lnk): a fixed header, an optional item ID list, an
# optional LinkInfo with the target's local path, then counted strings chosen by flags.

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
IS_UNICODE = 0x80
HEADER_SIZE = 0x4C
VOLUME_ID_AND_LOCAL_BASE_PATH = 1


class Reader:
    def __init__(self, data):
        self.data = data

    def take(self, offset, size, what):
        check(0 <= offset and size >= 0 and size <= len(self.data) - offset,
              f"shortcut: {what} runs past the end of the file")
        return self.data[offset:offset + size]

    def u16(self, offset, what):
        return struct.unpack("<H", self.take(offset, 2, what))[0]

    def u32(self, offset, what):
        return struct.unpack("<I", self.take(offset, 4, what))[0]

    def c_string(self, offset, end, what):
        check(0 <= offset < end <= len(self.data), f"shortcut: {what} outside its block")
        stop = self.data.find(b"\0", offset, end)
        check(stop >= 0, f"shortcut: {what} is not terminated")
        return self.data[offset:stop].decode("latin-1")


def read_shortcut(data):
    """The target path and working folder a .lnk names."""
    r = Reader(data)
    check(r.u32(0, "header size") == HEADER_SIZE, "shortcut: not a shell link header")
    flags = r.u32(0x14, "link flags")
    at = HEADER_SIZE
    if flags & HAS_ID_LIST:
        at += 2 + r.u16(at, "item ID list size")
    target = None
    if flags & HAS_LINK_INFO:
        info_size = r.u32(at, "LinkInfo size")
        end = at + info_size
        r.take(at, info_size, "LinkInfo")
        info_flags = r.u32(at + 8, "LinkInfo flags")
        if info_flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
            base = r.c_string(at + r.u32(at + 16, "local base path offset"), end,
                              "local base path")
            suffix = r.c_string(at + r.u32(at + 24, "common path suffix offset"), end,
                                "common path suffix")
            target = base + suffix
        at = end
    strings = {}
    char_size = 2 if flags & IS_UNICODE else 1
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if flags & flag:
            count = r.u16(at, "string length")
            raw = r.take(at + 2, count * char_size, "string")
            # Wine counts a terminating null in the length; Windows does not.
            strings[flag] = raw.decode("utf-16-le" if char_size == 2 else "latin-1").rstrip("\0")
            at += 2 + count * char_size
    return target, strings.get(HAS_WORKING_DIR)


# --- Wine


def wine_environment(prefix):
    env = dict(os.environ)
    # Whatever display the caller has is left alone: the silent installer needs none.
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.update(WINEPREFIX=str(prefix), WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    return env


def wine(prefix, *command):
    env = wine_environment(prefix)
    result = subprocess.run(["wine", *command], env=env, capture_output=True, text=True,
                            timeout=240)
    check(result.returncode == 0,
          f"wine {' '.join(command)} ended with {result.returncode}:\n"
          f"{result.stdout}{result.stderr}")
    # An NSIS uninstaller copies itself to a temporary folder and runs from there, so the
    # process wine waited for is not the last one: wait for the prefix's server to end, which
    # also writes the registry files out.
    subprocess.run(["wineserver", "-w"], env=env, timeout=240, check=True)


def host_path(prefix, windows_path):
    check(windows_path[:3].upper() == "C:\\", f"{windows_path} is not on drive C:")
    return prefix / "drive_c" / pathlib.PurePosixPath(*windows_path[3:].split("\\"))


def start_menu_folders(prefix):
    """Where a Start-menu folder may be: for all users, or for the one user."""
    drive = prefix / "drive_c"
    roots = [drive / "ProgramData/Microsoft/Windows/Start Menu/Programs"]
    roots += sorted(drive.glob("users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"))
    return [root / START_MENU_FOLDER for root in roots]


def registry_text(prefix):
    return (prefix / "system.reg").read_text(encoding="utf-8", errors="replace")


def check_installer(args):
    installer = run_cpack(args, "NSIS")
    prefix = pathlib.Path(tempfile.mkdtemp(prefix="unicorn-installer-"))
    try:
        wine(prefix, str(installer), "/S")

        folder = prefix / "drive_c" / "Program Files" / INSTALL_FOLDER
        check(folder.is_dir(), f"nothing installed in C:\\Program Files\\{INSTALL_FOLDER}")
        installed = sorted(p.name for p in folder.iterdir())
        expected = sorted([*RUNTIME_FILES, "Uninstall.exe"])
        check(installed == expected, f"installed {installed}, expected {expected}")
        check_runtime_files(lambda name: (folder / name).read_bytes(), args.assets,
                            f"C:\\Program Files\\{INSTALL_FOLDER}\\")

        menus = [m for m in start_menu_folders(prefix) if m.is_dir()]
        check(len(menus) == 1, f"expected one Start-menu folder {START_MENU_FOLDER}, found {menus}")
        shortcut = menus[0] / SHORTCUT
        check(shortcut.is_file(), f"no {SHORTCUT} in {menus[0]}: {os.listdir(menus[0])}")
        target, working = read_shortcut(shortcut.read_bytes())
        program_folder = f"C:\\Program Files\\{INSTALL_FOLDER}"
        check(target is not None and target.lower() == f"{program_folder}\\unicorn.exe".lower(),
              f"{SHORTCUT} points at {target!r}")
        check(working is not None and working.rstrip("\\").lower() == program_folder.lower(),
              f"{SHORTCUT} starts in {working!r}, not {program_folder}")
        for name in ART:
            check((host_path(prefix, working) / name).is_file(),
                  f"{SHORTCUT}'s working folder {working} has no {name}")
        check(UNINSTALL_KEY in registry_text(prefix),
              "the uninstaller is not in Windows' list of programs")

        wine(prefix, f"{program_folder}\\Uninstall.exe", "/S")
        if folder.exists():
            raise Failure(f"after uninstalling, {program_folder} still holds "
                          f"{os.listdir(folder)}")
        left = [m for m in start_menu_folders(prefix) if m.exists()]
        check(not left, f"after uninstalling, the Start-menu folder is still there: {left}")
        check(UNINSTALL_KEY not in registry_text(prefix),
              "after uninstalling, it is still in Windows' list of programs")
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_environment(prefix),
                       capture_output=True)
        shutil.rmtree(prefix, ignore_errors=True)


def run(command, what):
    result = subprocess.run(command, capture_output=True, text=True, timeout=600)
    check(result.returncode == 0,
          f"{what} failed ({result.returncode}):\n{result.stdout}{result.stderr}")


def check_development(args):
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    prefix, example = work / "prefix", work / "example"
    run([args.cmake, "--install", args.build, "--component", "development",
         "--prefix", str(prefix)], "installing the development component")
    package_dir = prefix / "lib/cmake/unicorn_gfx"
    check((package_dir / "unicorn_gfxConfig.cmake").is_file(), f"no CMake package in {package_dir}")
    # The toolchain looks for packages under the mingw-w64 root only, so the package is named
    # directly, as a user installing elsewhere would.
    run([args.cmake, "-S", args.example, "-B", str(example), "--toolchain", args.toolchain,
         f"-Dunicorn_gfx_DIR={package_dir}", "-DCMAKE_BUILD_TYPE=Release"],
        "configuring the example against the installed facility")
    run([args.cmake, "--build", str(example)], "building the example")
    programs = sorted(example.glob("*.exe"))
    check(len(programs) == 1, f"the example's build made {programs}, not one program")
    check_pe_x86_64(programs[0].read_bytes(), programs[0].name)


def main():
    parser = argparse.ArgumentParser()
    checks = {"zip": check_zip, "installer": check_installer, "development": check_development}
    parser.add_argument("what", choices=list(checks))
    for option in ("cpack", "config", "assets", "cmake", "build", "toolchain", "example"):
        parser.add_argument(f"--{option}")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    try:
        checks[args.what](args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
