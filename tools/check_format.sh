#!/usr/bin/env bash
# Checks that every C++ line added or changed since a base commit is laid out as .clang-format
# says; lines nobody touched are left alone, however old their layout. Prints what clang-format
# would make of each offending file's changed lines and exits 1 when there is any.
#
#   bash tools/check_format.sh          # against the commit in .ci/format-base
#   bash tools/check_format.sh BASE     # against any other commit
#
# The base is the last landing on main: after each landing the integrator writes the landed
# commit into .ci/format-base (`git rev-parse main > .ci/format-base`, committed on its own), so a
# clean clone checks exactly what was changed since. The working tree is compared, uncommitted
# edits included (untracked files are not). `git clang-format --extensions c,cc,cpp,h,hpp BASE`
# formats the same lines in place, once they are staged or committed; without `--extensions` it
# also lays out the web back end's JavaScript and breaks its build-time macros.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check_format: not a git checkout, nothing to compare against; skipped" >&2
  exit 0
fi
base=${1:-$(tr -d '[:space:]' < .ci/format-base)}
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "check_format: base commit '$base' is not in this clone (a shallow clone? git fetch --unshallow)" >&2
  exit 2
fi
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$clang_format" ]; then
  echo "check_format: clang-format is missing (Debian package clang-format)" >&2
  exit 2
fi

# file<TAB>--lines=a:b --lines=c:d ... for each C++ file under src, tests, bench and fuzz, from
# the added side of a zero-context diff. A hunk that only deletes adds nothing to check.
ranges=$(git diff -U0 --no-color --no-ext-diff --no-renames --src-prefix=a/ --dst-prefix=b/ --diff-filter=AM "$base" -- src tests bench fuzz |
  awk '
    /^\+\+\+ / { file = ""; if ($2 ~ /^b\/.*\.(c|cc|cpp|h|hpp)$/) file = substr($2, 3); next }
    /^@@ / && file != "" {
      split($3, added, ",")
      start = substr(added[1], 2); count = (2 in added) ? added[2] : 1
      if (count > 0) lines[file] = lines[file] " --lines=" start ":" (start + count - 1)
    }
    END { for (f in lines) print f "\t" lines[f] }' | sort)

bad=0
while IFS=$'\t' read -r file lines; do
  [ -n "$file" ] || continue
  # shellcheck disable=SC2086 # $lines is a list of options
  if ! "$clang_format" --style=file $lines "$file" |
      diff -u --label "$file" --label "$file (formatted)" "$file" -; then
    bad=1
  fi
done <<< "$ranges"

if [ "$bad" -ne 0 ]; then
  echo "check_format: the lines above, changed since ${base:0:12}, do not match .clang-format;" \
    "'git clang-format --extensions c,cc,cpp,h,hpp ${base:0:12}' formats them" >&2
  exit 1
fi
echo "check_format: every changed line since ${base:0:12} matches .clang-format"
