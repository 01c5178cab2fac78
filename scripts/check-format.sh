#!/usr/bin/env bash
# Fails when a C++ file of ours differs from what the committed .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/receipts-format.log; then
  grep -E '^[^ ].*: (error|warning):' /tmp/receipts-format.log | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "Run: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
  exit 1
fi
echo "format: all ${#files[@]} files as .clang-format writes them"
