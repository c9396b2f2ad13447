// Replay trails: where each radio went in the minutes before the replay's
// time, drawn in bands of age that fade the older they are. The trails stay
// on the map from frame to frame and only take new points.

var TRAIL_BANDS = 5;

// The runs of every band of age: each band's points as lat, lng in turn and
// how many points each of its runs has. Plain arrays of numbers, as a frame
// brings thousands of points and an object per point would cost more than
// drawing them.
function emptyBandRuns(bands) {
    var runs = [];
    for (var b = 0; b < bands; b++)
        runs.push({ latLngs: [], lengths: [] });
    return runs;
}

// trail: as the frame sends it, [runs, steps]. runs: the band of age (0 the
// newest) and the number of points of each stretch of one band, oldest
// first. steps: the first point's lat, lng in ten-thousandths of a degree,
// then each next point's step from the one before. Each segment goes to the
// band of its older end; as bands only fall along the trail, a trail adds
// one run to a band at most, starting where the older band ends so that the
// line stays joined. into: as emptyBandRuns makes them.
function addTrailBands(trail, into) {
    var bands = into.length;
    var counts = trail[0];
    var steps = trail[1];
    var lat = 0;
    var lng = 0;
    var point = 0;
    var beforeLat = 0;
    var beforeLng = 0;
    var beforeBand = -1;
    var runBand = -1;
    for (var r = 0; r + 1 < counts.length; r += 2) {
        var band = Math.min(bands - 1, Math.max(0, counts[r]));
        for (var n = 0; n < counts[r + 1] && 2 * point + 1 < steps.length; n++, point++) {
            lat += steps[2 * point];
            lng += steps[2 * point + 1];
            if (beforeBand >= 0) {
                var run = into[beforeBand];
                if (runBand !== beforeBand) {
                    run.latLngs.push(beforeLat / 1e4, beforeLng / 1e4);
                    run.lengths.push(1);
                    runBand = beforeBand;
                }
                run.latLngs.push(lat / 1e4, lng / 1e4);
                run.lengths[run.lengths.length - 1]++;
            }
            beforeLat = lat;
            beforeLng = lng;
            beforeBand = band;
        }
    }
}

// Layer pixels of lat, lng pairs in spherical Mercator, the map's
// projection (Leaflet's default CRS), worked out inline for the same
// reason; unrounded, so that short steps keep their direction.
function mercatorPixels(latLngs, worldSize, origin, into) {
    var degree = Math.PI / 180;
    var maxLatitude = 85.0511287798;
    for (var i = 0; i + 1 < latLngs.length; i += 2) {
        var sin = Math.sin(Math.max(-maxLatitude, Math.min(maxLatitude, latLngs[i])) * degree);
        into[i] = worldSize * (0.5 + latLngs[i + 1] / 360) - origin.x;
        into[i + 1] = worldSize * (0.5 - Math.log((1 + sin) / (1 - sin)) / (4 * Math.PI)) - origin.y;
    }
}

// The newest band nearly opaque, the oldest faint.
function trailOpacity(band, bands) {
    return 0.85 - 0.7 * band / Math.max(1, bands - 1);
}

// Douglas-Peucker on one run of pixels (x, y in turn), points first to last:
// marks in kept the run's ends and each point that a line through the points
// kept so far would pass more than tolerance pixels off.
function markTurns(pixels, first, last, tolerance, kept) {
    kept[first] = 1;
    kept[last] = 1;
    var stretches = [first, last];
    while (stretches.length > 0) {
        var to = stretches.pop();
        var from = stretches.pop();
        var ax = pixels[2 * from], ay = pixels[2 * from + 1];
        var dx = pixels[2 * to] - ax, dy = pixels[2 * to + 1] - ay;
        var length2 = dx * dx + dy * dy;
        var farthest = tolerance * tolerance;
        var at = -1;
        for (var i = from + 1; i < to; i++) {
            var px = pixels[2 * i] - ax, py = pixels[2 * i + 1] - ay;
            var along = length2 > 0 ? Math.max(0, Math.min(1, (px * dx + py * dy) / length2)) : 0;
            var ox = px - along * dx, oy = py - along * dy;
            var off2 = ox * ox + oy * oy;
            if (off2 > farthest) {
                farthest = off2;
                at = i;
            }
        }
        if (at >= 0) {
            kept[at] = 1;
            stretches.push(from, at, at, to);
        }
    }
}

// The box of the pixels widened by margin a side; none without pixels, as
// Leaflet's canvas renderer takes a path with nothing to draw.
function pixelBounds(pixels, margin) {
    if (pixels.length === 0)
        return null;
    var minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
    for (var i = 0; i + 1 < pixels.length; i += 2) {
        minX = Math.min(minX, pixels[i]);
        maxX = Math.max(maxX, pixels[i]);
        minY = Math.min(minY, pixels[i + 1]);
        maxY = Math.max(maxY, pixels[i + 1]);
    }
    return L.bounds([minX - margin, minY - margin], [maxX + margin, maxY + margin]);
}

// One band of every trail as a path of the map's canvas renderer, drawn from
// the pixels of its points, those a line a pixel off would not show left
// out. Made once a map exists: the class extends Leaflet's.
var TrailBandPath = null;
function trailBandPath(runs, options) {
    TrailBandPath = TrailBandPath || L.Path.extend({
        initialize: function (runs, options) {
            L.setOptions(this, options);
            this.runs_ = runs;
        },
        setRuns: function (runs) {
            this.runs_ = runs;
            return this.redraw();
        },
        _project: function () {
            var latLngs = this.runs_.latLngs;
            var pixels = new Float64Array(latLngs.length);
            mercatorPixels(latLngs, this._map.options.crs.scale(this._map.getZoom()),
                this._map.getPixelOrigin(), pixels);
            var lengths = this.runs_.lengths;
            var kept = new Uint8Array(pixels.length / 2);
            for (var r = 0, at = 0; r < lengths.length; at += lengths[r], r++)
                markTurns(pixels, at, at + lengths[r] - 1, 1, kept);
            this.pixels_ = pixels;
            this.kept_ = kept;
            this._pxBounds = pixelBounds(pixels, this._clickTolerance());
        },
        _update: function () {},
        _updatePath: function () {
            var renderer = this._renderer;
            var lengths = this.runs_.lengths;
            if (!renderer._drawing || lengths.length === 0)
                return;
            var ctx = renderer._ctx;
            var pixels = this.pixels_;
            var kept = this.kept_;
            ctx.beginPath();
            for (var r = 0, at = 0; r < lengths.length; at += lengths[r], r++) {
                ctx.moveTo(pixels[2 * at], pixels[2 * at + 1]);
                for (var i = at + 1; i < at + lengths[r]; i++) {
                    if (kept[i])
                        ctx.lineTo(pixels[2 * i], pixels[2 * i + 1]);
                }
            }
            renderer._fillStroke(ctx, this);
        },
        _containsPoint: function () { return false; }
    });
    return new TrailBandPath(runs, options);
}

// Every radio's trail of a frame as one path per band of age, all on one
// canvas: a frame redraws five paths, where a line per band and radio was
// projected, bounded and stroked 1,135 times (R2 in bench/README.md).
function GReplayTrails() {
    this.paths_ = [];
    this.runs_ = emptyBandRuns(TRAIL_BANDS);
}
GReplayTrails.prototype.initialize_ = function (map) {
    var renderer = L.canvas({ padding: 0.2 });
    this.paths_ = [];
    for (var band = 0; band < TRAIL_BANDS; band++) {
        this.paths_.push(trailBandPath(this.runs_[band], {
            renderer: renderer,
            color: "#1f5fbf",
            weight: 4,
            fill: false,
            opacity: trailOpacity(band, TRAIL_BANDS),
            interactive: false
        }).addTo(map.leaflet_));
    }
};
// trails: each radio's trail, as addTrailBands takes it. The paths keep
// their place on the canvas and take the new runs.
GReplayTrails.prototype.setTrails = function (trails) {
    var runs = emptyBandRuns(TRAIL_BANDS);
    trails.forEach(function (trail) { addTrailBands(trail, runs); });
    this.runs_ = runs;
    this.paths_.forEach(function (path, band) { path.setRuns(runs[band]); });
};
// Bands with a line to draw.
GReplayTrails.prototype.drawnBands = function () {
    return this.runs_.filter(function (runs) { return runs.lengths.length > 0; }).length;
};
GReplayTrails.prototype.remove_ = function () {
    this.paths_.forEach(function (path) { path.remove(); });
    this.paths_ = [];
};

window.GReplayTrails = GReplayTrails;
