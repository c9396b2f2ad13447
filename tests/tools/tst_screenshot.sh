#!/usr/bin/env bash
# Runs the screenshot tool on a small simulator database, as tools/demo.sh
# does without a display: with every radio reporting it saves a picture that
# shows their pins; with one radio that never reported, its marker cannot
# appear, so the tool gives up, says which markers it waited for, saves
# nothing and fails.
# tst_screenshot.sh COORPOS_SHOT POSSIM
set -euo pipefail
shot=$1 possim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tool reads its INI file beside it and writes the map page there: a
# copy in the test's folder keeps the build folder's own INI file out.
cp "$shot" "$work/coorpos-shot"
cd "$work"
"$possim" --db tavirelmonkas.db --fresh --radios 3 --reports 90 >/dev/null

export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# take NAME TIMEOUT: the tool's status into $status, its output into NAME.out.
take() {
    status=0
    ./coorpos-shot --screenshot "$1.png" --size 900x700 --timeout "$2" \
        --tick Projects --set Edit20=13 --press ToolButton1 >"$1.out" 2>&1 || status=$?
}

# The pixels of the pins' fill (map/MarkerIcons' "marker") in a PNG as Qt
# writes it: 8 bits a channel, RGB or RGBA, not interlaced.
pin_pixels() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    chunk = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
    elif kind == b"IDAT":
        idat += chunk
    pos += 12 + length
assert depth == 8 and colour in (2, 6) and interlace == 0
step = 3 if colour == 2 else 4
stride = width * step
raw = zlib.decompress(idat)
previous = bytearray(stride)
count = 0
for y in range(height):
    kind = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = line[i - step] if i >= step else 0
        up = previous[i]
        if kind == 1:
            line[i] = (line[i] + left) & 255
        elif kind == 2:
            line[i] = (line[i] + up) & 255
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            corner = previous[i - step] if i >= step else 0
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    for x in range(0, stride, step):
        if abs(line[x] - 0xfb) <= 6 and abs(line[x + 1] - 0x6a) <= 6 and abs(line[x + 2] - 0x5c) <= 6:
            count += 1
    previous = line
print(count)
PY
}

take shown 240
if [ "$status" -ne 0 ]; then
    cat shown.out
    fail "shown: the tool ended with status $status"
elif [ ! -s shown.png ]; then
    fail "shown: no picture saved"
else
    pixels=$(pin_pixels shown.png)
    # A pin's head alone is some 250 pixels of its fill.
    [ "$pixels" -ge 150 ] || fail "shown: no pin in the picture ($pixels pixels of a pin's fill)"
fi

sqlite3 tavirelmonkas.db "DELETE FROM map_coor WHERE radio_short_id = 102"
take unreported 60
[ "$status" -eq 1 ] || { cat unreported.out; fail "unreported: the tool ended with status $status, not 1"; }
[ ! -e unreported.png ] || fail "unreported: a picture was saved without the radio's marker"
grep -q 'waited 60 s for the markers: 2 of 3 selected radios shown' unreported.out ||
    { cat unreported.out; fail "unreported: the reason does not name the missing marker"; }

[ "$failures" -eq 0 ] && echo PASS
