#!/usr/bin/env bash
# Builds the codec fuzz target with clang's libFuzzer and runs it a fixed number of times.
# Exits 77 (reported as skipped) when clang++ or its fuzzer runtime is not installed.
# usage: run_codec_fuzz.sh CLANGXX KESTRO_DIR OUT_DIR RUNS
set -euo pipefail
clangxx=${1:-} kestro=$2 out=$3 runs=$4

if [ -z "$clangxx" ] || ! command -v "$clangxx" >/dev/null 2>&1; then
  echo "clang++ not found: codec fuzz target skipped"
  exit 77
fi
mkdir -p "$out"
flags=(-std=c++14 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$out/probe.cpp"
if ! "$clangxx" "${flags[@]}" "$out/probe.cpp" -o "$out/probe" >/dev/null 2>&1; then
  echo "$clangxx has no libFuzzer runtime: codec fuzz target skipped"
  exit 77
fi
"$clangxx" "${flags[@]}" -Wall -Wextra -I"$kestro/src" \
  "$kestro/fuzz/codec_fuzz.cpp" "$kestro/src/BaseFrameCodec.cpp" -o "$out/codec_fuzz"
rm -rf "$out/corpus" && mkdir "$out/corpus"
exec "$out/codec_fuzz" -runs="$runs" -seed=1 -max_len=2048 -dict="$kestro/fuzz/codec_fuzz.dict" \
  "$out/corpus"
