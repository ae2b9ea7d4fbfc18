#!/usr/bin/env bash
# Checks the shell completion scripts the build wrote: each loads in its
# shell (zsh only where it is installed), the main program's names every
# command of its --help, and installing puts all four where bash-completion
# and zsh look for them.
#   shell_completion.sh BUILD_FOLDER COMPLETION_FOLDER CQ_QUILLON
set -euo pipefail
build=$1
dir=$2
program=$3
fail=0
expect() { # description test...
  local what=$1
  shift
  if ! "$@" >/dev/null 2>&1; then
    echo "not so: $what"
    fail=1
  fi
}
for p in CQ_Quillon Tonvik; do
  expect "bash/$p is bash" bash -n "$dir/bash/$p"
  expect "sourcing bash/$p defines its completion" \
    bash -c "source '$dir/bash/$p' && complete -p $p | grep -q -- '-F _$p '"
  if command -v zsh >/dev/null; then
    expect "zsh/_$p is zsh" zsh -n "$dir/zsh/_$p"
    expect "zsh/_$p is found by compinit" zsh -fc \
      "fpath=('$dir/zsh' \$fpath); autoload -Uz compinit; compinit -u -d '$dir/zcompdump'; [[ \${_comps[$p]} == _$p ]]"
  fi
done
rm -f "$dir/zcompdump"
commands=$("$program" --help | sed -n '/^Commands:/,$s/^  \([a-z][a-z-]*\).*/\1/p')
expect "--help lists commands" test -n "$commands"
for c in $commands; do
  expect "bash/CQ_Quillon offers $c" grep -q "compgen -W '[^']*\\b$c\\b" "$dir/bash/CQ_Quillon"
  expect "zsh/_CQ_Quillon offers $c" grep -q "compadd --.* '$c'" "$dir/zsh/_CQ_Quillon"
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --component shell-completion --prefix /usr >/dev/null
for f in share/bash-completion/completions/CQ_Quillon share/bash-completion/completions/Tonvik \
  share/zsh/vendor-completions/_CQ_Quillon share/zsh/vendor-completions/_Tonvik; do
  expect "$f installed" test -s "$stage/usr/$f"
done
[ $fail -eq 0 ] && echo "shell completion: fine"
exit $fail
