#!/usr/bin/env bash
# Runs the same CLI commands with the Linux build and, under Wine, with the Windows build, on
# generated documents (Chinese text, escapes, every number form, lenient and strict JSON), and
# compares standard output, standard error and the exit status byte for byte.
#   scripts/compare-windows-cli.sh LINUX_CLI WINDOWS_CLI_EXE WINE
set -euo pipefail
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Strict JSON: Chinese names and values, every escape, numbers of every JSON form.
printf '%s' '{"名称":"中文测试","english":"plain","escapes":"tab\t nl\n quote\" back\\ slash\/ u:\u4e2d\u6587 emoji:\ud83d\ude00 nul:\u0000 lone:\ud800","numbers":[0,-0,1,-1,123456789012345678901234567890,1.5,-2.25e-3,1E10,1e+400,5e-400,0.1,1.7976931348623157e308,4.9e-324,-0.0],"nested":{"a":[true,false,null,{"b":"值"}],"空":{}},"arr":[[],[[]],{}]}' >strict.json
# What only the lenient readers take: comments, single quotes, bare names, odd numbers, a trailing comma.
printf '%s\n' "{ // 注释" "  名字: '单引号 \\u4e2d', 'n': [007, .5, 5., +1, 0x1A, 1e, -, 1-2]," "  /* 块 */ \"t\": [1, 2,], e: \"\\u00e9\"" "}" >lenient.json
# A generated document of some thousands of items.
{
  printf '['
  for i in $(seq 1 600); do
    [ "$i" -gt 1 ] && printf ','
    printf '{"id":%d,"名":"用户%d","score":%d.%02de%d,"tags":["标签%d","t\\u%04x"],"ok":%s}' \
      "$i" "$i" "$((i * 37 % 1000))" "$((i % 100))" "$((i % 7 - 3))" "$i" "$((0x4e00 + i))" \
      "$([ $((i % 2)) -eq 0 ] && echo true || echo false)"
  done
  printf ']'
} >generated.json
printf '%s' '{"a":"\u4e2d\u6587","b":"\xe4\xb8\xad"}' >escapes.json

commands=(
  "tree FILE" "tree --json FILE" "tree --encoding gb18030 FILE"
  "select --mode zy --item 3 FILE" "select --mode zy --item 9 --json FILE"
  "select --mode hx --item 3 FILE" "select --mode hx --item 12 FILE"
  "select --mode e2ee --item 3 FILE" "select --mode e2ee --item 12 FILE"
  "format FILE" "compact FILE" "decode FILE" "parse --engine doc FILE" "parse --engine zy FILE"
)
failed=0
compared=0
for file in strict.json lenient.json generated.json escapes.json; do
  for command in "${commands[@]}"; do
    read -r -a args <<<"${command//FILE/$file}"
    set +e
    "$linux_cli" "${args[@]}" >linux.out 2>linux.err
    linux_status=$?
    "$wine" "$windows_cli" "${args[@]}" >windows.out 2>windows.err
    windows_status=$?
    set -e
    compared=$((compared + 1))
    if ! cmp -s linux.out windows.out || ! cmp -s linux.err windows.err || [ "$linux_status" -ne "$windows_status" ]; then
      echo "differs: ${args[*]} (exit $linux_status on Linux, $windows_status on Windows)"
      cmp linux.out windows.out | head -1 || true
      cmp linux.err windows.err | head -1 || true
      failed=$((failed + 1))
    fi
  done
done

# jy Mode: strict JSON is answered from the text itself, the same in both builds; a text that needs
# the script engine gets, from the Windows build, which has no jy engine, the message saying so.
for file in strict.json generated.json; do
  for item in 1 3 12; do
    set +e
    "$linux_cli" select --mode jy --item "$item" "$file" >linux.out 2>linux.err
    linux_status=$?
    "$wine" "$windows_cli" select --mode jy --item "$item" "$file" >windows.out 2>windows.err
    windows_status=$?
    set -e
    compared=$((compared + 1))
    if ! cmp -s linux.out windows.out || ! cmp -s linux.err windows.err || [ "$linux_status" -ne "$windows_status" ]; then
      echo "differs: select --mode jy --item $item $file (exit $linux_status on Linux, $windows_status on Windows)"
      failed=$((failed + 1))
    fi
  done
done
set +e
"$wine" "$windows_cli" select --mode jy --item 0 lenient.json >windows.out 2>windows.err
set -e
compared=$((compared + 1))
if ! grep -q 'jy 引擎在此版本中不可用' windows.out; then
  echo "differs: select --mode jy: the Windows build does not say that the jy engine is not in it"
  failed=$((failed + 1))
fi

echo "windows-cli: $((compared - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
