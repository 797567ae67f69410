#!/usr/bin/env bash
# The Debian package made from the build as `make deb` makes it: its files,
# its declared dependencies, lintian's verdict, and the unpacked programs
# telling their version and usage.
source "$(dirname "$0")/Comum.sh"
build="$1"
pasta="$temporaria"

(cd "$build" && cpack -G DEB -B "$pasta/pacote" > "$pasta/cpack.log" 2>&1) || { cat "$pasta/cpack.log" >&2; exit 1; }
pacotes=("$pasta"/pacote/duno_*_*.deb)
[ "${#pacotes[@]}" -eq 1 ] && [ -f "${pacotes[0]}" ] || { falhar "nenhum duno_<versão>_<arquitetura>.deb"; exit 1; }
deb="${pacotes[0]}"
[[ "$(basename "$deb")" == "duno_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb" ]] \
    || falhar "nome do pacote: $(basename "$deb")"

raiz="$pasta/raiz"
dpkg-deb -x "$deb" "$raiz"
for arquivo in \
    usr/bin/duno usr/bin/duno-cli usr/lib/duno/duno usr/lib/duno/duno-cli usr/lib/duno/duno.mdb \
    usr/lib/duno/instalacao.ini usr/lib/duno/exptdefs.dat usr/share/applications/duno.desktop \
    usr/share/icons/hicolor/scalable/apps/duno.svg usr/share/metainfo/br.com.dunoval.duno.metainfo.xml \
    usr/share/man/man1/duno.1.gz usr/share/man/man1/duno-cli.1.gz \
    usr/share/bash-completion/completions/duno-cli usr/share/doc/duno/copyright usr/share/doc/duno/changelog.gz; do
    [ -e "$raiz/$arquivo" ] || falhar "falta $arquivo"
done

dependencias="$(dpkg-deb -f "$deb" Depends)"
for pacote in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6svg6 libsqlite3-0 zlib1g libgcrypt20 \
    libxlsxwriter4 qt6-translations-l10n galculator; do
    grep -qE "(^|, )$pacote( |,|$)" <<< "$dependencias" || falhar "não depende de $pacote: $dependencias"
done

erros="$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:' || true)"
[ -z "$erros" ] || falhar "lintian: $erros"

versao="$("$raiz/usr/bin/duno-cli" --version)"
[ "$versao" = "duno-cli $(dpkg-deb -f "$deb" Version)" ] || falhar "duno-cli --version: $versao"
[ "$("$raiz/usr/bin/duno" --version)" = "duno $(dpkg-deb -f "$deb" Version)" ] || falhar "duno --version"
"$raiz/usr/bin/duno-cli" --help | grep -q 'duno-cli \[--sim\] \[--banco ARQUIVO | --servidor ENDERECO\] importar FASE ARQUIVO' \
    || falhar "duno-cli --help"

[ "$falhas" -eq 0 ]
