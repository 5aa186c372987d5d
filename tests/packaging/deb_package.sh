#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from the build folder into a folder of
# its own, its control fields, every file it holds and nothing else, the icons' sizes, and the
# unpacked programs run from a temporary root.
#   deb_package.sh CPACK-CONFIG VERSION
set -uo pipefail
config=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cpack --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$work/out/qor-file-manager_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  ls "$work/out"
  echo "FAIL: no $deb"
  exit 1
fi

# Control fields; the dependencies come from the programs' shared libraries.
[ "$(dpkg-deb -f "$deb" Package)" = qor-file-manager ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 'libstdc++6' libwxgtk3.2 libwxgtk-webview3.2; do
  [[ ", $depends" == *", $lib"* ]] || fail "Depends lacks $lib: $depends"
done

# Every file, with its mode: what a user installs, and nothing else (no libraries, headers or
# tests of the build).
expected="-rwxr-xr-x ./usr/bin/QorFileManager
-rwxr-xr-x ./usr/bin/qor-demo-card
-rwxr-xr-x ./usr/bin/qor-panel-sim
-rwxr-xr-x ./usr/bin/qorfm
-rw-r--r-- ./usr/share/applications/qor-file-manager.desktop
-rw-r--r-- ./usr/share/bash-completion/completions/qorfm
-rw-r--r-- ./usr/share/doc/qor-file-manager/changelog.gz
-rw-r--r-- ./usr/share/doc/qor-file-manager/copyright
-rw-r--r-- ./usr/share/doc/qor-file-manager/examples/qorfm-collect.service
-rw-r--r-- ./usr/share/doc/qor-file-manager/examples/qorfm-collect.timer
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/qor-file-manager.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/qor-file-manager.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/qor-file-manager.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/qor-file-manager.png
-rw-r--r-- ./usr/share/man/man1/QorFileManager.1.gz
-rw-r--r-- ./usr/share/man/man1/qor-demo-card.1.gz
-rw-r--r-- ./usr/share/man/man1/qor-panel-sim.1.gz
-rw-r--r-- ./usr/share/man/man1/qorfm.1.gz
-rw-r--r-- ./usr/share/qor-file-manager/QorFileManager.htb"
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort)
if [ "$got" != "$(sort <<<"$expected")" ]; then
  fail "the package's files differ from the expected ones:"
  diff <(sort <<<"$expected") <(echo "$got")
fi
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print "FAIL: folder " $6 " is " $1; bad = 1 } END { exit bad }' ||
  failures=$((failures + 1))
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print "FAIL: " $6 " belongs to " $2; bad = 1 } END { exit bad }' ||
  failures=$((failures + 1))

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }

# Each icon is a PNG of the size its folder names (width and height in the IHDR chunk).
for size in 32 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/qor-file-manager.png
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  expected_header=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
  [ "$header" = "$expected_header" ] || fail "$png is no ${size}x${size} PNG ($header)"
done

# The help book holds the pages, where the program looks when it is not beside it.
if ! (cd "$work" && cmake -E tar tf "$root/usr/share/qor-file-manager/QorFileManager.htb") | grep -x main-window.html >/dev/null; then
  fail "the help book lacks main-window.html"
fi

# The stripped programs still find every library they need.
for program in QorFileManager qorfm qor-panel-sim qor-demo-card; do
  if ldd "$root/usr/bin/$program" | grep 'not found' >/dev/null; then
    fail "$program lacks libraries: $(ldd "$root/usr/bin/$program" | grep 'not found')"
  fi
done
out=$("$root/usr/bin/qor-demo-card" "$work/card" 2>&1) || fail "qor-demo-card: $out"
[ -f "$work/card/DATALOG.CSV" ] || fail "qor-demo-card wrote no DATALOG.CSV"

if command -v desktop-file-validate >/dev/null 2>&1; then
  out=$(desktop-file-validate "$root/usr/share/applications/qor-file-manager.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
fi

# The unpacked qorfm tells its version and its commands.
out=$("$root/usr/bin/qorfm" --version 2>&1)
status=$?
[ $status -eq 0 ] && [ "$out" = "qorfm $version" ] || fail "qorfm --version: exit $status, output: $out"
out=$("$root/usr/bin/qorfm" help 2>"$work/help.err")
status=$?
if [ $status -ne 0 ]; then
  fail "qorfm help: exit $status, stderr: $(cat "$work/help.err")"
else
  for command in identify ls rm rename backup get move records tftp-get collect; do
    grep -qw -- "$command" <<<"$out" || fail "qorfm help does not describe $command"
  done
fi

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors"; }
fi

if [ $failures -ne 0 ]; then
  echo "deb_package: $failures failed"
  exit 1
fi
echo "deb_package: $deb as expected"
