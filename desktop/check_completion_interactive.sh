#!/usr/bin/env bash
# Checks the shell completion of luxo and vorn as typed: an interactive
# shell runs in a private tmux server with the completion loaded, each case
# types a line, presses Tab (once, or twice for the list of choices) and
# reads the line back from the screen.
#
#   check_completion_interactive.sh COMPLETION_FILE
#   check_completion_interactive.sh --installed CMAKE BUILD_DIR
#   check_completion_interactive.sh --zsh ZSH_COMPLETION_FILE
#
# The first form is bash with the completion sourced. The second installs
# the build into a scratch prefix and lets bash-completion find the
# completion there by each program's name, as on an installed system. The
# third is zsh with the completion (_luxo) on its function path. Without
# tmux (or bash-completion, or zsh) the check is skipped (status 77), but
# with CI=true in the environment, where it fails.
set -uo pipefail
bash_completion=/usr/share/bash-completion/bash_completion
missing() {
  if [[ ${CI:-} == true ]]; then
    echo "$1 is missing in CI" >&2
    exit 1
  fi
  echo "$1 is missing: skipped" >&2
  exit 77
}
command -v tmux >/dev/null || missing tmux
mode=bash
case $1 in
  --installed)
    mode=installed
    [[ -r $bash_completion ]] || missing bash-completion ;;
  --zsh)
    mode=zsh
    command -v zsh >/dev/null || missing zsh
    completion=$(realpath "$2") ;;
  *)
    completion=$(realpath "$1") ;;
esac

folder=$(mktemp -d)
socket=$folder/tmux.socket
tmux_() { tmux -S "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$folder"' EXIT
mkdir "$folder/pictures" "$folder/pictures/sub" "$folder/pictures/my pics"
touch "$folder/pictures/"{a.mac,B.MAC,notes.txt,"my file.mac"}
case $mode in
  installed)
    "$2" --install "$3" --prefix "$folder/prefix" >/dev/null || exit 1
    # Loaded on first use, from the prefix's share folder.
    load="XDG_DATA_DIRS='$folder/prefix/share'; source '$bash_completion'" ;;
  bash)
    load="source '$completion'" ;;
esac
if [[ $mode == zsh ]]; then
  mkdir "$folder/functions"
  cp "$completion" "$folder/functions/"
  cat >"$folder/.zshrc" <<EOF
PROMPT='$ '
unsetopt beep
fpath=('$folder/functions' \$fpath)
autoload -Uz compinit && compinit -u -D
cd '$folder/pictures'
EOF
  shell="env -i HOME='$folder' ZDOTDIR='$folder' TERM=screen PATH='$PATH' zsh -i"
else
  cat >"$folder/rc" <<EOF
PS1='$ '
HISTFILE=/dev/null
bind 'set bell-style none'
bind 'set show-all-if-ambiguous off'
$load
cd '$folder/pictures'
EOF
  shell="env -i HOME='$folder' TERM=screen PATH='$PATH' bash --noprofile --rcfile '$folder/rc' -i"
fi
tmux_ -f /dev/null new-session -d -x 150 -y 40 "$shell"

# The screen's last line that begins with the prompt (tmux drops the blanks
# at the end of a line).
prompt_line() { tmux_ capture-pane -p | grep '^\$' | tail -1; }

# Waits until the prompt line is $1 (or the screen shows $1, with "screen");
# false after about three seconds.
wait_for() {
  local want=$1 where=${2:-line} i
  for ((i = 0; i < 60; i++)); do
    if [[ $where == screen ]]; then
      tmux_ capture-pane -p | grep -qF -- "$want" && return 0
    elif [[ $(prompt_line) == "$want" ]]; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

wait_for '$' || { echo "no prompt from bash" >&2; exit 1; }

failures=0
# check TYPED EXPECTED [TABS]: the line after typing TYPED and TABS Tabs
# (default 1); with 2 Tabs, EXPECTED is text the list of choices shows. A
# "#" typed after the Tab shows where the cursor was, blank or not (bash
# reads it only once the completion is done).
check() {
  local typed=$1 expected=$2 tabs=${3:-1}
  tmux_ send-keys C-u
  tmux_ send-keys -l -- "$typed"
  wait_for "\$ $typed" || { echo "'$typed' was not typed: '$(prompt_line)'"; failures=$((failures + 1)); return; }
  if ((tabs == 2)); then
    tmux_ send-keys Tab Tab
    if ! wait_for "$expected" screen; then
      echo "'$typed' Tab Tab: no '$expected' in: $(tmux_ capture-pane -p | grep -v '^$' | tail -3)"
      failures=$((failures + 1))
    fi
    # Not C-c: the terminal would throw away keys sent after it.
    tmux_ send-keys C-u C-l
    wait_for '$'
    return
  fi
  tmux_ send-keys Tab
  tmux_ send-keys -l '#'
  if ! wait_for "\$ $expected#"; then
    echo "'$typed' Tab: got '$(prompt_line)', expected '\$ $expected#'"
    failures=$((failures + 1))
  fi
}

if [[ $mode == zsh ]]; then
  check 'luxo --display=t' 'luxo --display=terminal '
  check 'luxo --display=' 'headless  terminal  window' 2
  check 'vorn --sizing=s' 'vorn --sizing=squeezed '
  check 'vorn /CHARSET=C' 'vorn /CHARSET=CP437 '
  check 'vorn /CH' 'vorn /CHARSET='
  check 'luxo --disp' 'luxo --display='
  check 'luxo --mount=D' 'luxo --mount=D:'
  check 'luxo --mount=C:s' 'luxo --mount=C:sub/'
  check 'luxo --info my\ f' 'luxo --info my\ file.mac '
  check 'luxo --snap-dir=my' 'luxo --snap-dir=my\ pics/'
  check 'luxo B' 'luxo B.MAC '
  check 'vorn --convert n' 'vorn --convert notes.txt '
  exit $((failures > 0))
fi

# A value after "=": the choices, never a second "=". (vorn first: an
# installed completion is then loaded through vorn's name.)
check 'vorn --sizing=s' 'vorn --sizing=squeezed '
check 'luxo --display=' 'luxo --display='
check 'luxo --display=' 'headless  terminal  window' 2
check 'luxo --display=t' 'luxo --display=terminal '
check 'vorn --sizing=' 'vorn --sizing='
check 'vorn /CHARSET=' 'vorn /CHARSET='
check 'vorn /CHARSET=' 'CP437  UTF8' 2
check 'vorn /CHARSET=c' 'vorn /CHARSET=c'
check 'vorn /CHARSET=C' 'vorn /CHARSET=CP437 '
# Options and drives: no blank after "=" or ":".
check 'luxo --disp' 'luxo --display='
check 'vorn /CH' 'vorn /CHARSET='
check 'luxo --mount=D' 'luxo --mount=D:'
# File and folder names, quoted as bash quotes them.
check 'luxo --info my' 'luxo --info my\ '
check 'luxo --info my\ f' 'luxo --info my\ file.mac '
check 'luxo "my f' 'luxo "my file.mac" '
check 'luxo --export=my\ f' 'luxo --export=my\ file.mac '
check 'luxo --snap-dir=my' 'luxo --snap-dir=my\ pics/'
check 'luxo --mount=C:s' 'luxo --mount=C:sub/'
check 'luxo B' 'luxo B.MAC '
check 'vorn --convert n' 'vorn --convert notes.txt '
exit $((failures > 0))
