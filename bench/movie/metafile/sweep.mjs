// Sets every metafile of some folders, and those the tests write, beside LibreOffice's rendering, both as our
// player draws it and as the drawing canvas's movie shows in Ruffle. Each picture is cut to what it drew and
// scaled, keeping its proportions, into a box of the shape of LibreOffice's that holds as many pixels as the
// judge's square; the pixels apart from LibreOffice's are counted. A movie passes when it is within 1.25
// times the player's count plus 1% of the pixels; it is far when beyond twice that count plus 1%.
//
//   node bench/movie/metafile/sweep.mjs [--keep FOLDER] FOLDER...
//
// REELPOST_BUILD_DIR names the build, "build" by default. With --keep, each file's three pictures (LibreOffice's,
// the player's and the movie's) are written side by side into that folder as NAME.png.

import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {launchBrowser} from "../../../tests/support/web/browser.mjs";
import {FlashPage} from "../../../tests/support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../../tests/support/web/locations.mjs";
import {normalizedAtShape, pixelsApart, SIDE, stageOf} from "../../../tests/support/web/picture_judge.mjs";
import {serve} from "../../../tests/support/web/server.mjs";

const ALL = SIDE * SIDE;
/** Pictures and stages are kept within this box, which the page shows whole. */
const [MOST_WIDTH, MOST_HEIGHT] = [800, 800];

const work = tempFolder();
const run = (command, args, timeout = 120_000) =>
    execFileSync(command, args, {cwd: work, stdio: ["ignore", "ignore", "pipe"], timeout});

const args = process.argv.slice(2);
const keep = args[0] === "--keep" ? path.resolve(args.splice(0, 2)[1]) : null;
if (keep) fs.mkdirSync(keep, {recursive: true});

/** Pictures of one size side by side as a PNG file. */
function writePictures(file, pictures, side, height) {
    const width = side * pictures.length;
    const rows = Buffer.alloc((4 * width + 1) * height);
    for (let y = 0; y < height; ++y)
        pictures.forEach((picture, i) =>
            picture.copy(rows, y * (4 * width + 1) + 1 + 4 * side * i, 4 * side * y, 4 * side * (y + 1)));
    const chunk = (type, data) => {
        const head = Buffer.alloc(8);
        head.writeUInt32BE(data.length);
        head.write(type, 4, "latin1");
        const crc = Buffer.alloc(4);
        crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])));
        return Buffer.concat([head, data, crc]);
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width);
    header.writeUInt32BE(height, 4);
    header.set([8, 6, 0, 0, 0], 8);
    fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                                          chunk("IDAT", zlib.deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]));
}

function gather() {
    const files = [];
    const own = path.join(work, "own");
    fs.mkdirSync(own);
    run(path.join(buildFolder, "tests/build-metafile-cases"), [own]);
    run(path.join(buildFolder, "tests/movie-canvas-sample"), [own]);
    fs.rmSync(path.join(own, "canvas.swf"));
    for (const folder of [...args, own])
        for (const name of fs.readdirSync(folder).sort())
            if (/\.emf$/i.test(name)) files.push(path.join(folder, name));
    return files;
}

/** The size of a PNG file, from its header. */
const pngSize = file => {
    const bytes = fs.readFileSync(file);
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
};

/** Our picture and movie of the file, or the reason they were refused. */
function convert(file, name) {
    const convert = path.join(buildFolder, "tools/metafile-convert");
    try {
        run(convert, ["--width", String(MOST_WIDTH), file, `${name}.png`]);
        const [width, height] = pngSize(path.join(work, `${name}.png`));
        const fitted = height > MOST_HEIGHT ? Math.max(1, Math.floor(width * MOST_HEIGHT / height)) : width;
        if (fitted !== width) run(convert, ["--width", String(fitted), file, `${name}.png`]);
        run(convert, ["--width", String(fitted), file, `${name}.swf`]);
        return null;
    } catch (error) {
        return String(error.stderr ?? error.message).trim().split("\n").pop();
    }
}

const files = gather();
const names = files.map((file, i) => `m${String(i).padStart(3, "0")}`);
files.forEach((file, i) => fs.copyFileSync(file, path.join(work, `${names[i]}.emf`)));
try {
    run("soffice", [`-env:UserInstallation=file://${work}/profile`, "--headless", "--norestore", "--convert-to", "png",
                    "--outdir", path.join(work, "libreoffice"), ...names.map(n => `${n}.emf`)], 1_200_000);
} catch (error) {
    console.error(`LibreOffice stopped: ${error.message}`);
}

const site = await serve(work);
const browser = await launchBrowser();
const page = await FlashPage.open(browser, site, {viewport: {width: MOST_WIDTH, height: MOST_HEIGHT}});
const rows = [];
for (const [i, file] of files.entries()) {
    const name = names[i];
    const shown = path.basename(file);
    const refused = convert(file, name);
    if (refused !== null) {
        rows.push({file: shown, refused});
        continue;
    }
    if (!fs.existsSync(path.join(work, "libreoffice", `${name}.png`))) {
        rows.push({file: shown, refused: "LibreOffice drew nothing"});
        continue;
    }
    const judge = await normalizedAtShape(page.page, {url: new URL(`libreoffice/${name}.png`, site).href});
    const picture =
        (await normalizedAtShape(page.page, {url: new URL(`${name}.png`, site).href}, judge.aspect)).pixels;
    let movie = null;
    try {
        const [width, height] = stageOf(fs.readFileSync(path.join(work, `${name}.swf`)), zlib.inflateSync);
        await page.show(`${name}.swf`, width, height);
        await page.settle();
        movie = (await normalizedAtShape(page.page, {player: true}, judge.aspect)).pixels;
    } catch (error) {
        console.error(`${shown}: the movie did not play: ${error.message}`);
    }
    if (keep) writePictures(path.join(keep, path.basename(file).replace(/\.emf$/i, ".png")),
                            [judge.pixels, picture, movie ?? Buffer.alloc(judge.pixels.length)], judge.width,
                            judge.height);
    const player = pixelsApart(judge.pixels, picture);
    const canvas = movie ? pixelsApart(judge.pixels, movie) : judge.width * judge.height;
    rows.push({file: shown, player, canvas});
}
await browser.close();

const judged = rows.filter(row => row.refused === undefined);
const within = judged.filter(row => row.canvas <= 1.25 * row.player + 0.01 * ALL);
const far = judged.filter(row => row.canvas > 2 * row.player + 0.01 * ALL);
for (const row of rows)
    console.log(row.refused !== undefined ? `${row.file}: refused: ${row.refused}`
                                          : `${row.file}: player ${row.player}, movie ${row.canvas}`);
console.log(`\n${judged.length} files judged, ${rows.length - judged.length} refused`);
console.log(`movie within 1.25 x player + 1%: ${within.length} (${(100 * within.length / judged.length).toFixed(1)}%)`);
console.log(`movie beyond 2 x player + 1%: ${far.length}`);
console.log("furthest movies (pixels beyond the player's):");
for (const row of [...judged].sort((a, b) => (b.canvas - b.player) - (a.canvas - a.player)).slice(0, 5))
    console.log(`  ${row.file}: player ${row.player}, movie ${row.canvas}`);
