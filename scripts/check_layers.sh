#!/usr/bin/env bash
# The libraries form a chain: platform < model < comm < workspace < tools < app.
# Fails when a file of a lower folder includes a header that lives in a higher
# folder (headers are included by bare name, so the name tells the folder).
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
layers=(platform model comm workspace tools app)

declare -A rank home
for i in "${!layers[@]}"; do
  rank[${layers[$i]}]=$i
done
for folder in "${layers[@]}"; do
  while IFS= read -r header; do
    name=${header##*/}
    if [[ -n ${home[$name]:-} && ${home[$name]} != "$folder" ]]; then
      echo "check_layers: $name exists in both ${home[$name]}/ and $folder/" >&2
      exit 1
    fi
    home[$name]=$folder
  done < <(find "$root/$folder" -name '*.h' -o -name '*.hpp')
done

status=0
for folder in "${layers[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${hit#*:}")
    target=${home[${header##*/}]:-}
    if [[ -n $target && ${rank[$target]} -gt ${rank[$folder]} ]]; then
      echo "check_layers: ${file#"$root"/} includes $target/${header##*/}: $folder/ may not use $target/" >&2
      status=1
    fi
  done < <(grep -EHo '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' -r "$root/$folder" --include='*.h' --include='*.hpp' --include='*.cpp' || true)
done
[[ $status -eq 0 ]] && echo "check_layers: every include points down (${layers[*]})"
exit $status
