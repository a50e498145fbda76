import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, before, it} from "node:test";
import {launchBrowser, until} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {serve} from "../../support/web/server.mjs";

// The described movie on its 400 by 300 stage, as Ruffle shows it once it has stopped at its last frame.
const SEEN = [
    ["the middle of a radial gradient written before its edges", 0xff0000, [55, 155, 10, 10]],
    ["the corner of that gradient", 0xffff00, [22, 122, 6, 6]],
    ["the top left of the morph's circle at its end", 0x00ffff, [133, 135, 10, 15]],
    ["the top right of the morph's circle at its end", 0x00ffff, [197, 135, 10, 15]],
    ["the top of the morph's circle at its end", 0x00ffff, [160, 123, 20, 8]],
    ["the bottom of the morph's circle at its end", 0x00ffff, [160, 187, 20, 10]],
    ["the bottom left corner of the square that the triangle grows into", 0xff00ff, [332, 208, 8, 8]],
    ["the looping video at the movie's last frame", 0x00ff00, [246, 206, 52, 36]],
];
const UNSEEN = [
    ["the morph's circle outside its end", 0x00ffff, [212, 120, 20, 80]],
];

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;
const messages = [];
const traces = [];
let loudest = 0;

function run(command, ...args) {
    execFileSync(command, args, {cwd: folder, stdio: ["ignore", "ignore", "pipe"]});
}

before(async () => {
    fs.copyFileSync(path.join(import.meta.dirname, "movie.xml"), path.join(folder, "movie.xml"));
    run("convert", "-size", "40x20", "xc:red", "-type", "TrueColor", "picture.bmp");
    // Drawing programs keep the levels of a grey mask in a palette of their own order.
    run("convert", "-size", "40x20", "gradient:white-#a0a0a0", "-colors", "8", "-type", "Palette", "BMP3:mask.bmp");
    // Opaque blue on the left, black at half alpha on the right.
    run("convert", "-size", "20x20", "xc:blue", "(", "-size", "20x20", "xc:rgba(0,0,0,0.5)", ")", "+append",
        "PNG32:half.png");
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=0x00ff00:s=64x48:r=12:d=0.25", "-c:v", "flv", "-y",
        "green.flv");
    run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-y",
        "voice.wav");
    run(path.join(buildFolder, "tools/movie-build"), "movie.xml", "movie.swf");

    page = await FlashPage.open(browser, site);
    page.page.on("console", message => {
        messages.push(message.text());
        const found = /log_adapter\.rs:\d+%c ([\s\S]*) color: whitesmoke/.exec(message.text());
        if (found) traces.push(found[1]);
    });
    await page.page.evaluate(() => { window.RufflePlayer.config = {logLevel: "info"}; });
    await page.show("movie.swf", 400, 300);
    await until("the last frame's script", async () => {
        loudest = Math.max(loudest, await page.loudness());
        return traces.includes("last frame");
    });
    await page.settle();
});

for (const [what, colour, area] of SEEN) {
    it(`shows ${what}`, async () => assert.ok(await page.find(colour, area), what));
}

for (const [what, colour, area] of UNSEEN) {
    it(`leaves out ${what}`, async () => assert.equal(await page.find(colour, area), null, what));
}

it("draws each field in the glyphs of its own characters", async () => {
    const first = await page.find(0x0000ff, [15, 15, 370, 45]);
    const second = await page.find(0x008000, [15, 60, 370, 45]);
    assert.ok(first && second, "a field shows no text");
    // "xyz abc" is more than twice as wide as "abc", and as high as its letters.
    const [firstWidth, secondWidth] = [first.right - first.left, second.right - second.left];
    assert.ok(secondWidth > 2 * firstWidth, `${secondWidth} against ${firstWidth}`);
    assert.ok(second.bottom - second.top > 14, `${second.bottom - second.top} high`);
});

it("shows the picture opaque where its grey mask is white", async () => {
    const pixels = await page.page.evaluate(area => Array.from(pixels(area)), [243, 121, 34, 3]);
    // Red in the low byte, alpha in the high byte.
    const faint = pixels.filter(pixel => (pixel >>> 24) < 224 || (pixel & 255) < 224 || ((pixel >> 8) & 255) > 32);
    assert.equal(faint.length, 0, `${faint.length} of ${pixels.length} pixels are faint`);
});

it("shows the PNG with its alpha", async () => {
    const half = area => page.page.evaluate(area => Array.from(pixels(area)), area);
    const [left, right] = [await half([322, 122, 16, 16]), await half([342, 122, 16, 16])];
    // Red in the low byte, alpha in the high byte; the player's canvas lets the page through where nothing covers it.
    const off = (pixels, test) =>
        pixels.filter(pixel => !test(pixel & 255, (pixel >> 8) & 255, (pixel >> 16) & 255, pixel >>> 24));
    const opaqueBlue = (r, g, b, a) => r < 16 && g < 16 && b > 240 && a > 240;
    const halfBlack = (r, g, b, a) => r < 16 && g < 16 && b < 16 && Math.abs(a - 128) <= 12;
    assert.deepEqual(off(left, opaqueBlue), [], "the opaque half");
    assert.deepEqual(off(right, halfBlack), [], "the half at half alpha");
});

it("numbers every frame of the looping video once", () => {
    assert.ok(traces.includes("first frame"), "the movie's messages reach the test");
    const duplicates = messages.filter(text => /duplicate frame/i.test(text));
    assert.deepEqual(duplicates, []);
});

it("plays the sound", () => assert.ok(loudest > 0.1, `${loudest} at the loudest`));
