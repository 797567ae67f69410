#!/usr/bin/env bash
# Runs benchmarks beside a throwaway PostgreSQL server of their own, each
# with --servidor naming it, and stops the server when they end:
#
#   bench/com-servidor.sh PASTA BENCHMARK...
#
# The server keeps the default durability (fsync, synchronous commits), as
# an office's server would; it is started by the tests' script.
set -euo pipefail
pasta=${1:?pasta do servidor}
shift
raiz="$(cd "$(dirname "$0")/.." && pwd)"
DUNO_SERVIDOR_DURAVEL=1 "$raiz/tests/support/servidor-postgresql.sh" iniciar "$pasta"
trap '"$raiz/tests/support/servidor-postgresql.sh" parar "$pasta"' EXIT
read -r socket porta < "$pasta/endereco"
for bench in "$@"; do
  "$bench" --servidor "host=$socket port=$porta user=duno_teste"
done
