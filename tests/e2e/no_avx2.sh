#!/usr/bin/env bash
# Runs the x86-64 program on an emulated processor that has SSE2 but no
# AVX2: the block index tests must find SSE2 chosen, and the program must
# start and write the same bytes as on the build machine. Exits 77 (skipped)
# where qemu-x86_64 is not installed.
#
# usage: no_avx2.sh UNIT_TESTS PROGRAM [PYTHON]
# environment: as for run_e2e.sh and model_check.py.
set -u

here=$(cd "$(dirname "$0")" && pwd)
unit_tests=$1
program=$2
python=${3:-}

if ! command -v qemu-x86_64 >/dev/null; then
  echo "skipped: no qemu-x86_64 to emulate a processor without AVX2 (Debian's qemu-user)"
  exit 77
fi
# Nehalem: SSE4.2, no AVX at all.
emulator=(qemu-x86_64 -cpu Nehalem)

# System-call faults are preloaded into the emulator as well as the
# program under it: those cases stay with the native run.
unset KAKOLINK_FAULT_PRELOAD
status=0
"${emulator[@]}" "$unit_tests" --gtest_brief=1 --gtest_filter='BlockIndex.*' || status=1
bash "$here/run_e2e.sh" "$program" "${emulator[@]}" || status=1
if [ -n "$python" ]; then
  "$python" "$here/model_check.py" --cases 20 -- "$program" "${emulator[@]}" || status=1
fi
exit $status
