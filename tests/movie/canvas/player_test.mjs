import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {after, before, it} from "node:test";
import {launchBrowser} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, sourceFolder, tempFolder} from "../../support/web/locations.mjs";
import {stageOf} from "../../support/web/picture_judge.mjs";
import {serve} from "../../support/web/server.mjs";

// Metafiles that LibreOffice and Inkscape export, and one that our recording canvas made, become movies; Ruffle
// must show them in the colours that LibreOffice renders the metafiles in. LibreOffice puts its picture on a page,
// so both pictures are compared within the box around what they drew. The probes are the points of LibreOffice's
// picture that lie well inside a flat area of colour.

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;

function run(command, args) {
    execFileSync(command, args, {cwd: folder, stdio: ["ignore", "ignore", "pipe"], timeout: 180_000});
}

function libreOffice(...args) {
    run("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--norestore", ...args]);
}

// Which movie shows which metafile's picture.
const CASES = [
    ["LibreOffice's enhanced metafile", "lo_emf.swf", "lo_emf.png"],
    ["LibreOffice's old-style metafile", "lo_wmf.swf", "lo_wmf.png"],
    ["Inkscape's enhanced metafile", "ink_emf.swf", "ink_emf.png"],
    ["Inkscape's old-style metafile", "ink_wmf.swf", "ink_wmf.png"],
    ["a drawing of our recording canvas, converted from its metafile", "recorded.swf", "recorded.png"],
    ["a drawing of the movie's own canvas", "canvas.swf", "recorded.png"],
];

before(async () => {
    fs.copyFileSync(path.join(sourceFolder, "tests/platform/graphics/metafile_fixtures/drawing.svg"),
                    path.join(folder, "drawing.svg"));
    libreOffice("--convert-to", "emf", "--outdir", folder, "drawing.svg");
    libreOffice("--convert-to", "wmf", "--outdir", folder, "drawing.svg");
    fs.renameSync(path.join(folder, "drawing.emf"), path.join(folder, "lo_emf.emf"));
    fs.renameSync(path.join(folder, "drawing.wmf"), path.join(folder, "lo_wmf.wmf"));
    for (const type of ["emf", "wmf"])
        run("inkscape", ["drawing.svg", `--export-type=${type}`, `--export-filename=ink_${type}.${type}`]);
    run(path.join(buildFolder, "tests/movie-canvas-sample"), [folder]);
    const metafiles = ["lo_emf.emf", "lo_wmf.wmf", "ink_emf.emf", "ink_wmf.wmf", "recorded.emf"];
    libreOffice("--convert-to", "png", "--outdir", path.join(folder, "judge"), ...metafiles);
    for (const metafile of metafiles)
        run(path.join(buildFolder, "tools/metafile-convert"), [metafile, metafile.replace(/\.\w+$/, ".swf")]);
    page = await FlashPage.open(browser, site);
});

/** The box around what a picture drew, and the picture's RGBA bytes within it; transparent paper reads as white. */
function cropped(width, height, data) {
    const paper = i => data[i + 3] < 128 || (data[i] > 235 && data[i + 1] > 235 && data[i + 2] > 235);
    let [left, top, right, bottom] = [width, height, -1, -1];
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x)
            if (!paper(4 * (y * width + x)))
                [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
    const [w, h] = [Math.max(right - left + 1, 0), Math.max(bottom - top + 1, 0)];
    const bytes = new Uint8Array(4 * w * h);
    for (let y = 0; y < h; ++y) {
        const row = data.subarray(4 * ((top + y) * width + left), 4 * ((top + y) * width + left + w));
        bytes.set(row, 4 * y * w);
        for (let i = 4 * y * w; i < 4 * (y + 1) * w; i += 4)
            if (bytes[i + 3] < 128) bytes.set([255, 255, 255, 255], i);
    }
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return [w, h, btoa(text)];
}

/** What the page computes, as [width, height, colour of a point as [red, green, blue]]. */
async function inPage(compute, argument) {
    const [width, height, text] = await page.page.evaluate(compute, argument);
    const data = Buffer.from(text, "base64");
    return [width, height, (x, y) => Array.from(data.subarray(4 * (y * width + x), 4 * (y * width + x) + 3))];
}

/** LibreOffice's picture, cut to what it drew. */
function judged(name) {
    const url = new URL(`judge/${name}`, site).href;
    return inPage(async ([url, crop]) => {
        const bitmap = await createImageBitmap(await (await fetch(url)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        return new Function(`return ${crop}`)()(bitmap.width, bitmap.height, data);
    }, [url, cropped.toString()]);
}

/** What the player shows, cut to what it drew. */
function shown() {
    return inPage(crop => {
        const canvas = player.shadowRoot.querySelector("canvas");
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        return new Function(`return ${crop}`)()(canvas.width, canvas.height, data);
    }, cropped.toString());
}

const near = (a, b, tolerance) => a.every((value, i) => Math.abs(value - b[i]) <= tolerance);

const paper = color => color.every(value => value > 235);

/** Points whose whole neighbourhood has one colour that is not paper. */
function probes([width, height, at]) {
    const found = [];
    const reach = 5;
    for (let y = reach; y < height - reach; y += 4)
        for (let x = reach; x < width - reach; x += 4) {
            const color = at(x, y);
            if (paper(color)) continue;
            let flat = true;
            for (let dy = -reach; dy <= reach && flat; dy += reach)
                for (let dx = -reach; dx <= reach && flat; dx += reach) flat = near(at(x + dx, y + dy), color, 6);
            if (flat) found.push([x, y, color]);
        }
    return found;
}

for (const [what, movie, judge] of CASES) {
    it(`shows ${what} in LibreOffice's colours`, async () => {
        const [width, height] = stageOf(fs.readFileSync(path.join(folder, movie)), zlib.inflateSync);
        await page.show(movie, width, height);
        await page.settle();
        const theirs = await judged(judge);
        const ours = await shown();
        assert.ok(Math.abs(theirs[0] - ours[0]) <= 4 && Math.abs(theirs[1] - ours[1]) <= 4,
                  `${what}: drawn ${ours[0]} by ${ours[1]}, by LibreOffice ${theirs[0]} by ${theirs[1]}`);
        const points = probes(theirs);
        assert.ok(points.length > 300, `${what}: only ${points.length} probes`);
        let agreeing = 0;
        const colors = new Set();
        for (const [x, y, color] of points) {
            if (x < ours[0] && y < ours[1] && near(ours[2](x, y), color, 40)) {
                ++agreeing;
                colors.add(color.map(c => c >> 6).join());
            }
        }
        assert.ok(agreeing > 0.95 * points.length, `${what}: ${agreeing} of ${points.length} probes agree`);
        assert.ok(colors.size >= 6, `${what}: only ${colors.size} colours agree`);
    });
}
