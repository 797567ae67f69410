#!/usr/bin/env bash
# The tests' own PostgreSQL server: a throwaway cluster in a temporary folder,
# reached only through a socket in that folder, never a server of the
# machine's.
#
#   servidor-postgresql.sh iniciar PASTA [DUNO_CLI BANCO]
#       starts it; PASTA/endereco gets "SOCKET PORTA". Given duno-cli and a
#       database file, the database duno_modelo is made and filled from the
#       file by duno-cli copiar-para-servidor: the tests copy theirs from it.
#   servidor-postgresql.sh parar PASTA
#       stops it and removes its folder
#
# The cluster's superuser is duno_teste, let in without a password; the role
# duno_senha (password "senha-de-teste") must give its password, for the
# tests of the login. As root the server runs as the ordinary user "nobody":
# PostgreSQL refuses to run as root. Nothing of the cluster needs to survive
# a crash of the machine, so it does not wait for the disk, unless
# DUNO_SERVIDOR_DURAVEL=1 (the benchmarks) asks for the server's defaults.
set -euo pipefail

acao=${1:?iniciar ou parar}
pasta=${2:?pasta do servidor}
porta=54329

parar() {
  [ -f "$pasta/cluster" ] || return 0
  local cluster
  cluster=$(cat "$pasta/cluster")
  if [ -d "$cluster/dados" ]; then
    como_dono "$bindir/pg_ctl" -D "$cluster/dados" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$cluster"
  rm -f "$pasta/cluster" "$pasta/endereco"
}

como_dono() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL não está instalado (make deps instala o pacote postgresql)." >&2
  exit 1
fi

mkdir -p "$pasta"
case "$acao" in
  parar)
    parar
    ;;
  iniciar)
    parar
    cluster=$(mktemp -d /tmp/duno-pg.XXXXXX)
    echo "$cluster" > "$pasta/cluster"
    chmod 755 "$cluster"
    [ "$(id -u)" -ne 0 ] || chown nobody "$cluster"
    como_dono "$bindir/initdb" -D "$cluster/dados" -U duno_teste -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=reject >"$cluster/initdb.log" 2>&1 ||
      { cat "$cluster/initdb.log" >&2; exit 1; }
    cat > "$cluster/dados/pg_hba.conf" <<'HBA'
local all duno_senha scram-sha-256
local all all trust
HBA
    opcoes="-c listen_addresses='' -c unix_socket_directories='$cluster' -p $porta -c max_connections=200"
    [ "${DUNO_SERVIDOR_DURAVEL:-}" = 1 ] ||
      opcoes="$opcoes -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    como_dono "$bindir/pg_ctl" -D "$cluster/dados" -l "$cluster/servidor.log" -w -o "$opcoes" start >/dev/null ||
      { cat "$cluster/servidor.log" >&2; exit 1; }
    "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$cluster" -p $porta -U duno_teste -d postgres \
      -c "CREATE ROLE duno_senha LOGIN PASSWORD 'senha-de-teste'"
    if [ $# -ge 4 ]; then
      "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$cluster" -p $porta -U duno_teste -d postgres \
        -c "CREATE DATABASE duno_modelo TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'"
      "$3" --banco "$4" --servidor "host=$cluster port=$porta dbname=duno_modelo user=duno_teste" \
        copiar-para-servidor >/dev/null
    fi
    echo "$cluster $porta" > "$pasta/endereco"
    ;;
  *)
    echo "uso: $0 iniciar|parar PASTA" >&2
    exit 2
    ;;
esac
