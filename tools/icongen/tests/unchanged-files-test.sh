#!/usr/bin/env bash
# icongen --out and --sheet leave a file that already holds the bytes they
# would write untouched (its time stamp stays, so nothing is rebuilt), and
# replace a file whose bytes differ, keeping its permission bits.
#
# Usage: unchanged-files-test.sh <icongen>
set -euo pipefail
icongen=${1:?usage: unchanged-files-test.sh <icongen>}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/icongen-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Every file's name, time stamp (ns) and mode.
stamps() { (cd "$tmp/out" && stat -c '%n %.9Y %a' -- * | sort); }

mkdir "$tmp/out"
"$icongen" --out "$tmp/out" --sheet "$tmp/out/sheet.png"
ls "$tmp/out"/*.png >/dev/null || { echo "FAIL: no icons written" >&2; exit 1; }
before=$(stamps)
# Time stamps have to be able to differ.
sleep 0.05
"$icongen" --out "$tmp/out" --sheet "$tmp/out/sheet.png"
[ "$(stamps)" = "$before" ] || fail "a second run touched files:
$(diff <(echo "$before") <(stamps) || true)"

# One file changed and made read-only for others: rewritten, mode kept.
victim=$(cd "$tmp/out" && ls -- *.png | grep -v '^sheet.png$' | head -n 1)
cp "$tmp/out/$victim" "$tmp/want.png"
printf 'x' >>"$tmp/out/$victim"
chmod 0640 "$tmp/out/$victim"
"$icongen" --out "$tmp/out"
cmp -s "$tmp/out/$victim" "$tmp/want.png" || fail "$victim was not rewritten"
[ "$(stat -c %a "$tmp/out/$victim")" = 640 ] || fail "$victim lost its mode"
# No temporary file stays behind.
[ -z "$(cd "$tmp/out" && ls -a | grep '\.tmp' || true)" ] || fail "temporary files left"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "icongen: unchanged files untouched, changed ones replaced: ok"
