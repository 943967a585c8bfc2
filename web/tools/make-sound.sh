#!/usr/bin/env bash
# Makes public/assets/sounds/new-notification.mp3: a soft two-note chime, rising a fifth.
# MPEG-1 Layer III, 48 kHz, joint stereo, CBR 256 kbit/s, 53 frames, with no tag or header frame.
# Needs sox and lame. The output is committed; run this only to make it again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$here/public/assets/sounds/new-notification.mp3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Each note: a sine with a quieter octave above it, a 5 ms attack and a long fade to silence.
note() { # frequency, its octave, start (s), length (s), file
  sox -D -n -r 48000 -b 16 -c 2 "$tmp/raw-$5" synth "$4" sine "$1" sine "$2" \
    remix 1v0.8,2v0.2 1v0.8,2v0.2 fade q 0.005 "$4" "$4"
  sox -D "$tmp/raw-$5" "$tmp/$5" pad "$3" 0
}
note 1046.50 2093.00 0 0.75 a.wav
note 1567.98 3135.96 0.14 1.11 b.wav

# 59,904 samples (1.248 s) plus the encoder's own delay and padding fill exactly 53 frames.
sox -D -m -v 0.45 "$tmp/a.wav" -v 0.45 "$tmp/b.wav" "$tmp/chime.wav" trim 0 59904s
lame --quiet --noreplaygain -t -m j --cbr -b 256 --resample 48 "$tmp/chime.wav" "$out"
echo "$out: $(stat -c %s "$out") bytes"
