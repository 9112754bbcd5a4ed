#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and CMake file of the tree names its licence in its
# first lines, so a file copied out of the project still says under what terms.
set -u
root="${1:?usage: licence_lines_test.sh SOURCE_DIR}"
missing=0
while IFS= read -r -d '' file; do
  if ! head -3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
    echo "no licence line: ${file#"$root"/}"
    missing=$((missing + 1))
  fi
done < <(find "$root" \( -path "$root/build*" -o -path "$root/.git" -o -path '*/corpus' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.py' -o -name 'CMakeLists.txt' \
  -o -name '*.cmake' -o -name '*.1' -o -name '*.bash-completion' \) -print0)
echo "$missing file(s) without the licence line"
test "$missing" -eq 0
