#!/usr/bin/env bash
# Installs the build into a temporary prefix and takes a technician's first steps with the
# installed programs: versions, a demo federation and a Grupo D ranking, without a display.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$CMAKE_COMMAND" --install "$PENDOLIA_BUILD" --prefix "$prefix" >/dev/null
id=$PENDOLIA_APP_ID

# Every file where desktops, man and bash-completion look for it.
files=(
  bin/pendolia-cli share/man/man1/pendolia-cli.1.gz share/bash-completion/completions/pendolia-cli
  "share/icons/hicolor/scalable/apps/$id.svg" share/doc/pendolia/copyright share/doc/pendolia/changelog.gz
)
if [ "$PENDOLIA_WINDOWS" = 1 ]; then
  files+=(bin/pendolia share/man/man1/pendolia.1.gz "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml")
fi
for size in 16 22 24 32 48 64 128 256; do
  files+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${files[@]}"; do
  [ -s "$prefix/$f" ] || fail "the installation lacks $f"
done
for size in 16 48 256; do
  file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x${size} icon is not a ${size}x${size} PNG"
done

# The installed programs must not look for libraries in the build tree.
for p in pendolia pendolia-cli; do
  [ -e "$prefix/bin/$p" ] || continue
  if readelf -d "$prefix/bin/$p" | grep -Eq 'RPATH|RUNPATH'; then
    fail "installed $p carries a library search path: $(readelf -d "$prefix/bin/$p" | grep -E 'RPATH|RUNPATH')"
  fi
done

cli="$prefix/bin/pendolia-cli"
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

# --version of both programs; the window program needs no display for it.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$cli" --version)" = "pendolia-cli $PENDOLIA_VERSION" ] ||
  fail "pendolia-cli --version printed '$("$cli" --version)'"
if [ "$PENDOLIA_WINDOWS" = 1 ]; then
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$prefix/bin/pendolia" --version)" = "pendolia $PENDOLIA_VERSION" ] ||
    fail "pendolia --version (offscreen) printed '$(QT_QPA_PLATFORM=offscreen "$prefix/bin/pendolia" --version 2>&1)'"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/pendolia" --version)" = "pendolia $PENDOLIA_VERSION" ] ||
    fail "pendolia --version without a display failed"
fi

# A demo federation and a Grupo D ranking with the installed tool; nothing on stderr.
env -u XDG_RUNTIME_DIR "$cli" --data-dir "$work/data" demo "$work/demo" >"$work/demo.out" 2>"$work/demo.err" ||
  fail "demo: $(cat "$work/demo.err")"
[ ! -s "$work/demo.err" ] || fail "demo wrote on stderr: $(cat "$work/demo.err")"
env -u XDG_RUNTIME_DIR "$cli" --data-dir "$work/data" --json grupo-d --category A >"$work/rank.json" 2>"$work/rank.err" ||
  fail "grupo-d: $(cat "$work/rank.err")"
[ ! -s "$work/rank.err" ] || fail "grupo-d wrote on stderr: $(cat "$work/rank.err")"
grep -q '"Orden": "1"' "$work/rank.json" || fail "grupo-d ranked nobody: $(head -c 400 "$work/rank.json")"
echo "installed into a temporary prefix: ${#files[@]} files; versions, demo and grupo-d run"
