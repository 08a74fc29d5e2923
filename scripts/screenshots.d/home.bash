# Sourced by the scenes (not a scene itself: the runner takes *.sh only). A private home
# for the programs of a scene, the search program's user.ini there, and the programs run
# over that home.

# scene_home HOME: the data folder, a private runtime folder and a folder for the
# pictures a program saves itself (HOME/shots).
scene_home() {
    mkdir -p "$1/.local/share/Trovarex" "$1/run" "$1/shots"
    chmod 700 "$1/run"
}

# scene_user_ini HOME WIDTH HEIGHT [SECTIONS]: the search program's user.ini: the window
# WIDTHxHEIGHT at 20,20 and not maximised, no agent started at start-up, and SECTIONS
# (INI text) between the two.
scene_user_ini() {
    local home=$1 width=$2 height=$3 sections=${4:-}
    {
        printf '[SIZE_POS]\nwidth=%s\nheight=%s\nX=20\nY=20\nmaximized=false\n\n' "$width" "$height"
        if [ -n "$sections" ]; then printf '%s\n\n' "$sections"; fi
        printf '[SETTINGS]\nagentautostartup=false\n'
    } > "$home/.local/share/Trovarex/user.ini"
}

# in_home HOME COMMAND [ARG...]: COMMAND with HOME, its XDG folders and its runtime folder.
# A sanitizer build's leak report at exit is not the scene's business.
in_home() {
    local home=$1
    shift
    HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config \
        XDG_RUNTIME_DIR=$home/run ASAN_OPTIONS=detect_leaks=0 "$@"
}

# shoot_trovarex HOME DELAY [NAME=VALUE...]: the search program over HOME saves its own
# pictures into HOME/shots DELAY ms after its start and quits; NAME=VALUE are added to its
# environment (TROVAREX_SCREENSHOT_SCENE, for one).
shoot_trovarex() {
    local home=$1 delay=$2
    shift 2
    in_home "$home" env TROVAREX_SCREENSHOT_DIR="$home/shots" TROVAREX_SCREENSHOT_DELAY="$delay" "$@" \
        timeout 120 "$TRX_BIN/trovarex"
}
