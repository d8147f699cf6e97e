#!/bin/bash
# Compiler launcher: runs the compile command it is given (ccache and the
# compiler, as the build would) and appends the unit's compiler CPU (user +
# system, in ms), its wall time (ms) and its object to a log, one line each:
#   unit-time-launcher.sh <log> <command...>
# Costs a few milliseconds per unit; the compiler's messages, exit code and
# ccache's caching are untouched. scripts/slowest-units.cmake reads the log.
log=$1
shift
object=
previous=
for arg in "$@"; do
    [[ $previous == -o ]] && object=$arg
    previous=$arg
done
TIMEFORMAT='%3U %3S %3R'
# The command's own output goes to the launcher's; only the timing is caught.
exec 3>&1 4>&2
times=$({ time "$@" 1>&3 2>&4 3>&- 4>&-; } 2>&1)
rc=$?
# time reports the command's status through the group; a failed unit is not logged.
read -r user system wall <<<"$times"
if [[ $rc -eq 0 && -n $object && $wall =~ ^[0-9]+\.[0-9]+$ ]]; then
    cpu=$((10#${user/./} + 10#${system/./}))
    printf '%d\t%d\t%s\n' "$cpu" "$((10#${wall/./}))" "$object" >>"$log"
fi
exit $rc
