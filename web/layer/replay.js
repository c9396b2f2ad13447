// Replay trails: where each radio went in the minutes before the replay's
// time, drawn in bands of age that fade the older they are. The trails stay
// on the map from frame to frame and only take new points.

var TRAIL_BANDS = 5;

// trail: as the frame sends it, [runs, steps]. runs: the band of age (0 the
// newest) and the number of points of each stretch of one band, oldest
// first. steps: the first point's lat, lng in ten-thousandths of a degree,
// then each next point's step from the one before. Each segment goes to the
// band of its older end; as bands only fall along the trail, each band is
// one run of [lat, lng], starting where the older band ends so that the line
// stays joined.
function trailBands(trail, bands) {
    var runs = [];
    for (var b = 0; b < bands; b++)
        runs.push([]);
    var counts = trail[0];
    var steps = trail[1];
    var lat = 0;
    var lng = 0;
    var point = 0;
    var before = null;
    var beforeBand = 0;
    for (var r = 0; r + 1 < counts.length; r += 2) {
        var band = Math.min(bands - 1, Math.max(0, counts[r]));
        for (var n = 0; n < counts[r + 1] && 2 * point + 1 < steps.length; n++, point++) {
            lat += steps[2 * point];
            lng += steps[2 * point + 1];
            var here = [lat / 1e4, lng / 1e4];
            if (before !== null) {
                var run = runs[beforeBand];
                if (run.length === 0)
                    run.push(before);
                run.push(here);
            }
            before = here;
            beforeBand = band;
        }
    }
    return runs;
}

// The newest band nearly opaque, the oldest faint.
function trailOpacity(band, bands) {
    return 0.85 - 0.7 * band / Math.max(1, bands - 1);
}

// Every radio's trail of a frame as one line per band of age, all on one
// canvas: a frame redraws five lines, where a line per band and radio was
// projected, bounded and stroked 1,135 times (R2 in bench/README.md).
function GReplayTrails() {
    this.lines_ = [];
    this.runs_ = [];
}
GReplayTrails.prototype.initialize_ = function (map) {
    var renderer = L.canvas({ padding: 0.2 });
    this.lines_ = [];
    for (var band = 0; band < TRAIL_BANDS; band++) {
        this.lines_.push(L.polyline(this.runs_[band] || [], {
            renderer: renderer,
            color: "#1f5fbf",
            weight: 4,
            opacity: trailOpacity(band, TRAIL_BANDS),
            interactive: false
        }).addTo(map.leaflet_));
    }
};
// trails: each radio's trail, as trailBands takes it. The lines keep their
// elements and take the new runs.
GReplayTrails.prototype.setTrails = function (trails) {
    var runs = [];
    for (var band = 0; band < TRAIL_BANDS; band++)
        runs.push([]);
    trails.forEach(function (trail) {
        trailBands(trail, TRAIL_BANDS).forEach(function (run, band) {
            if (run.length > 1)
                runs[band].push(run);
        });
    });
    this.runs_ = runs;
    this.lines_.forEach(function (line, band) { line.setLatLngs(runs[band]); });
};
// Bands with a line to draw.
GReplayTrails.prototype.drawnBands = function () {
    return this.runs_.filter(function (runs) { return runs.length > 0; }).length;
};
GReplayTrails.prototype.remove_ = function () {
    this.lines_.forEach(function (line) { line.remove(); });
    this.lines_ = [];
};

window.GReplayTrails = GReplayTrails;
