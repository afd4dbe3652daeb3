#!/usr/bin/env bash
# The libraries form a chain: platform < model < comm < workspace < tools < app.
# Fails when a file of a lower folder includes a header that lives in a higher
# folder (headers are included by bare name, so the name tells the folder).
# Inside tools/, each tool has a folder of its own over tools/common/: a tool
# folder uses common/ and the layers below, never another tool's folder, except
# that the parameter-set dialog's fault-log report mode reads through the fault log.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
layers=(platform model comm workspace tools app)
# Tool folders another tool folder may use, as "user:used".
allowed_between_tools=(parametersets:faultlog)

declare -A rank home room
for i in "${!layers[@]}"; do
  rank[${layers[$i]}]=$i
done
# The room of a file: its layer, and for tools/ its tool folder.
room_of() {
  local rel=${1#"$root"/}
  local layer=${rel%%/*}
  if [[ $layer == tools ]]; then
    local rest=${rel#tools/}
    if [[ $rest == */* ]]; then echo "tools/${rest%%/*}"; else echo tools; fi
  else
    echo "$layer"
  fi
}
for folder in "${layers[@]}"; do
  while IFS= read -r header; do
    name=${header##*/}
    if [[ -n ${home[$name]:-} ]]; then
      echo "check_layers: $name exists in both ${room[$name]}/ and $(room_of "$header")/" >&2
      exit 1
    fi
    home[$name]=$folder
    room[$name]=$(room_of "$header")
  done < <(find "$root/$folder" -name '*.h' -o -name '*.hpp')
done

tool_may_use() { # user-room used-room
  local user=${1#tools/} used=${2#tools/} pair
  [[ $user == "$used" || $used == common ]] && return 0
  for pair in "${allowed_between_tools[@]}"; do
    [[ $pair == "$user:$used" ]] && return 0
  done
  return 1
}

status=0
for folder in "${layers[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${hit#*:}")
    name=${header##*/}
    target=${home[$name]:-}
    [[ -n $target ]] || continue
    if [[ ${rank[$target]} -gt ${rank[$folder]} ]]; then
      echo "check_layers: ${file#"$root"/} includes $target/$name: $folder/ may not use $target/" >&2
      status=1
    elif [[ $folder == tools && $target == tools ]]; then
      user=$(room_of "$file")
      used=${room[$name]}
      if [[ $user == tools || $used == tools ]]; then
        echo "check_layers: ${file#"$root"/}: every file of tools/ belongs in a tool folder or in tools/common/" >&2
        status=1
      elif [[ $user == tools/common && $used != tools/common ]]; then
        echo "check_layers: ${file#"$root"/} includes $used/$name: tools/common/ may not use a tool's folder" >&2
        status=1
      elif ! tool_may_use "$user" "$used"; then
        echo "check_layers: ${file#"$root"/} includes $used/$name: $user/ may not use $used/" >&2
        status=1
      fi
    fi
  done < <(grep -EHo '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' -r "$root/$folder" --include='*.h' --include='*.hpp' --include='*.cpp' || true)
done
[[ $status -eq 0 ]] && echo "check_layers: every include points down (${layers[*]}); each tool uses tools/common/ and its own folder"
exit $status
