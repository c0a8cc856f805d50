# Wall and CPU time of a script's parts, for the scripts that print them
# (sourced, not run). The CPU time is the kernel's count, user and system, for
# this shell and every process it has waited for, children's children too:
# what a part's processes used on every core together. Processes that leave
# and are reaped by another (a daemon that outlives its starter) are not in it.

ticks_per_second=$(getconf CLK_TCK)

# read_cpu: sets cpu_ticks to that CPU time so far, in the kernel's clock
# ticks, for the shell it runs in (a subshell's own count when run in one).
read_cpu() {
  local stat fields
  read -r stat <"/proc/$BASHPID/stat"
  # The fields after the command name, which is in parentheses: utime,
  # stime, cutime and cstime are the 14th to the 17th of the whole line.
  read -r -a fields <<<"${stat##*) }"
  cpu_ticks=$((fields[11] + fields[12] + fields[13] + fields[14]))
}

# timer_start: notes the wall clock and the CPU time now.
timer_start() {
  timer_wall=$SECONDS
  read_cpu
  timer_cpu=$cpu_ticks
}

# timer_stop: sets wall_seconds and cpu_seconds to the time that passed
# since timer_start, on the clock and on every core together.
timer_stop() {
  wall_seconds=$((SECONDS - timer_wall))
  read_cpu
  cpu_seconds=$(((cpu_ticks - timer_cpu) / ticks_per_second))
}

# minutes SECONDS: the time as 12m05s.
minutes() {
  printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}

# timer_said: "12m05s, CPU 1450 s" for the last timer_stop.
timer_said() {
  echo "$(minutes "$wall_seconds"), CPU $cpu_seconds s"
}
