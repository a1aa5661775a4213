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
