// earcut in JavaScript on outline files, for bench/compare.py:
//   node earcut_timing.mjs EARCUT_MODULE LIMIT_MS FILE...
// Each FILE holds "x y z" lines and is named SHAPE-N.xyz, sizes of a shape in
// growing order; prints a JSON list of the best time in ms of a few
// triangulate calls per file (null for a file that is not there, and for
// the sizes of a shape after one that took more than LIMIT_MS).
import { readFileSync, existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [modulePath, limitMs, ...files] = process.argv.slice(2);
const earcut = (await import(pathToFileURL(modulePath).href)).default;

function flatCoordinates(file) {
    const coordinates = [];
    for (const line of readFileSync(file, 'utf8').split('\n')) {
        const [x, y] = line.trim().split(/\s+/).map(Number);
        if (line.trim()) coordinates.push(x, y);
    }
    return coordinates;
}

// Again until 0.3 s is spent (at most 50 runs): the JIT warms up on the first.
function bestMs(coordinates) {
    let best = Infinity, spent = 0;
    for (let run = 0; run < 50 && (run === 0 || spent < 300); ++run) {
        const start = performance.now();
        earcut(coordinates);
        const elapsed = performance.now() - start;
        best = Math.min(best, elapsed);
        spent += elapsed;
    }
    return best;
}

const shapesOverLimit = new Set();
const shapeOf = file => file.replace(/-[^-]*$/, '');
console.log(JSON.stringify(files.map(file => {
    if (!existsSync(file) || shapesOverLimit.has(shapeOf(file))) return null;
    const ms = bestMs(flatCoordinates(file));
    if (ms > Number(limitMs)) shapesOverLimit.add(shapeOf(file));
    return ms;
})));
