// The preview paints Ruffle's glyphs from a cache of its own; each glyph it paints must be the one in Ruffle's atlas.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, it} from "node:test";
import {launchBrowser} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {sourceFolder, tempFolder} from "../../support/web/locations.mjs";
import {makeClip} from "../../support/web/media.mjs";
import {serve} from "../../support/web/server.mjs";
import {writePlayer, writePlaylist} from "../../support/web/skin_file.mjs";

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
makeClip(path.join(folder, "clip.flv"), {colors: [0xff0000], secondsEach: 300});

const PAINTING = fs.readFileSync(path.join(sourceFolder, "src/platform/flash/host/glyphs.js"), "utf8");

/**
 * Runs after the preview's painting is installed: each glyph is painted once more, at its own size and untinted, and
 * compared with what the atlas holds in its place at that moment.
 */
function checkEveryGlyph() {
    window.glyphs = {painted: 0, checked: 0, wrong: 0};
    const paint = CanvasRenderingContext2D.prototype.drawImage;
    const scratch = document.createElement("canvas").getContext("2d", {willReadFrequently: true});
    CanvasRenderingContext2D.prototype.drawImage = function (image, ...place) {
        const [x, y, width, height, ...target] = place;
        const isGlyph = this !== scratch && target.length === 4 && width > 0 && height > 0 && width < image.width &&
            height < image.height;
        // Every seventh, for speed: a wrong glyph stays on screen, and is painted again in each frame.
        if (isGlyph && glyphs.painted++ % 7 === 0) {
            scratch.canvas.width = width;
            scratch.canvas.height = height;
            paint.call(scratch, image, x, y, width, height, 0, 0, width, height);
            const painted = scratch.getImageData(0, 0, width, height).data;
            const atlas = image.getContext("2d").getImageData(x, y, width, height).data;
            ++glyphs.checked;
            // Coverage is kept exactly; only colours pass through rounding.
            if (painted.some((level, i) => i % 4 === 3 && level !== atlas[i])) ++glyphs.wrong;
        }
        return paint.call(this, image, ...place);
    };
}

/** Titles and descriptions of ever new characters, more than an atlas holds. */
function writeList(player, edit) {
    const text = (start, length) => Array.from({length}, (_, k) => String.fromCodePoint(0x4e00 + start + k)).join("");
    writePlaylist(path.join(folder, player), Array.from({length: 24}, (_, i) => ({
        file: "clip.flv", title: `${edit}: ${text(edit * 2000 + i * 80, 30)}`, description: text(edit * 2000 + i * 80 + 30, 50)
    })));
}

it("paints the glyph that the atlas holds, however often the atlas changes", async () => {
    const page = await FlashPage.open(browser, site, {viewport: {width: 700, height: 440}});
    await page.page.addInitScript(PAINTING);
    await page.page.addInitScript(checkEveryGlyph);
    await page.page.reload();
    for (let edit = 0; edit < 2; ++edit) {
        const player = `player ${edit}.swf`;
        writePlayer(path.join(folder, player), "Simplicity", {ctlAutoHide: "False", autoPlayOnStartup: "False"});
        writeList(player, edit);
        await page.show(player, 700, 440);
        await page.frames(12);
        await page.mouse.click(588, 344);
        // Through the whole play list, and its descriptions, more than once.
        for (let step = 0; step < 16; ++step) {
            await page.mouse.move(600, 60 + 62 * (step % 4));
            await page.mouse.wheel(0, step % 8 < 6 ? 200 : -400);
            if (step % 3 === 0) await page.mouse.click(556, 344);
            await page.frames(4);
        }
    }
    const {checked, wrong} = await page.page.evaluate(() => glyphs);
    assert.ok(checked > 1000, `only ${checked} glyphs were checked`);
    assert.equal(wrong, 0, `${wrong} of ${checked} glyphs were not the atlas's`);
    await page.close();
});
