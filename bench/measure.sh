# Shared by the benchmark scripts (sourced, not run); they set $work first.

# measure NAME COMMAND...: runs the command under GNU time; sets seconds and
# kilobytes (peak resident memory), keeps its output in $work/NAME.out/.err.
measure() {
  local name=$1
  shift
  if ! /usr/bin/time -f "%e %M" -o "$work/$name.time" "$@" >"$work/$name.out" 2>"$work/$name.err"; then
    echo "$name failed:" >&2
    tail -n 20 "$work/$name.err" >&2
    exit 1
  fi
  read -r seconds kilobytes <"$work/$name.time"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mebibytes() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

# no_message NAME TITLE: false when the run NAME showed a message box (one
# line of standard output), which means its command failed; the boxes are
# shown under TITLE.
no_message() {
  grep -q "^消息框" "$work/$1.out" || return 0
  echo "$2 showed a message:" >&2
  grep "^消息框" "$work/$1.out" >&2
  return 1
}
