import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, before, it} from "node:test";
import {launchBrowser, until} from "../../../support/web/browser.mjs";
import {FlashPage} from "../../../support/web/flash_page.mjs";
import {buildFolder, sourceFolder, tempFolder} from "../../../support/web/locations.mjs";
import {serve} from "../../../support/web/server.mjs";

// The example that the description format's page gives, built as it stands there, and played.
const page_text = fs.readFileSync(path.join(sourceFolder, "docs/movie-description.md"), "utf8");
const example = /```xml\n([\s\S]*?)```/.exec(page_text)[1];

// Each area lies inside what it names, in pixels of the 320 by 200 stage.
const SEEN = [
    ["the red rectangle", 0xff0000, [84, 4, 72, 52]],
];
// The video, placed without a position at the top left corner, is magenta for its first half second and cyan for
// its second; the movie's frames play it through and start it again.
const VIDEO = [
    ["first half", 0xff00ff],
    ["second half", 0x00ffff],
    ["first half again", 0xff00ff],
];
const VIDEO_AREA = [4, 4, 56, 40];
// The picture's three columns as the player draws them, in RGBA: its alpha reaches the page.
const PICTURE = [
    ["opaque third, green", [0, 255, 0, 255], [182, 2, 23, 56]],
    ["middle third, dark red at half its alpha", [128, 0, 0, 128], [209, 2, 23, 56]],
    ["transparent third", [0, 0, 0, 0], [236, 2, 22, 56]],
];

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let player;
const traces = [];

function run(program, ...args) {
    return execFileSync(program, args, {cwd: folder, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"]});
}

before(async () => {
    fs.writeFileSync(path.join(folder, "movie.xml"), example);
    // Three columns of 27, 27 and 26 pixels: opaque green, dark red at alpha 128, and red that shows nothing.
    run("convert", "-size", "27x60", "xc:#00FF00", "-size", "27x60", "xc:#80000080", "-size", "26x60",
        "xc:#FF000000", "+append", "png32:logo.png");
    run("ffmpeg", "-v", "error", "-y", "-filter_complex",
        "color=c=0xff00ff:s=64x48:r=12:d=0.5[a];color=c=0x00ffff:s=64x48:r=12:d=0.5[b];[a][b]concat=n=2:v=1",
        "-c:v", "flv", "clip.flv");
    run(path.join(buildFolder, "tools/movie-build"), "movie.xml", "movie.swf");

    player = await FlashPage.open(browser, site);
    player.page.on("console", message => {
        const found = /log_adapter\.rs:\d+%c ([\s\S]*) color: whitesmoke/.exec(message.text());
        if (found) traces.push(found[1]);
    });
    await player.page.evaluate(() => window.RufflePlayer.config = {logLevel: "info"});
    await player.show("movie.swf", 320, 200);
    await player.waitFor(0xff0000, [84, 4, 72, 52]);
    await player.settle();
});

for (const [what, colour, area] of SEEN) {
    it(`shows ${what}`, async () => {
        const found = await player.find(colour, area);
        assert.ok(found, what);
        assert.equal(found.count, area[2] * area[3], `${found.count} of ${area[2] * area[3]} pixels`);
    });
}

it("plays the video on, and again from its start", async () => {
    const whole = VIDEO_AREA[2] * VIDEO_AREA[3];
    for (const [what, colour] of VIDEO)
        await until(`the video's ${what}`, async () => (await player.find(colour, VIDEO_AREA))?.count === whole);
});

for (const [what, expected, area] of PICTURE) {
    it(`shows the picture's ${what}`, async () => {
        const pixels = await player.page.evaluate(area => [...pixels(area)], area);
        const rgba = pixel => [pixel & 255, pixel >> 8 & 255, pixel >> 16 & 255, pixel >>> 24];
        // A transparent pixel has no colour.
        const seen = pixels.map(rgba).map(colour => (colour[3] === 0 ? [0, 0, 0, 0] : colour));
        const wrong = seen.filter(colour => colour.some((value, i) => Math.abs(value - expected[i]) > 2));
        assert.equal(wrong.length, 0, `${wrong.length} pixels, such as ${JSON.stringify(wrong[0])}`);
    });
}

it("writes the text in blue", async () => {
    const ink = await player.find(0x0000ff, [5, 95, 200, 60]);
    assert.ok(ink, "no text");
    assert.ok(ink.right - ink.left > 40 && ink.bottom - ink.top > 12, `${ink.right - ink.left} wide`);
});

it("runs the frame's script", async () => {
    await until("the trace", () => traces.includes("hello from the first frame"));
});
