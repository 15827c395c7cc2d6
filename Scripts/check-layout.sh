#!/usr/bin/env bash
# check-layout.sh [repo]: checks the layout rules of CONTRIBUTING.md for every plug-in module
# (Plugins/*/Source/<Module>/) and the game module (Source/Kavri/), and the include paths of the
# build; prints each breach and exits 1 if there is any. .ci/run runs it before building.
#
# - every header and source of Public/ and Private/ sits in an area folder (only the module's
#   <Module>Module.cpp may sit at the root of Private/), and every area and sub-area of a plug-in
#   module's Private/ is one of its Public/ (the game module, which no module includes, keeps areas
#   without public headers in Private/ alone);
# - a module's Tests/ uses its areas: each folder of Tests/ (and each folder in them) is one of the
#   module's areas or sub-areas (or Data/) and every test source sits in one (only
#   <...>TestEnvironment.cpp and shared test headers may sit at the root);
# - a source sits at its header's path: Private/<Area>/X.cpp beside Public/<Area>/X.h or Private/<Area>/X.h;
# - no file stem twice in a module (Public/, Private/ and Tests/; a header and its source are one);
# - a kernel source Private/Kernels/<Stem>Kernels.cpp has its list header Public/Kernels/<Stem>Kernels.h
#   (the one defining VOXEL_KERNEL_LIST_<File>), and every list header has its source;
# - a plug-in header is included by its area path ("Tasks/VoxelFuture.h"), wherever it is included from;
# - no build file puts another module's Private/ or Tests/ on an include path, and cmake/ names no
#   plug-in path.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
failures=0
fail() {
  echo "check-layout: $*"
  failures=$((failures + 1))
}

# Area path of every plug-in and game header by file name, for the include check.
declare -A header_path
for module_dir in Plugins/*/Source/*/ Source/Kavri/; do
  module_dir=${module_dir%/}
  module=$(basename "$module_dir")
  [ -d "$module_dir/Public" ] || [ -d "$module_dir/Private" ] || continue

  # Area folders and the files outside them.
  while IFS= read -r file; do
    rel=${file#"$module_dir"/}
    side=${rel%%/*}
    rest=${rel#*/}
    if [[ "$rest" != */* ]]; then
      if [[ "$side/$rest" != "Private/${module}Module.cpp" ]]; then
        fail "$file: not in an area folder ($side/<Area>/$rest)"
      fi
    fi
  done < <(find "$module_dir/Public" "$module_dir/Private" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
  # Sub-areas (Sculpt/Height/) follow the same rule as the areas they sit in.
  while IFS= read -r area_dir; do
    [[ "$module_dir" == Plugins/* ]] || continue
    area=${area_dir#"$module_dir"/Private/}
    [ -d "$module_dir/Public/$area" ] || fail "$module_dir/Private/$area: no such area in Public/"
  done < <(find "$module_dir/Private" -mindepth 1 -type d 2>/dev/null | sort)

  # Tests mirror the areas: each folder of Tests/ (and each folder in them) is an area or sub-area
  # of the module (or Data/) and every test source sits in one; only the program's test
  # environment, and headers that tests of several areas share, may sit at the root.
  if [ -d "$module_dir/Tests" ]; then
    while IFS= read -r test_dir; do
      area=${test_dir#"$module_dir"/Tests/}
      [[ "$area" == Data || "$area" == Data/* ]] && continue
      [ -d "$module_dir/Public/$area" ] || [ -d "$module_dir/Private/$area" ] ||
        fail "$module_dir/Tests/$area: no such area in Public/ or Private/"
    done < <(find "$module_dir/Tests" -mindepth 1 -type d | sort)
    for source in "$module_dir"/Tests/*.cpp; do
      [ -e "$source" ] || continue
      [[ "$source" == *TestEnvironment.cpp ]] && continue
      fail "$source: not in an area folder (Tests/<Area>/$(basename "$source"))"
    done
  fi

  # Stems: one header and one source at most, and a source at its header's path.
  declare -A headers=() sources=()
  while IFS= read -r file; do
    name=$(basename "$file")
    stem=${name%.*}
    rel=${file#"$module_dir"/}
    case "$name" in
      *.h)
        [ -n "${headers[$stem]:-}" ] && fail "$module: stem $stem twice: ${headers[$stem]} and $rel"
        headers[$stem]=$rel ;;
      *.cpp)
        [ -n "${sources[$stem]:-}" ] && fail "$module: stem $stem twice: ${sources[$stem]} and $rel"
        sources[$stem]=$rel ;;
    esac
  done < <(find "$module_dir" -type f \( -name '*.h' -o -name '*.cpp' \) -not -path '*/Tests/Data/*' | sort)
  for stem in "${!sources[@]}"; do
    source=${sources[$stem]}
    header=${headers[$stem]:-}
    [ -n "$header" ] || continue
    source_dir=$(dirname "${source#*/}")
    header_dir=$(dirname "${header#*/}")
    # Tests/ keeps its own pairs; elsewhere Private/<Area>/X.cpp goes with <Public|Private>/<Area>/X.h.
    if [[ "$source" == Tests/* || "$header" == Tests/* ]]; then
      [ "$(dirname "$source")" == "$(dirname "$header")" ] || fail "$module: stem $stem twice: $header and $source"
    elif [ "$source_dir" != "$header_dir" ]; then
      fail "$module_dir/$source: not at its header's path ($header)"
    fi
  done

  # Kernel files.
  for source in "$module_dir"/Private/Kernels/*Kernels.cpp; do
    [ -e "$source" ] || continue
    stem=$(basename "$source" .cpp)
    list="$module_dir/Public/Kernels/$stem.h"
    if [ ! -f "$list" ]; then
      fail "$source: no list header $list"
    elif ! grep -q '^#define VOXEL_KERNEL_LIST_[A-Za-z0-9_]*(' "$list"; then
      fail "$list: defines no VOXEL_KERNEL_LIST_<File>"
    fi
  done
  while IFS= read -r list; do
    stem=$(basename "$list" .h)
    [[ "$stem" == *Kernels ]] || fail "$list: a list header's name ends in Kernels"
    [ -f "$module_dir/Private/Kernels/$stem.cpp" ] || fail "$list: no kernel source Private/Kernels/$stem.cpp"
  done < <(grep -l '^#define VOXEL_KERNEL_LIST_[A-Za-z0-9_]*(' "$module_dir"/Public/*/*.h 2>/dev/null)

  for stem in "${!headers[@]}"; do
    header=${headers[$stem]}
    [[ "$header" == Tests/* ]] && continue
    header_path["$stem.h"]=${header#*/}
  done
  unset headers sources
done

# Includes of plug-in and game headers name their area.
while IFS= read -r line; do
  fail "$line"
done < <(
  for name in "${!header_path[@]}"; do printf '%s\t%s\n' "$name" "${header_path[$name]}"; done |
  awk -F'\t' '
    NR == FNR { expected[$1] = $2; next }
    {
      colon = index($0, ":"); file = substr($0, 1, colon - 1); rest = substr($0, colon + 1)
      colon = index(rest, ":"); line = substr(rest, 1, colon - 1); text = substr(rest, colon + 1)
      if (!match(text, /"[^"]+"/)) next
      spelled = substr(text, RSTART + 1, RLENGTH - 2)
      name = spelled; sub(/.*\//, "", name)
      if ((name in expected) && spelled != expected[name])
        printf "%s:%s: include \"%s\" as \"%s\"\n", file, line, spelled, expected[name]
    }' - <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' Plugins Source Benchmarks Fuzz 2>/dev/null))

# Include paths: a module's Private/ and Tests/ are its own.
while IFS= read -r line; do
  fail "${line%%:*}: another module's Private/ or Tests/ on an include path: ${line#*:}"
done < <(grep -rnE 'include_directories\(.*/Source/[A-Za-z]+/(Private|Tests)\b' --include=CMakeLists.txt --include='*.cmake' . 2>/dev/null | grep -v '^./build')
while IFS= read -r line; do
  fail "cmake/ names a plug-in path: $line"
done < <(grep -rn 'Plugins/' cmake 2>/dev/null)

if [ "$failures" -gt 0 ]; then
  echo "check-layout: $failures breaches"
  exit 1
fi
echo "check-layout: layout rules hold"
