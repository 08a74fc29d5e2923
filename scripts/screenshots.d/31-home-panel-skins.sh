#!/bin/bash
# The home panel after the user picked the "contrast" skin: the choice is stored as
# "SKINS/currentskin" and the panel takes that skin, at 1400x900.
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/contrast
scene_home "$home"
scene_user_ini "$home" 1400 900 '[SKINS]
currentskin=contrast'
shoot_trovarex "$home" 2000
cp "$home/shots/main-window.png" "$TRX_SHOTS/home-panel-contrast-1400x900.png"
