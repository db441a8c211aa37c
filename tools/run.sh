#!/usr/bin/env bash
# Sets up what is missing, builds, and shows Lumitel at work: the code of
# the telegram 1/2/3, "5001:Temperature [°C] 16-Bit", 20,5.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/setup.sh
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$(nproc)" --target lumitel-cli
build/native/cli/lumitel-cli encode --summary 1/2/3 5001 20,5
