import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {after, before, it} from "node:test";
import {launchBrowser} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {FUZZ, normalized, pixelsApart, SIDE, stageOf} from "../../support/web/picture_judge.mjs";
import {serve} from "../../support/web/server.mjs";

// Metafiles of text and pens, as plotting and drawing programs record them, become a picture through our player
// and a movie through the drawing canvas. The movie must stand as near LibreOffice's rendering as the player does,
// once each picture is cut to its drawing and scaled to one square, and near the player's picture: pixel for pixel
// where lines one pixel wide leave no room for rounding, as squares where glyphs are smoothed their own way.

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;

function run(command, args) {
    execFileSync(command, args, {cwd: folder, stdio: ["ignore", "ignore", "pipe"], timeout: 180_000});
}

const CASES = [
    {file: "unequal_text", what: "text recorded on a device of pixels taller than wide", exact: false},
    {file: "fine_pens", what: "cosmetic pens of every style, recorded at 288 dots per inch", exact: true},
    {file: "hairlines", what: "line art of one-pixel lines on whole pixels", exact: true},
    {file: "caps_joins", what: "wide pens of flat and square ends and of mitred, bevelled and round bends", exact: true},
];

/** Runs in the page: the picture at its own size, as base64 RGBA on white, with its width. */
async function pixelsInPage(source) {
    let canvas = player.shadowRoot.querySelector("canvas");
    if (source.url) {
        const bitmap = await createImageBitmap(await (await fetch(source.url)).blob());
        canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        canvas.getContext("2d").drawImage(bitmap, 0, 0);
    }
    const white = new OffscreenCanvas(canvas.width, canvas.height);
    const context = white.getContext("2d");
    context.fillStyle = "#fff";
    context.fillRect(0, 0, white.width, white.height);
    context.drawImage(canvas, 0, 0);
    const bytes = context.getImageData(0, 0, white.width, white.height).data;
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return [btoa(text), white.width];
}

async function pixels(source) {
    const [data, width] = await page.page.evaluate(pixelsInPage, source);
    return {data: Buffer.from(data, "base64"), width};
}

/** The pixels of the drawing that the other picture lacks or draws otherwise, and how many it draws at all. */
function apart(reference, picture) {
    const bound = FUZZ * FUZZ * 3 * 255 * 255;
    let [count, inked] = [0, 0];
    for (let i = 0; i < reference.data.length; i += 4) {
        const [r, g, b] = [reference.data[i], reference.data[i + 1], reference.data[i + 2]];
        if (r < 245 || g < 245 || b < 245) ++inked;
        const [dr, dg, db] = [r - picture.data[i], g - picture.data[i + 1], b - picture.data[i + 2]];
        if (picture.width !== reference.width || dr * dr + dg * dg + db * db > bound) ++count;
    }
    return [count, inked];
}

/** The pixels of a comparable picture that are not white. */
function inkedIn(square) {
    let inked = 0;
    for (let i = 0; i < square.length; i += 4)
        if (square[i] < 245 || square[i + 1] < 245 || square[i + 2] < 245) ++inked;
    return inked;
}

before(async () => {
    run(path.join(buildFolder, "tests/build-pen-cases"), [folder]);
    const metafiles = CASES.map(c => `${c.file}.emf`);
    run("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--norestore", "--convert-to",
                    "png", "--outdir", path.join(folder, "libreoffice"), ...metafiles]);
    for (const {file} of CASES) {
        run(path.join(buildFolder, "tools/metafile-convert"), [`${file}.emf`, `${file}.png`]);
        run(path.join(buildFolder, "tools/metafile-convert"), [`${file}.emf`, `${file}.swf`]);
    }
    page = await FlashPage.open(browser, site);
});

for (const {file, what, exact} of CASES) {
    it(`shows ${what} as the player draws it and as near another program's rendering`, async t => {
        const url = name => ({url: new URL(name, site).href});
        const [width, height] = stageOf(fs.readFileSync(path.join(folder, `${file}.swf`)), zlib.inflateSync);
        await page.show(`${file}.swf`, width, height);
        await page.settle();
        const judge = await normalized(page.page, url(`libreoffice/${file}.png`));
        const picture = await normalized(page.page, url(`${file}.png`));
        const movie = await normalized(page.page, {player: true});
        const [ofPicture, ofMovie] = [pixelsApart(judge, picture), pixelsApart(judge, movie)];
        const [ofPlayer, inked] =
            exact ? apart(await pixels(url(`${file}.png`)), await pixels({player: true}))
                  : [pixelsApart(picture, movie), inkedIn(picture)];
        t.diagnostic(`${file}: ${ofPlayer} of ${inked} pixels apart from the player; from LibreOffice ` +
                     `${ofPicture} pixels apart in the picture, ${ofMovie} in the movie`);
        // Antialiasing changes the edges of glyphs and of slanting lines, which leaves a few pixels apart, and more
        // of small glyphs, which are mostly edges; a line doubled or thinned, a dash lost, an end grown or text of
        // another size leaves much of what it draws apart.
        const share = exact ? 0.1 : 0.3;
        assert.ok(ofPlayer < share * inked,
                  `${file}: the movie has ${ofPlayer} of ${inked} pixels apart from the player`);
        assert.ok(ofMovie <= 1.25 * ofPicture + 0.01 * SIDE * SIDE,
                  `${file}: the movie has ${ofMovie} pixels apart from LibreOffice, the picture ${ofPicture}`);
    });
}
