#!/usr/bin/env bash
# Test: builds the Debian package from the build folder and checks it as a
# user's machine would see it: its name, file list and computed dependencies,
# the unpacked program's version, that `kelvane` needs no Qt (and, with the
# libraries linked in, little but the C and C++ runtime), finds its window
# program and loads libmdb for an Access file, that the licence, the ids and the maintainer are the real
# ones, and lintian, desktop-file-validate and appstreamcli on what it
# installs.
# Usage: check-package.sh BUILD_DIR VERSION APP_ID LICENSE
set -euo pipefail
build="$1"
version="$2"
app_id="$3"
license="$4"

for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-package: $tool is missing; run scripts/install-deps.sh" >&2
    exit 1
  fi
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvane-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

# -B keeps the package and CPack's staging out of the build folder.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb="$scratch/out/kelvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$scratch/out")"

# Regular files only: directories follow from them.
expected="$(sort <<EOF_FILES
./usr/bin/kelvane
./usr/libexec/kelvane/kelvane-window
./usr/share/applications/$app_id.desktop
./usr/share/bash-completion/completions/kelvane
./usr/share/doc/kelvane/changelog.gz
./usr/share/doc/kelvane/copyright
./usr/share/icons/hicolor/128x128/apps/kelvane.png
./usr/share/icons/hicolor/16x16/apps/kelvane.png
./usr/share/icons/hicolor/256x256/apps/kelvane.png
./usr/share/icons/hicolor/32x32/apps/kelvane.png
./usr/share/icons/hicolor/48x48/apps/kelvane.png
./usr/share/icons/hicolor/64x64/apps/kelvane.png
./usr/share/icons/hicolor/scalable/apps/kelvane.svg
./usr/share/man/man1/kelvane.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
EOF_FILES
)"
actual="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)"
if [ "$actual" != "$expected" ]; then
  diff -u <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the package's file list differs from the expected one (- expected, + packaged)"
fi

# dpkg-shlibdeps, not a hand-written list, names the linked libraries;
# libmdb, loaded when an Access file is opened, gets its line from its own
# package's shlibs file.
depends="$(dpkg-deb --field "$deb" Depends)"
for library in libc6 libqt6widgets6 libmdb3; do
  grep -q -E "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
said="$(env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH "$root/usr/bin/kelvane" --version)"
[ "$said" = "kelvane $version" ] || fail "the unpacked kelvane --version says \"$said\""

# The command line stands without Qt; only the window program needs it.
# ldd's output is read whole first: grep -q stops at the first match, and
# an ldd still writing would then die of SIGPIPE and, under pipefail, fail.
libraries="$(ldd "$root/usr/bin/kelvane")"
if grep -q 'libQt' <<<"$libraries"; then
  fail "kelvane links Qt: $(grep libQt <<<"$libraries" | tr -s ' \t' ' ')"
fi
libraries="$(ldd "$root/usr/libexec/kelvane/kelvane-window")"
grep -q 'libQt6Widgets' <<<"$libraries" || fail "kelvane-window does not link Qt Widgets"

# Built with the third-party libraries linked in (the default), `kelvane`
# starts with no library but C's and C++'s, as a hello world does, and zlib
# and Expat, which Debian wants shared (cmake/libraries.cmake).
if grep -q -x 'KELVANE_STATIC_LIBRARIES:BOOL=ON' "$build/CMakeCache.txt"; then
  runtime='^(linux-vdso\.so\.1|libz\.so\.1|libexpat\.so\.1|libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|/.*/ld-linux[^/]*\.so\.[0-9]+)$'
  others="$(ldd "$root/usr/bin/kelvane" | awk '{ print $1 }' | grep -v -E "$runtime" || true)"
  [ -z "$others" ] || fail "kelvane links more than the C and C++ runtime, zlib and Expat: $(tr '\n' ' ' <<<"$others")"
fi

# The unpacked kelvane finds the window program beside itself, wherever the
# package's tree lies, and runs a table in it (drawn offscreen).
run="$scratch/run"
mkdir "$run"
printf 'v 1\n' >"$run/p.par"
printf 'fname,line,item,cntnt\np.par,1,1,2\n' >"$run/plan.csv"
(cd "$run" && env -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH DISPLAY=:99 QT_QPA_PLATFORM=offscreen \
  timeout 120 "$root/usr/bin/kelvane" DB=plan.csv T=0 GO '!') >"$scratch/window.log" 2>&1 ||
  { cat "$scratch/window.log" >&2; fail "the unpacked kelvane did not run a table in its window"; }
[ "$(cat "$run/p.par")" = "v 2" ] || fail "the window's run left p.par as: $(cat "$run/p.par")"

# The unpacked kelvane loads libmdb for an Access file: an unknown table is
# answered with the file's own tables.
cp "$(dirname "$(dirname "$(realpath "$0")")")/tests/data/params.mdb" "$run/"
said="$(cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH \
  timeout 60 "$root/usr/bin/kelvane" DB=params.mdb CL=nosuch T=0 GO 2>&1 || true)"
grep -q '"cdypflan"' <<<"$said" || fail "the unpacked kelvane did not read the Access file: $said"

# The licence of the project's own code, the same in the copyright file (its
# "Files: *" paragraph), the metainfo and the source's LICENSE; ids and
# addresses that are no placeholders.
copyright="$root/usr/share/doc/kelvane/copyright"
own_license="$(awk '/^Files: \*$/ { own = 1; next } own && /^License:/ { print $2; exit }' "$copyright")"
[ "$own_license" = "$license" ] || fail "the copyright file gives the project's files \"$own_license\", not $license"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
grep -q -x "  <project_license>$license</project_license>" "$metainfo" ||
  fail "the metainfo's project_license is not $license"
grep -q -x "  <id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
source_dir="$(dirname "$(dirname "$(realpath "$0")")")"
grep -q "Apache License" "$source_dir/LICENSE" && grep -q "Version 2.0" "$source_dir/LICENSE" ||
  fail "LICENSE is not the Apache License 2.0 that $license names"
maintainer="$(dpkg-deb --field "$deb" Maintainer)"
for field in "$maintainer" "$app_id" "$(dpkg-deb --field "$deb" Homepage)"; do
  if grep -q -i -E 'example\.(org|com|net)|\.example\b|placeholder|proprietary' <<<"$field"; then
    fail "a placeholder in the package: $field"
  fi
done
grep -q -F "<$(sed 's/.*<\(.*\)>.*/\1/' <<<"$maintainer")>" "$source_dir/packaging/changelog" ||
  fail "the changelog is not signed by the maintainer, $maintainer"
cmp -s "$root/usr/share/bash-completion/completions/kelvane" "$source_dir/packaging/kelvane.bash" ||
  fail "the packaged bash completion is not packaging/kelvane.bash"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" >"$scratch/desktop.log" 2>&1 || true
if [ -s "$scratch/desktop.log" ]; then
  cat "$scratch/desktop.log" >&2
  fail "desktop-file-validate complains"
fi
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" \
  >"$scratch/appstream.log" 2>&1 || { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate fails"; }

# Errors fail the test; warnings are shown for whoever reads the log.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
echo "check-package: $(basename "$deb") is sound"
