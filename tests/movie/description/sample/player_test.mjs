import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, before, it} from "node:test";
import {launchBrowser, until} from "../../../support/web/browser.mjs";
import {FlashPage} from "../../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../../support/web/locations.mjs";
import {serve} from "../../../support/web/server.mjs";

// Where the described movie draws what, in pixels of its 400 by 300 stage.
const SEEN = [
    ["a solid fill", 0xff0000, [30, 30, 40, 40]],
    ["the start of a linear gradient", 0x00ff00, [101, 30, 3, 40]],
    ["the end of a linear gradient", 0x0000ff, [196, 30, 3, 40]],
    ["a morph half way", 0x800080, [222, 22, 40, 40]],
    ["an advanced button", 0xffff00, [305, 25, 50, 50]],
    ["a plain button", 0x00ffff, [305, 105, 50, 50]],
    ["a sprite's shape", 0x008000, [222, 122, 26, 26]],
    ["a shape placed with clip events", 0x008000, [262, 122, 26, 26]],
    ["a video", 0x00ff00, [24, 104, 56, 40]],
    ["a metafile's drawing", 0xff8000, [310, 188, 60, 24]],
];
const UNSEEN = [
    ["the morph at its end", 0x800080, [272, 72, 8, 8]],
    ["anything where nothing was placed", 0x008000, [20, 160, 180, 60]],
];
// Scripts of frames, of a raw tag, of a sprite, of an external movie and of clip events; not the buttons' yet.
const TRACES = ["frame one", "raw script", "sprite frame", "external frame", "clip loaded as wrapped", "frame two 2"];

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;
const traces = [];

function ffmpeg(...args) {
    execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
}

before(async () => {
    fs.copyFileSync(path.join(import.meta.dirname, "movie.xml"), path.join(folder, "movie.xml"));
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ar", "22050", path.join(folder, "beep.wav"));
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=330:duration=1", "-ar", "22050", "-c:a", "libmp3lame",
        path.join(folder, "music.mp3"));
    ffmpeg("-f", "lavfi", "-i", "color=c=0x00ff00:s=64x48:r=12:d=1", "-c:v", "flv", path.join(folder, "green.flv"));
    fs.writeFileSync(path.join(folder, "drawing.svg"), '<svg xmlns="http://www.w3.org/2000/svg" width="80" height="40">' +
        '<rect x="0" y="0" width="80" height="40" fill="#ff8000"/></svg>');
    execFileSync("inkscape", ["drawing.svg", "--export-type=emf", "--export-filename=drawing.emf"], {cwd: folder});
    fs.writeFileSync(path.join(folder, "external.as"), 'trace("external frame");\n');
    execFileSync(path.join(buildFolder, "tools/as-compile"),
        [path.join(folder, "external.as"), path.join(folder, "external.swf")]);
    execFileSync(path.join(buildFolder, "tools/movie-build"),
        [path.join(folder, "movie.xml"), path.join(folder, "movie.swf")]);

    page = await FlashPage.open(browser, site);
    page.page.on("console", message => {
        const found = /log_adapter\.rs:\d+%c ([\s\S]*) color: whitesmoke/.exec(message.text());
        if (found) traces.push(found[1]);
    });
    await page.page.evaluate(() => {
        window.RufflePlayer.config = {logLevel: "info"};
        // The loudest of all the sound that reaches the speakers.
        window.peak = 0;
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...when) {
            window.peak = this.buffer.getChannelData(0).reduce((peak, sample) => Math.max(peak, sample), window.peak);
            return start.apply(this, when);
        };
    });
    await page.show("movie.swf", 400, 300);
    await page.waitFor(0xff0000, [30, 30, 40, 40]);
    await until("the second frame's script", () => traces.includes("frame two 2"));
    await page.settle();
});

for (const [what, colour, area] of SEEN) {
    it(`shows ${what}`, async () => assert.ok(await page.find(colour, area), what));
}

for (const [what, colour, area] of UNSEEN) {
    it(`leaves out ${what}`, async () => assert.equal(await page.find(colour, area), null, what));
}

it("dashes an outline", async () => {
    // The top edge of the red square, 60 pixels long, in dashes of 8 with gaps of 8.
    const dashes = await page.find(0x0000ff, [20, 17, 60, 6]);
    assert.ok(dashes, "no outline");
    assert.ok(dashes.count > 0.25 * 60 * 4 && dashes.count < 0.75 * 60 * 6, `${dashes.count} pixels of outline`);
});

it("draws a text in its glyphs", async () => {
    const ink = await page.find(0xff00ff, [15, 220, 250, 60]);
    assert.ok(ink, "no text");
    const [width, height] = [ink.right - ink.left + 1, ink.bottom - ink.top + 1];
    assert.ok(width > 80 && height > 15 && height < 45, `${width} by ${height}`);
    assert.ok(ink.count > 0.1 * width * height && ink.count < 0.7 * width * height, `${ink.count}`);
});

it("runs the scripts of frames, tags, sprites, an external movie and clip events", () => {
    for (const line of TRACES) assert.ok(traces.includes(line), `"${line}" among ${JSON.stringify(traces)}`);
    assert.equal(traces.filter(line => line === "frame one").length, 1, "the movie stops at its second frame");
});

it("plays the sounds", async () => {
    await until("a sound", async () => (await page.page.evaluate(() => window.peak)) > 0.1);
});

it("answers a click on either button with its script", async () => {
    for (const [x, y, line] of [[330, 50, "advanced button released"], [330, 130, "plain button released"]]) {
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.up();
        await until(`"${line}"`, () => traces.includes(line));
    }
});
