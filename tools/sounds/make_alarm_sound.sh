#!/usr/bin/env bash
# Makes the timeout alarm app/assets/sounds/blow.mp3 from nothing but synthesis: three short 1320 Hz beeps,
# a square tone with a 30 Hz tremolo, 40 ms apart (about 0.7 s), mono 22.05 kHz, MP3 at 48 kbit/s.
# Run it only to change the sound; the result is committed.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
kds_install_deps "${KDS_ASSET_TOOLS[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 22050 -c 1 -b 16 "$work/blow.wav" \
    synth 0.18 square 1320 synth 0.18 sine amod 30 vol 0.5 fade q 0.01 0.18 0.03 pad 0 0.04 repeat 2
lame --quiet -b 48 -m m --noreplaygain "$work/blow.wav" app/assets/sounds/blow.mp3
echo "app/assets/sounds/blow.mp3: $(stat -c %s app/assets/sounds/blow.mp3) bytes"
