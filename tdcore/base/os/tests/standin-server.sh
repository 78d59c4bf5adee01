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
#   program  the path it was run as ($0) in the last run
#   display  DISPLAY of the last run and a line feed ("<unset>" when unset)
#   env      the environment of the last run (env's output)
#   stdin    the exact standard input of the last -setconfig run
#   runs     one line per run: the arguments joined by blanks
#   pid      the process id of the last run
#   reply    when present, -getconfig prints this file verbatim instead
#   status   when present, every run ends with this exit status
#   mode     when present, its first line asks for a misbehaviour:
#              silent      -getconfig prints nothing
#              noequals    -getconfig prints "Permissions <state>" without '='
#              nonutf8     -getconfig appends the bytes FF FE C3 to the value
#              padding     -getconfig surrounds the value with blanks, tabs, CR
#              respace     -getconfig prints the value with ", " for every ","
#              dropwrites  -setconfig reads its input but keeps the old state
#              noread      -setconfig exits without reading its input
#              hang        every request waits for ever without answering
#                          (the process stays as "pid" until it is killed)
#              killed      -getconfig prints its answer (the reply file, or
#                          "Permissions=<state>") without the final line
#                          feed, then kills itself with SIGKILL
dir=${WYL_STANDIN_DIR:-}
if [ -z "$dir" ] || [ ! -d "$dir" ]; then
  echo "standin-server: WYL_STANDIN_DIR is not a folder" >&2
  exit 2
fi

printf '%s\n' "$@" > "$dir/args"
printf '%s\n' "$0" > "$dir/program"
printf '%s\n' "${DISPLAY-<unset>}" > "$dir/display"
env > "$dir/env"
echo "$*" >> "$dir/runs"
echo $$ > "$dir/pid"
mode=
[ -f "$dir/mode" ] && mode=$(head -n 1 "$dir/mode")
if [ "$mode" = hang ]; then
  exec sleep 100000
fi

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

state() {
  [ -f "$dir/state" ] && cat "$dir/state"
}

if [ "$setconfig" = "-" ]; then
  [ "$mode" = noread ] && exit 0
  cat > "$dir/stdin"
  if [ "$mode" != dropwrites ] && [ "$(head -c 12 "$dir/stdin")" = "Permissions=" ]; then
    tail -c +13 "$dir/stdin" > "$dir/state"
  fi
elif [ "$getconfig" = "Permissions" ]; then
  if [ "$mode" = killed ]; then
    if [ -f "$dir/reply" ]; then cat "$dir/reply"; else printf 'Permissions='; state; fi
    kill -KILL $$
  elif [ -f "$dir/reply" ]; then
    cat "$dir/reply"
  else
    case $mode in
      silent) ;;
      noequals) printf 'Permissions '; state; printf '\n' ;;
      nonutf8) printf 'Permissions='; state; printf '\377\376\303\n' ;;
      padding) printf 'Permissions= \t '; state; printf ' \t\r\n' ;;
      respace) printf 'Permissions='; state | sed 's/,/, /g'; printf '\n' ;;
      *) printf 'Permissions='; state; printf '\n' ;;
    esac
  fi
elif [ -n "$getconfig$setconfig" ]; then
  echo "standin-server: unsupported request" >&2
  exit 1
fi

if [ -f "$dir/status" ]; then
  exit "$(cat "$dir/status")"
fi
exit 0
