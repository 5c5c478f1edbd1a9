#!/usr/bin/env bash
# The menu entry and the AppStream metadata pass Debian's validators, and the metadata's newest
# release is the program's version.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
data="$PENDOLIA_BUILD/data"
desktop="$data/$PENDOLIA_APP_ID.desktop"
metainfo="$data/$PENDOLIA_APP_ID.metainfo.xml"

desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx 'Categories=Office;' "$desktop" || fail "the menu entry is not under Office"
grep -qx "Icon=$PENDOLIA_APP_ID" "$desktop" || fail "the menu entry does not name the installed icon"

appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli refuses $metainfo"
# Every screenshot the metadata shows is a file of data/screenshots/.
shots=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's|.*/\([^/<]*\)</image>|\1|')
[ -n "$shots" ] || fail "the metadata shows no screenshot"
for s in $shots; do
  [ -s "$PENDOLIA_SOURCE/data/screenshots/$s" ] || fail "the screenshot $s is not in data/screenshots/"
done

newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$newest" = "<release version=\"$PENDOLIA_VERSION\"" ] ||
  fail "the newest release of the metadata is '$newest', the program is $PENDOLIA_VERSION"
echo "menu entry and metadata valid; newest release $PENDOLIA_VERSION"
