#!/usr/bin/env bash
# Wine runs at a fixed layout or not at all. A probe through the wrapper
# reads the personality of a Windows program: it must have
# ADDR_NO_RANDOMIZE (0x0040000), unless the kernel randomizes nothing.
# Then, where randomization is on, the wrapper configured with no command
# that fixes the layout, and with one that leaves it as it is, must each
# refuse: status 125 and its message, with no Wine started. And a wrapper
# with no such command, whose kernel setting says 0, goes on at a
# randomized personality: it runs its stand-in for Wine (env).
#
# usage: wine_layout.sh WRAPPER KERNEL_OFF_WRAPPER REFUSING_WRAPPER...
set -eu

wrapper=$1
kernelOff=$2
shift 2
randomize=$(cat /proc/sys/kernel/randomize_va_space)
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

if ! persona=$("$wrapper" cmd /c type 'Z:\proc\self\personality'); then
  fail "the probe through $wrapper did not run"
elif ! [[ $persona =~ ^[0-9a-f]{8}$ ]]; then
  fail "the probe read no personality: '$persona'"
elif (( (0x$persona & 0x0040000) == 0 )) && [ "$randomize" != 0 ]; then
  fail "a Windows program runs with personality $persona: its addresses are randomized"
else
  echo "ok: a Windows program runs with personality $persona" \
       "(kernel.randomize_va_space=$randomize)"
fi

# setarch with a machine name alone clears the personality's flags:
# randomization on, whatever this test was started with.
code=0
output=$(setarch "$(uname -m)" "$kernelOff" echo started 2>&1) || code=$?
if [ $code = 0 ] && [ "$output" = started ]; then
  echo "ok: $(basename "$kernelOff") goes on where the kernel randomizes nothing"
else
  fail "$(basename "$kernelOff"), told the kernel randomizes nothing, exited $code, saying: $output"
fi

if [ "$randomize" = 0 ]; then
  echo "not shown: the kernel randomizes no addresses, so no wrapper has to refuse"
  exit $status
fi
for refusing in "$@"; do
  code=0
  output=$(setarch "$(uname -m)" "$refusing" cmd /c exit 2>&1) || code=$?
  if [ $code = 125 ] && [[ $output == *"address-space randomization is on"* ]]; then
    echo "ok: $(basename "$refusing") refuses to start Wine"
  else
    fail "$(basename "$refusing") exited $code, saying: $output"
  fi
done
exit $status
