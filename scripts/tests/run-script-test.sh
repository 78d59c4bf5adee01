#!/usr/bin/env bash
# scripts/run as a shell user meets it, without a real build: a copy of the
# script runs in a temporary tree whose deps, cmake, Xvfb, program and winshot
# are small stand-ins.
#
#   - The first run says what it does before the configure step; a run on a
#     configured build folder does not.
#   - Without a display, SIGTERM ends it with 143 and Ctrl-C (SIGINT) with
#     130; either way the program and the X server it started are ended.
#
# Usage: run-script-test.sh <path of scripts/run>
set -euo pipefail
script=${1:?usage: run-script-test.sh <scripts/run>}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/run-script-test.XXXXXX")
# Stand-ins left behind by a failed run are ended with the folder.
cleanup() {
  local f
  for f in "$tmp"/state/*.pid; do
    if [ -f "$f" ]; then
      kill -KILL "$(cat "$f")" 2>/dev/null || true
    fi
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

root=$tmp/root
build=$root/build/release
mkdir -p "$root/scripts" "$tmp/bin" "$tmp/state"
cp "$script" "$root/scripts/run"
printf 'td_install_deps() { :; }\n' >"$root/scripts/deps"

# cmake: configuring writes the files that mark a configured folder and says
# so on standard error; building does nothing.
cat >"$tmp/bin/cmake" <<'EOF'
#!/bin/sh
if [ "$1" = "-S" ]; then
  echo "stand-in cmake: configure" >&2
  mkdir -p "$4"
  : >"$4/build.ninja"
  echo 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' >"$4/CMakeCache.txt"
fi
exit 0
EOF
# Xvfb: announces display 99 on the descriptor it is given and waits.
cat >"$tmp/bin/Xvfb" <<'EOF'
#!/bin/sh
echo $$ >"$STANDIN_STATE/xvfb.pid"
echo 99 >&3
exec 3>&-
exec sleep 1000
EOF
mkdir -p "$build/apps/wylpermissionscreator" "$build/tools/winshot"
# The program keeps running until it is ended.
cat >"$build/apps/wylpermissionscreator/wylpermissionscreator" <<'EOF'
#!/bin/sh
echo $$ >"$STANDIN_STATE/program.pid"
exec sleep 1000
EOF
# winshot: the screenshot is taken at once.
cat >"$build/tools/winshot/winshot" <<'EOF'
#!/bin/sh
: >"$2"
EOF
chmod +x "$tmp/bin/"* "$build/apps/wylpermissionscreator/wylpermissionscreator" "$build/tools/winshot/winshot"

export STANDIN_STATE=$tmp/state
export PATH=$tmp/bin:$PATH
unset DISPLAY

# Waits up to 10 s for `file` to hold `text`.
wait_for_text() {
  local file=$1 text=$2 i
  for i in $(seq 100); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# True when the process whose id is in `file` has ended (or never started).
ended() {
  local pid i
  pid=$(cat "$1" 2>/dev/null) || return 0
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# One run until it waits for the program, then `signal`; checks the status.
# Job control: a background job keeps SIGINT (else the shell ignores it).
set -m
run_and_signal() {
  local signal=$1 want=$2 log=$tmp/$3.log status=0
  rm -f "$tmp/state/"*.pid
  "$root/scripts/run" >"$log" 2>&1 &
  local pid=$!
  if ! wait_for_text "$log" "The program keeps running"; then
    fail "$3: the script did not reach the program's wait"
    cat "$log" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  kill -"$signal" "$pid"
  wait "$pid" || status=$?
  [ "$status" -eq "$want" ] || fail "$3: ended with $status, want $want"
  ended "$tmp/state/program.pid" || fail "$3: the program is still running"
  ended "$tmp/state/xvfb.pid" || fail "$3: Xvfb is still running"
}

# First run: the notice is the first line, before the configure step.
run_and_signal TERM 143 first
first_line=$(head -n 1 "$tmp/first.log")
case $first_line in
  Configuring*) ;;
  *) fail "first run: the first line is \"$first_line\", not the notice" ;;
esac
[ "$(sed -n 2p "$tmp/first.log")" = "stand-in cmake: configure" ] ||
  fail "first run: the configure step does not follow the notice"

# Configured: no notice, no configure step.
run_and_signal INT 130 second
if grep -q -e '^Configuring' -e 'stand-in cmake' "$tmp/second.log"; then
  fail "second run: configured again"
fi
run_and_signal TERM 143 third

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "scripts/run: first-run notice, SIGTERM 143, SIGINT 130: ok"
