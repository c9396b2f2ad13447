"use strict";

const assert = require("node:assert/strict");
const { describe, test } = require("node:test");
const { loadLayer, plain } = require("./loadLayer.js");

const { trailBands, trailOpacity } = loadLayer("replay.js");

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

describe("trailBands", () => {
    test("puts each segment in the band of its older end, joined across bands", () => {
        const cases = [
            // [name, trail, bands, expected runs as latitudes]
            ["one band each", trail([1, 1], [2, 1], [3, 0], [4, 0]), 2, [[3, 4], [1, 2, 3]]],
            ["all in the newest band", trail([1, 0], [2, 0], [3, 0]), 5, [[1, 2, 3], [], [], [], []]],
            ["a band past the last drawn in the last", trail([1, 7], [2, 1], [3, 0]), 2,
                [[], [1, 2, 3]]],
            ["skipped bands stay empty", trail([1, 4], [2, 0]), 5, [[], [], [], [], [1, 2]]],
            ["a single report draws nothing", trail([1, 0]), 3, [[], [], []]],
            ["no reports", [[], []], 2, [[], []]],
            ["steps back and forth add up exactly", trail([41.0123, 1], [-0.0001, 1], [41.0123, 0]),
                2, [[], [41.0123, -0.0001, 41.0123]]],
            ["a cut-off point is left out", [[0, 3], [10000, 10, 10000, 0, 10000]], 2,
                [[1, 2], []]]
        ];
        for (const [name, points, bands, expected] of cases) {
            const runs = plain(trailBands(points, bands));
            assert.deepEqual(runs.map((run) => run.map((p) => p[0])), expected, name);
            assert.ok(runs.every((run) => run.every((p) => p[1] === 0.001)), name);
        }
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
