#!/usr/bin/env bash
# Checks the install of a built tree ($1, default build/): `cmake --install` under another
# prefix and the Debian package from `cpack -G DEB`, unpacked with `dpkg -x` into a scratch
# root. From there the programs must start with nothing of the build tree around them,
# the header must build a program against libpixwell.so, and the package must name its
# libraries' packages.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

# A bare environment: only the run path can lead the programs to libpixwell.so.
run() { env -i HOME="$scratch/home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@"; }
mkdir -p "$scratch/home"

check_tree() {  # $1 the installed prefix
  local prefix=$1 f
  for f in bin/karvel bin/karvel-cli include/pixwell/pixwell.h include/pixwell/engine.h \
    share/applications/karvel.desktop share/icons/hicolor/256x256/apps/karvel.png \
    share/icons/hicolor/scalable/apps/karvel.svg share/bash-completion/completions/karvel-cli; do
    [ -e "$prefix/$f" ] || fail "$prefix: $f is missing"
  done
  ls "$prefix"/lib*/libpixwell.so.1 >/dev/null 2>&1 || ls "$prefix"/lib/*/libpixwell.so.1 \
    >/dev/null 2>&1 || fail "$prefix: libpixwell.so.1 is missing"
  run "$prefix/bin/karvel-cli" --version | grep -q '^karvel-cli [0-9]' ||
    fail "$prefix: karvel-cli does not start"
  ldd "$prefix/bin/karvel" | grep -q "libpixwell.so.1 => $prefix/" ||
    fail "$prefix: karvel does not find libpixwell.so through its run path"
  # The window waits for the user; still running after two seconds counts as started.
  local status=0
  run timeout 2 "$prefix/bin/karvel" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 124 ] || fail "$prefix: karvel ended with status $status"
}

cmake --install "$build" --prefix "$scratch/opt/karvel" >/dev/null
check_tree "$scratch/opt/karvel"

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/out/*.deb)
dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root/usr"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libstdc++6; do
  [[ $depends == *"$p "* ]] || fail "the package does not depend on $p: $depends"
done
[[ $depends != *-dev* ]] || fail "the package depends on a development package: $depends"

# The installed header builds a program that calls the exports.
cat >"$scratch/use.cpp" <<'CPP'
#include <pixwell/pixwell.h>
int main() {
  pixwell::Ref<pixwell::TDevice> device(pixwell::TDevice::Create());
  pixwell::Ref<pixwell::TTexture> texture;
  return BD3DXCreateTexture(device.Get(), 8, 8, 0, 0, pixwell::D3DFMT_DXT1, pixwell::D3DPOOL_MANAGED,
                            texture.Put()) == 0 && texture->GetLevelCount() == 4 ? 0 : 1;
}
CPP
lib=$(dirname "$(ls "$scratch"/root/usr/lib*/libpixwell.so "$scratch"/root/usr/lib/*/libpixwell.so 2>/dev/null | head -1)")
c++ -std=c++20 -I"$scratch/root/usr/include" "$scratch/use.cpp" -L"$lib" -lpixwell \
  -Wl,-rpath,"$lib" -o "$scratch/use" || fail "a program does not build against the installed header"
"$scratch/use" || fail "the installed libpixwell.so does not create a texture"
echo "package-check: $(basename "$deb") installs and starts"
