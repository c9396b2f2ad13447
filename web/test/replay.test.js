"use strict";

const assert = require("node:assert/strict");
const { describe, test } = require("node:test");
const { loadLayer, plain } = require("./loadLayer.js");

const { trailBands, trailOpacity } = loadLayer("replay.js");

// A trail as the frame sends it: lat, lng 10, band per point.
function trail(...points) {
    return points.flatMap(([lat, band]) => [lat, 10, band]);
}

describe("trailBands", () => {
    test("puts each segment in the band of its older end, joined across bands", () => {
        const cases = [
            // [name, trail as [lat, band], bands, expected runs as latitudes]
            ["one band each", trail([1, 1], [2, 1], [3, 0], [4, 0]), 2, [[3, 4], [1, 2, 3]]],
            ["all in the newest band", trail([1, 0], [2, 0], [3, 0]), 5, [[1, 2, 3], [], [], [], []]],
            ["a band past the last drawn in the last", trail([1, 7], [2, 1], [3, 0]), 2,
                [[], [1, 2, 3]]],
            ["skipped bands stay empty", trail([1, 4], [2, 0]), 5, [[], [], [], [], [1, 2]]],
            ["a single report draws nothing", trail([1, 0]), 3, [[], [], []]],
            ["no reports", [], 2, [[], []]],
            ["a cut-off point is left out", [1, 10, 0, 2, 10, 0, 3], 2, [[1, 2], []]]
        ];
        for (const [name, points, bands, expected] of cases) {
            const runs = plain(trailBands(points, bands));
            assert.deepEqual(runs.map((run) => run.map((p) => p[0])), expected, name);
            assert.ok(runs.every((run) => run.every((p) => p[1] === 10)), name);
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
