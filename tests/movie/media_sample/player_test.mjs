import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import path from "node:path";
import {after, before, it} from "node:test";
import {launchBrowser} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {serve} from "../../support/web/server.mjs";

// An image placed from its description fills a rectangle at (20, 20), 40 by 20 pixels; a green video stands at
// (120, 40), 64 by 48 pixels.
const SEEN = [
    ["the image's top left quarter", 0xff0000, [23, 23, 14, 4]],
    ["the image's top right quarter", 0x0000ff, [43, 23, 14, 4]],
    ["the image's bottom left quarter", 0xffff00, [23, 33, 14, 4]],
    ["the image's bottom right quarter", 0xff00ff, [43, 33, 14, 4]],
    ["the video", 0x00ff00, [126, 46, 52, 36]],
];
const UNSEEN = [
    ["the image above its place", 0xff0000, [20, 10, 40, 8]],
    ["the image left of its place", 0xff0000, [8, 20, 10, 20]],
    ["the image below its place", 0xffff00, [20, 42, 40, 8]],
    ["the video left of its place", 0x00ff00, [100, 40, 18, 48]],
];

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;

before(async () => {
    const flv = path.join(folder, "green.flv");
    execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "color=c=0x00ff00:s=64x48:r=12:d=1", "-c:v", "flv",
                            "-y", flv]);
    execFileSync(path.join(buildFolder, "tests/movie-media-sample"), [path.join(folder, "media.swf"), flv]);
    page = await FlashPage.open(browser, site);
    await page.show("media.swf", 200, 120);
    await page.waitFor(0x00ff00, [126, 46, 52, 36]);
    await page.settle();
});

for (const [what, colour, area] of SEEN) {
    it(`shows ${what}`, async () => assert.ok(await page.find(colour, area), what));
}

for (const [what, colour, area] of UNSEEN) {
    it(`leaves out ${what}`, async () => assert.equal(await page.find(colour, area), null, what));
}
