# What the package tests share: a temporary folder removed at the end, and
# failures counted, each told on standard error.
set -euo pipefail
temporaria="$(mktemp -d)"
trap 'rm -rf "$temporaria"' EXIT
falhas=0
falhar() { echo "FALHA: $*" >&2; falhas=$((falhas + 1)); }
