import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, before, it} from "node:test";
import {launchBrowser} from "../../../support/web/browser.mjs";
import {FlashPage} from "../../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../../support/web/locations.mjs";
import {serve} from "../../../support/web/server.mjs";

// Where the sample movie draws what, in pixels of its 400 by 360 stage. The page's canvas renderer draws no filters,
// so the drop shadow of the second sprite goes unseen here.
const RED = 0xff0000, GREEN = 0x00ff00, BLUE = 0x0000ff, WHITE = 0xffffff, YELLOW = 0xffff00;
const SEEN = [
    ["a solid fill", RED, [20, 20, 30, 30]],
    ["the start of a linear gradient", GREEN, [71, 20, 3, 30]],
    ["the end of a linear gradient", BLUE, [166, 20, 3, 30]],
    ["the centre of a radial gradient", WHITE, [208, 38, 4, 4]],
    ["the focus of a focal gradient", YELLOW, [251, 36, 6, 8]],
    ["the pad of a focal gradient", 0x000080, [251, 11, 3, 3]],
    ["a dash", YELLOW, [12, 88, 6, 5]],
    ["a dash along a curve", YELLOW, [212, 88, 50, 55]],
    ["a rounded rectangle", 0xff00ff, [40, 130, 10, 10]],
    ["a star", 0x00ffff, [137, 132, 6, 6]],
    ["a pie", 0xff8000, [308, 118, 10, 10]],
    ["an arc above its centre", 0x00ff80, [356, 108, 8, 4]],
    ["a morph at its start", RED, [20, 190, 20, 20]],
    ["a morph half way", 0x800080, [70, 190, 20, 20]],
    ["a morph at its end", BLUE, [120, 190, 20, 20]],
    ["a sprite with a colour transform", 0xff8080, [210, 190, 20, 20]],
    ["a sprite as it is", 0x808080, [290, 190, 20, 20]],
    ["a clip where its frame script moved it", 0x00a000, [310, 260, 20, 20]],
    ["the left of a bitmap fill", 0xff8800, [15, 305, 20, 30]],
    ["the right of a bitmap fill", 0x8800ff, [65, 305, 20, 30]],
];
// The ink of each text lies in its area, about a line high, and covers only part of the box around it.
const TEXTS = [
    ["a static text", 0x20c020, [100, 300, 110, 55]],
    ["a dynamic text", 0xc02080, [220, 300, 170, 55]],
];
const UNSEEN = [
    ["a gap between dashes", YELLOW, [23, 86, 4, 8]],
    ["the arc below its centre", 0x00ff80, [352, 150, 16, 8]],
    ["a clip where it stood before its frame script ran", 0x00a000, [20, 260, 20, 20]],
];

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;

before(async () => {
    execFileSync(path.join(buildFolder, "tests/movie-builder-sample"), [path.join(folder, "sample.swf")]);
    page = await FlashPage.open(browser, site);
    await page.show("sample.swf", 400, 360);
    await page.waitFor(RED, [20, 20, 30, 30]);
    await page.settle();
});

it("comes back through its XML form unchanged", () => {
    const tool = path.join(buildFolder, "tools/swf-copy");
    execFileSync(tool, ["--to-xml", path.join(folder, "sample.swf"), path.join(folder, "sample.xml")]);
    execFileSync(tool, ["--from-xml", path.join(folder, "sample.xml"), path.join(folder, "again.swf")]);
    assert.ok(fs.readFileSync(path.join(folder, "again.swf")).equals(fs.readFileSync(path.join(folder, "sample.swf"))));
    assert.doesNotMatch(fs.readFileSync(path.join(folder, "sample.xml"), "latin1"), /<tag\d+/);
});

for (const [what, colour, area] of SEEN) {
    it(`shows ${what}`, async () => assert.ok(await page.find(colour, area), what));
}

for (const [what, colour, area] of TEXTS) {
    it(`shows ${what} in its glyphs`, async () => {
        const ink = await page.find(colour, area);
        assert.ok(ink, what);
        const [width, height] = [ink.right - ink.left + 1, ink.bottom - ink.top + 1];
        assert.ok(width > 40 && height > 15 && height < 40, `${what}: ${width} by ${height}`);
        assert.ok(ink.count > 0.1 * width * height && ink.count < 0.7 * width * height, `${what}: ${ink.count}`);
        assert.equal(await page.find(colour, [0, 0, 400, 295]), null, `${what} elsewhere`);
    });
}

it("shows each state of a button", async () => {
    const button = [355, 255, 30, 30];
    assert.ok(await page.find(0x4040c0, button), "up");
    await page.mouse.move(370, 270);
    await page.waitFor(0xc0c040, button);
    await page.mouse.down();
    await page.waitFor(0xc04040, button);
    await page.mouse.up();
    await page.waitFor(0xc0c040, button);
    await page.mouse.move(10, 290);
    await page.waitFor(0x4040c0, button);
});

for (const [what, colour, area] of UNSEEN) {
    it(`leaves out ${what}`, async () => assert.equal(await page.find(colour, area), null, what));
}
