#!/bin/sh
# Stand-in for the WYL Server program in tests: answers the configuration
# exchange of the permissions tool and records how it was run.
#
#   -getconfig Permissions   prints "Permissions=<state>" and a line feed
#   -setconfig -             reads standard input to its end; when it starts
#                            with "Permissions=", the rest becomes the state
#   -virtual                 accepted anywhere and ignored
#
# Its files live in the folder named by the environment variable
# WYL_STANDIN_DIR (the run fails with status 2 without it):
#   state    the stored value, without a line feed; absent means empty
#   args     the arguments of the last run, one per line
#   display  DISPLAY of the last run and a line feed ("<unset>" when unset)
#   stdin    the exact standard input of the last -setconfig run
#   runs     one line per run: the arguments joined by blanks
#   reply    when present, -getconfig prints this file verbatim instead
#   status   when present, every run ends with this exit status
dir=${WYL_STANDIN_DIR:-}
if [ -z "$dir" ] || [ ! -d "$dir" ]; then
  echo "standin-server: WYL_STANDIN_DIR is not a folder" >&2
  exit 2
fi

printf '%s\n' "$@" > "$dir/args"
printf '%s\n' "${DISPLAY-<unset>}" > "$dir/display"
echo "$*" >> "$dir/runs"

getconfig=; setconfig=
while [ $# -gt 0 ]; do
  case $1 in
    -virtual) ;;
    -getconfig) shift; getconfig=${1-} ;;
    -setconfig) shift; setconfig=${1-} ;;
    *) echo "standin-server: unknown argument $1" >&2; exit 1 ;;
  esac
  [ $# -gt 0 ] && shift
done

if [ "$setconfig" = "-" ]; then
  cat > "$dir/stdin"
  if [ "$(head -c 12 "$dir/stdin")" = "Permissions=" ]; then
    tail -c +13 "$dir/stdin" > "$dir/state"
  fi
elif [ "$getconfig" = "Permissions" ]; then
  if [ -f "$dir/reply" ]; then
    cat "$dir/reply"
  else
    printf 'Permissions='
    [ -f "$dir/state" ] && cat "$dir/state"
    printf '\n'
  fi
elif [ -n "$getconfig$setconfig" ]; then
  echo "standin-server: unsupported request" >&2
  exit 1
fi

if [ -f "$dir/status" ]; then
  exit "$(cat "$dir/status")"
fi
exit 0
