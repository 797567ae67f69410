#!/usr/bin/env bash
# The installed files, as `cmake --install` lays them out under /usr in a
# temporary root: every file in its place, the desktop entry and the
# AppStream description valid, the manual pages free of warnings and naming
# every command duno-cli's usage names, the bash completion offering the
# commands, their options and file names, and the installed programs
# telling their version.
source "$(dirname "$0")/Comum.sh"
build="$1"
raiz="$temporaria"

DESTDIR="$raiz" cmake --install "$build" --prefix /usr > /dev/null

for arquivo in \
    usr/lib/duno/duno usr/lib/duno/duno-cli usr/lib/duno/duno.mdb usr/lib/duno/instalacao.ini \
    usr/lib/duno/exptdefs.dat usr/bin/duno usr/bin/duno-cli \
    usr/share/applications/duno.desktop usr/share/icons/hicolor/scalable/apps/duno.svg \
    usr/share/metainfo/br.com.dunoval.duno.metainfo.xml \
    usr/share/man/man1/duno.1.gz usr/share/man/man1/duno-cli.1.gz \
    usr/share/bash-completion/completions/duno-cli \
    usr/share/duno/servidor/criar-banco.sql usr/share/duno/servidor/permissoes.sql; do
    [ -e "$raiz/$arquivo" ] || [ -L "$raiz/$arquivo" ] || falhar "falta $arquivo"
done
for programa in duno duno-cli; do
    [ "$(readlink -f "$raiz/usr/bin/$programa")" = "$raiz/usr/lib/duno/$programa" ] \
        || falhar "usr/bin/$programa não aponta para o programa"
done

desktop-file-validate "$raiz/usr/share/applications/duno.desktop" || falhar "entrada da área de trabalho inválida"
grep -qx 'Exec=/usr/lib/duno/duno' "$raiz/usr/share/applications/duno.desktop" || falhar "Exec da entrada"
appstreamcli validate --no-net "$raiz/usr/share/metainfo/br.com.dunoval.duno.metainfo.xml" > /dev/null \
    || falhar "descrição AppStream inválida"

versao="$("$raiz/usr/lib/duno/duno-cli" --version)"
[[ "$versao" =~ ^duno-cli\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || falhar "duno-cli --version: $versao"
[ "$("$raiz/usr/lib/duno/duno" --version)" = "duno ${versao#duno-cli }" ] || falhar "duno --version"

for pagina in duno duno-cli; do
    avisos="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$raiz/usr/share/man/man1/$pagina.1.gz" 2>&1 > /dev/null)"
    [ -z "$avisos" ] || falhar "avisos na página $pagina(1): $avisos"
    zgrep -q "DUNO ${versao#duno-cli }" "$raiz/usr/share/man/man1/$pagina.1.gz" || falhar "versão na página $pagina(1)"
done
# Every command and option of the usage text is in duno-cli(1).
manual="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$raiz/usr/share/man/man1/duno-cli.1.gz" 2>/dev/null | sed 's/‐/-/g')"
while read -r palavra; do
    grep -qF -- "$palavra" <<< "$manual" || falhar "duno-cli(1) não fala de $palavra"
done < <("$raiz/usr/lib/duno/duno-cli" --help \
    | grep -oE '(copiar-(para|do)-servidor|--?[a-z]+|backup|restore|importar|criticar|gerar|relatorio-planos)' | sort -u)

# The completion, as bash runs it for "duno-cli <words><TAB>".
completar() {
    bash -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _duno_cli
        printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$raiz/usr/share/bash-completion/completions/duno-cli" "$@"
}
(cd "$raiz" && mkdir -p dados && touch dados/plano1.dux dados/plano2.dux)
[ "$(completar duno-cli '')" = "$(printf '%s\n' backup copiar-do-servidor copiar-para-servidor criticar gerar importar \
    relatorio-planos restore)" ] \
    || falhar "comandos: $(completar duno-cli '')"
[ "$(completar duno-cli --b)" = "--banco" ] || falhar "opção --banco"
[ "$(completar duno-cli --servidor 'host=x' cop)" = "$(printf '%s\n' copiar-do-servidor copiar-para-servidor)" ] \
    || falhar "comando depois de --servidor"
[ "$(completar duno-cli --sim ge)" = "gerar" ] || falhar "comando depois de opção"
[ "$(completar duno-cli --banco x.mdb gerar --)" = "$(printf '%s\n' --fase --pasta)" ] || falhar "opções de gerar"
[ "$(completar duno-cli importar '')" = "$(printf '%s\n' 1 2 3)" ] || falhar "fases de importar"
[ "$(cd "$raiz" && completar duno-cli importar 1 dados/pla)" = "$(printf '%s\n' dados/plano1.dux dados/plano2.dux)" ] \
    || falhar "arquivos de importar"

[ "$falhas" -eq 0 ]
