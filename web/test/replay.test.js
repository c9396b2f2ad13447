"use strict";

const assert = require("node:assert/strict");
const { describe, test } = require("node:test");
const { loadLayer, plain } = require("./loadLayer.js");

const { addTrailBands, emptyBandRuns, markTurns, mercatorPixels, trailOpacity } = loadLayer("replay.js");

// A trail as the frame sends it from [lat, band] points at lng 0.001: runs
// of one band, then steps in ten-thousandths of a degree.
function trail(...points) {
    const runs = [];
    const steps = [];
    points.forEach(([lat, band], i) => {
        if (i > 0 && points[i - 1][1] === band)
            runs[runs.length - 1]++;
        else
            runs.push(band, 1);
        const units = (degrees) => Math.round(degrees * 1e4);
        steps.push(units(lat) - (i > 0 ? units(points[i - 1][0]) : 0), i > 0 ? 0 : 10);
    });
    return [runs, steps];
}

// The bands' runs of the trails, each run as its points' latitudes.
function bandLatitudes(trails, bands) {
    const runs = emptyBandRuns(bands);
    trails.forEach((t) => addTrailBands(t, runs));
    return plain(runs).map((band) => {
        assert.ok(band.latLngs.every((value, i) => i % 2 === 0 || value === 0.001));
        const latitudes = band.latLngs.filter((value, i) => i % 2 === 0);
        let at = 0;
        return band.lengths.map((length) => latitudes.slice(at, (at += length)));
    });
}

describe("addTrailBands", () => {
    test("puts each segment in the band of its older end, joined across bands", () => {
        const cases = [
            // [name, trails, bands, expected runs of each band as latitudes]
            ["one band each", [trail([1, 1], [2, 1], [3, 0], [4, 0])], 2, [[[3, 4]], [[1, 2, 3]]]],
            ["all in the newest band", [trail([1, 0], [2, 0], [3, 0])], 5,
                [[[1, 2, 3]], [], [], [], []]],
            ["a band past the last drawn in the last", [trail([1, 7], [2, 1], [3, 0])], 2,
                [[], [[1, 2, 3]]]],
            ["skipped bands stay empty", [trail([1, 4], [2, 0])], 5, [[], [], [], [], [[1, 2]]]],
            ["a single report draws nothing", [trail([1, 0])], 3, [[], [], []]],
            ["no reports", [[[], []]], 2, [[], []]],
            ["steps back and forth add up exactly",
                [trail([41.0123, 1], [-0.0001, 1], [41.0123, 0])], 2,
                [[], [[41.0123, -0.0001, 41.0123]]]],
            ["a cut-off point is left out", [[[0, 3], [10000, 10, 10000, 0, 10000]]], 2,
                [[[1, 2]], []]],
            ["each trail a run of its own", [trail([1, 0], [2, 0]), trail([5, 1], [6, 0], [7, 0])], 2,
                [[[1, 2], [6, 7]], [[5, 6]]]]
        ];
        for (const [name, trails, bands, expected] of cases)
            assert.deepEqual(bandLatitudes(trails, bands), expected, name);
    });
});

describe("mercatorPixels", () => {
    test("places points as the map's spherical Mercator does, unrounded", () => {
        const cases = [
            // [name, lat, lng, world size, origin, expected x, y]
            ["the middle of the world", 0, 0, 256, { x: 0, y: 0 }, 128, 128],
            ["the corners of the world", 85.0511287798, -180, 256, { x: 0, y: 0 }, 0, 0],
            ["past the top clamped", 89, 180, 256, { x: 0, y: 0 }, 256, 0],
            ["from the pixel origin", 0, 90, 1024, { x: 100, y: 12 }, 668, 500],
            ["a step of a ten-thousandth of a degree at zoom 16", 0, 0.0001, 256 * 65536,
                { x: 128 * 65536, y: 0 }, 4.6603, 128 * 65536]
        ];
        for (const [name, lat, lng, size, origin, x, y] of cases) {
            const pixels = new Float64Array(2);
            mercatorPixels([lat, lng], size, origin, pixels);
            assert.ok(Math.abs(pixels[0] - x) < 1e-3 && Math.abs(pixels[1] - y) < 1e-3,
                name + ": " + Array.from(pixels).join(", "));
        }
    });
});

describe("markTurns", () => {
    test("keeps the ends and the points a line a pixel off would not show", () => {
        const cases = [
            // [name, points as [x, y], expected kept]
            ["a straight line keeps its ends", [[0, 0], [5, 0], [10, 0]], [1, 0, 1]],
            ["a wiggle under a pixel goes", [[0, 0], [5, 0.9], [10, 0]], [1, 0, 1]],
            ["a corner stays", [[0, 0], [10, 0], [10, 10]], [1, 1, 1]],
            ["going back over the line draws nothing new", [[0, 0], [10, 0], [4, 0], [12, 0]],
                [1, 0, 0, 1]],
            ["going back past the start stays", [[0, 0], [10, 0], [-5, 0], [12, 0]], [1, 1, 1, 1]],
            ["the farthest first, then what it leaves off", [[0, 0], [3, 1.5], [5, 5], [10, 0]],
                [1, 1, 1, 1]],
            ["a point on its own", [[3, 3]], [1]]
        ];
        for (const [name, points, expected] of cases) {
            const kept = new Uint8Array(points.length);
            markTurns(points.flat(), 0, points.length - 1, 1, kept);
            assert.deepEqual(Array.from(kept), expected, name);
        }
    });

    test("marks only inside the run it is given", () => {
        const kept = new Uint8Array(6);
        markTurns([0, 0, 9, 9, 0, 0, 5, 0, 10, 0, 20, 20], 2, 4, 1, kept);
        assert.deepEqual(Array.from(kept), [0, 0, 1, 0, 1, 0]);
    });
});

describe("trailOpacity", () => {
    test("fades from the newest band to the oldest, never invisible", () => {
        const opacities = [0, 1, 2, 3, 4].map((band) => trailOpacity(band, 5));
        for (let i = 1; i < opacities.length; i++)
            assert.ok(opacities[i] < opacities[i - 1], JSON.stringify(opacities));
        assert.ok(opacities[4] > 0 && opacities[0] <= 1);
    });
});
