#!/usr/bin/env bash
# scripts/run while the player runs and when it ends. A copy of the script runs
# in a scratch tree with stand-ins: the server says it is ready and waits; the
# launcher starts the player as its child and never reaps it; the player (a copy
# of perl under the player's name) ends the launcher as the real one does, or
# not, and then waits or ends as each case says.
set -euo pipefail
run_script="$1"

top="$(mktemp -d)"
build="$top/build/default"
mkdir -p "$top/scripts" "$top/bin" "$build/devserver" "$build/center"
cp "$run_script" "$top/scripts/run"
touch "$top/CMakeLists.txt" "$top/CMakePresets.json"
state="$top/state"
mkdir "$state"
export STATE="$state"

printf '#!/usr/bin/env bash\n' >"$top/scripts/setup"
cat >"$top/bin/cmake" <<'EOF'
#!/usr/bin/env bash
[ "$1" = --preset ] && touch build/default/CMakeCache.txt build/default/build.ninja
exit 0
EOF

# Each stand-in writes its pid to $STATE/<name>.pid once it runs.
cat >"$build/devserver/devserver" <<'EOF'
#!/usr/bin/env bash
echo $$ >"$STATE/devserver.pid"
echo "ready tcp=0 web=0"
[ -n "${SLOW_STOP:-}" ] || exec sleep 600
# SLOW_STOP: takes seconds to stop, as the real server does.
sleep 600 &
trap 'sleep 3; kill $!; exit 0' TERM
wait
EOF

# LAUNCHER=alone: the launcher ends without starting a player (a player already runs, no network).
cat >"$build/岚川VEdodor" <<'EOF'
#!/usr/bin/env bash
echo $$ >"$STATE/launcher.pid"
[ "${LAUNCHER:-}" = alone ] && exit 0
here="$(dirname "$0")"
"$here/center/岚川VEdodor" "$here/player.pl" &
exec sleep 600
EOF

# PLAYER=idle: ends the launcher and waits; early: waits beside the launcher
# (ended before its start-up reached the launcher); exit:N ends the launcher and exits with N.
cat >"$build/player.pl" <<'EOF'
my $mode = $ENV{PLAYER} // "idle";
kill("KILL", getppid()) unless $mode eq "early";
open(my $f, ">", "$ENV{STATE}/player.pid.new") or die;
print $f "$$\n";
close($f);
rename("$ENV{STATE}/player.pid.new", "$ENV{STATE}/player.pid") or die;
exit($1) if $mode =~ /^exit:(\d+)$/;
sleep;
EOF
cp "$(command -v perl)" "$build/center/岚川VEdodor"
chmod +x "$top/scripts/run" "$top/scripts/setup" "$top/bin/cmake" "$build/devserver/devserver" "$build/岚川VEdodor"

pid_of() { cat "$state/$1.pid" 2>/dev/null || true; }
# A process that is gone or a zombie no longer runs.
runs() { [ -n "$1" ] && [ -r "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }
ended() { ! runs "$1"; }
run_pid=""
end_all() {
  local name
  for name in player launcher devserver; do
    runs "$(pid_of "$name")" && kill -KILL "$(pid_of "$name")" 2>/dev/null
  done
  [ -n "$run_pid" ] && kill -KILL "$run_pid" 2>/dev/null
  return 0
}
trap 'end_all; rm -rf "$top"' EXIT

failures=0
fail() {
  echo "FAIL ($case_name): $*" >&2
  echo "--- output:" >&2
  cat "$top/out" >&2
  echo "--- run.ends:" >&2
  cat "$build/run.ends" >&2 || true
  failures=$((failures + 1))
}
# within SECONDS COMMAND...: whether COMMAND succeeds within that many seconds.
within() {
  local until=$((SECONDS + $1 + 1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.05
  done
}
# start NAME [VAR=value...]: one scripts/run in the background, with a display.
start() {
  case_name="$1"
  shift
  end_all
  rm -f "$state"/*.pid
  (cd "$top" && exec env PATH="$top/bin:$PATH" DISPLAY=:99 "$@" scripts/run) >"$top/out" 2>&1 </dev/null &
  run_pid=$!
}
# finish: the run's status once it has ended, or fails when it runs on.
finish() {
  if ! within 10 ended "$run_pid"; then
    fail "the run did not end"
    status=-1
    return
  fi
  status=0
  wait "$run_pid" || status=$?
  run_pid=""
}
shows() { grep -qF -- "$1" "$top/out" || fail "does not show: $1"; }
hides() { ! grep -qF -- "$1" "$top/out" || fail "shows: $1"; }
player_started() { [ -s "$state/player.pid" ]; }
lock_free() { flock -n "$build/run.lock" true; }
# tree_ticks ROOT SKIP...: the CPU ticks of ROOT and everything under it, with
# their ended children's, but for the processes SKIP and what runs under them.
tree_ticks() {
  perl -e '
    my ($root, %skip) = (shift, map { $_ => 1 } @ARGV);
    my (%children, %ticks);
    for my $stat (glob "/proc/[0-9]*/stat") {
      open(my $file, "<", $stat) or next;
      my $line = <$file> // next;
      my ($pid) = $line =~ /^(\d+)/;
      my @field = split " ", substr($line, rindex($line, ")") + 2);  # from the state on
      push @{$children{$field[1]}}, $pid;
      $ticks{$pid} = $field[11] + $field[12] + $field[13] + $field[14];  # utime stime cutime cstime
    }
    my ($sum, @todo) = (0, $root);
    while (defined(my $pid = shift @todo)) {
      next if $skip{$pid};
      $sum += $ticks{$pid} // 0;
      push @todo, @{$children{$pid} // []};
    }
    print "$sum\n";
  ' "$@"
}

# A player that idles costs the run nothing: it waits on the reaper, it polls
# nothing. Ended, it is seen at once, with its signal; the server is stopped and
# the lock is free.
start idle PLAYER=idle
within 10 player_started || fail "the player did not start"
launcher="$(pid_of launcher)"
within 5 grep -qx "$launcher signal 9" "$build/run.ends" || fail "the reaper did not see the launcher end"
within 5 grep -qx "player $(pid_of player)" "$build/run.ends" || fail "the reaper did not name the player"
window=4
# The run's own processes: the script, the reaper and what they start, not the player or the server.
before="$(tree_ticks "$run_pid" "$(pid_of player)" "$(pid_of devserver)")"
sleep "$window"  # the span measured, not a wait for something
spent=$(($(tree_ticks "$run_pid" "$(pid_of player)" "$(pid_of devserver)") - before))
# Under 0.5 % of a core.
[ $((spent * 200)) -lt $(($(getconf CLK_TCK) * window)) ] || fail "the run spent $spent ticks in $window s beside an idle player"
kill -TERM "$(pid_of player)" 2>/dev/null || true
within 2 lock_free || fail "the lock is still taken 2 s after the player ended"
finish
[ "$status" = 143 ] || fail "status $status, not 143"
shows "The player was ended by signal 15 (TERM)."
hides "How the player ended is not known."
runs "$(pid_of devserver)" && fail "the server runs on"
grep -qx "$(pid_of player) signal 15" "$build/run.ends" || fail "run.ends lacks the player's end"

# Players that end in their first second, after the launcher is gone or beside
# it: seen at once, the server stopped, the launcher ended. NAME PLAYER ENDED_BY
# STATUS TEXT.
while read -r name mode ended_by want text; do
  start "$name" PLAYER="$mode"
  within 10 player_started || fail "the player did not start"
  [ "$ended_by" != kill ] || kill -TERM "$(pid_of player)" 2>/dev/null || true
  within 2 lock_free || fail "the lock is still taken 2 s after the player ended"
  finish
  [ "$status" = "$want" ] || fail "status $status, not $want"
  shows "The player ended at once"
  shows "$text"
  hides "How the player ended is not known."
  runs "$(pid_of devserver)" && fail "the server runs on"
  runs "$(pid_of launcher)" && fail "the launcher runs on"
done <<'EOF'
killed_early idle kill 143 The player was ended by signal 15 (TERM).
killed_beside_launcher early kill 143 The player was ended by signal 15 (TERM).
exits_early exit:3 itself 3 The player ended with status 3.
EOF

# A run whose player has ended still stops its server: a second run started
# then waits for it and starts, instead of saying the system already runs.
start slow_stop PLAYER=idle SLOW_STOP=1
within 10 player_started || fail "the player did not start"
first_run="$run_pid"
first_server="$(pid_of devserver)"
kill -TERM "$(pid_of player)" 2>/dev/null || true
within 2 test -e "$build/run.stopping" || fail "the run did not see its player end"
rm -f "$state/player.pid"
(cd "$top" && exec env PATH="$top/bin:$PATH" DISPLAY=:99 PLAYER=idle scripts/run) >"$top/out2" 2>&1 </dev/null &
run_pid=$!
within 10 ended "$first_run" || fail "the first run did not end"
wait "$first_run" || true
runs "$first_server" && fail "the first run's server runs on"
within 10 player_started || fail "the second run's player did not start"
grep -qF "already running" "$top/out2" && fail "the second run refused: $(cat "$top/out2")"
kill -TERM "$(pid_of player)" 2>/dev/null || true
finish

# A launcher that starts no player ends the run; how a player ended is not known.
start no_player LAUNCHER=alone
finish
[ "$status" = 1 ] || fail "status $status, not 1"
shows "The player ended at once"
shows "How the player ended is not known."
runs "$(pid_of devserver)" && fail "the server runs on"

[ "$failures" -eq 0 ] || { echo "$failures failed checks" >&2; exit 1; }
echo "all checks passed"
