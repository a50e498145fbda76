import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {after, before, it} from "node:test";
import {launchBrowser} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {FUZZ, inkHeights, normalized, pixelsApart, SIDE, stageOf} from "../../support/web/picture_judge.mjs";
import {serve} from "../../support/web/server.mjs";

// Metafiles drawn the way other programs draw them become a picture through our player and a movie through the
// drawing canvas; both must look like another program's rendering of the same file, counted as pixels apart once
// each picture is cut to its drawing and scaled to one square.

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;

function run(command, args) {
    execFileSync(command, args, {cwd: folder, stdio: ["ignore", "ignore", "pipe"], timeout: 180_000});
}

const ALL = SIDE * SIDE;

// Each metafile with its judge. LibreOffice draws pictures upright under a turning world transform, where Inkscape
// turns them; neither maps glyph indexes through the font, so the browser draws the text that they stand for.
// Both smooth a picture stretched larger, where a stretching transfer repeats its pixels: a stretched picture is
// judged by the colours at the middles of its pixels, and is to keep them out to near their corners. Neither
// draws gradients of triangles nor figures in a raster operation other than a copy: our player, which is judged
// beside them on its own, judges the movie there, as it does for text in a font of the Hebrew character set, which
// LibreOffice draws narrower.
const CASES = [
    {file: "page_fill", what: "backgrounds filled by text output of no characters", judge: "libreoffice"},
    {file: "rising_label", what: "a label turned by 270 degrees where y counts upwards", judge: "libreoffice"},
    {file: "stretched_pixels", what: "a small picture stretched large, with hard pixels", judge: "libreoffice",
     cells: 4},
    {file: "turned_figures", what: "figures under a turning world transform", judge: "libreoffice"},
    {file: "turned_picture", what: "a picture under a turning world transform", judge: "inkscape"},
    {
        file: "glyph_indexes", what: "text written by glyph index",
        judge: {
            width: 320, height: 140, text: [
                {text: "Quartz", font: "40px 'DejaVu Sans'", color: "#000080", x: 10, y: 10},
                {
                    text: "\u05E9\u05DC\u05D5\u05DD", font: "40px 'DejaVu Sans'", color: "#800000", x: 10, y: 70,
                    direction: "rtl"
                },
            ]
        }
    },
    {file: "labels_at_the_pen", what: "labels centred and right-aligned at the current position", judge: "libreoffice"},
    {file: "hebrew_font", what: "text in a font of the Hebrew character set", judge: "player"},
    {file: "picture_grid", what: "a grid of pictures whose bounds were left empty", judge: "libreoffice"},
    {file: "gradient_rectangles", what: "gradients of rectangles across and down", judge: "inkscape"},
    {file: "gradient_triangles", what: "a gradient of triangles", judge: "player"},
    {file: "inverted_figures", what: "every kind of figure inverting what lies below", judge: "player"},
    {file: "tall_text", what: "text taller than a movie's text holds, in a small drawing shown large", judge: "player",
     width: 800},
    // LibreOffice restores a saved clip, but drops a region, inverts or ignores a rectangle cut out of the clip,
    // and combines a region with the clip in the wrong modes; our player clips as the format says.
    {file: "clip_state", what: "clips restored with the state and combined with the clip before", judge: "player",
     most: 0.01},
    {file: "clip_state_wmf", kind: "wmf", what: "old-style clips restored with the state and combined",
     judge: "player", most: 0.01},
    {file: "clip_modes", what: "regions and paths combined with the clip in each mode", judge: "player", most: 0.01},
    // LibreOffice turns the text as our player does, in glyphs of its own rendering.
    {file: "turned_text", what: "text turned by the world transform, and text of the heights of its cells",
     judge: "player", most: 0.05},
    {file: "unknown_hatch", what: "hatches of no known kind", judge: "libreoffice", most: 0.03},
    {file: "cell_height_wmf", kind: "wmf", what: "old-style text of the height of its cell and a hatch of no known kind",
     judge: "player", most: 0.02},
    // Each hatch's lines fall where our player puts them, pixel for pixel.
    {file: "hatch_phase", what: "hatches laid from the brush origin", judge: "player", most: 0.005},
    {file: "hatch_phase_wmf", kind: "wmf", what: "old-style hatches laid from the brush origin", judge: "player",
     most: 0.005},
    // LibreOffice drops an old-style clip region; our player clips to it.
    {file: "region_units_wmf", kind: "wmf", what: "old-style regions filled and clipped to under a scaled window",
     judge: "player", most: 0.01},
];

const metafileOf = c => `${c.file}.${c.kind ?? "emf"}`;

/** How many of a stretched picture's pixels, `cells` by `cells`, differ from the judge's colour at their middles,
 * counting each pixel's middle and four points near its corners. */
function cellsApart(judge, picture, cells) {
    const cell = SIDE / cells, bound = FUZZ * FUZZ * 3 * 255 * 255;
    const at = (square, x, y) => {
        const i = 4 * (Math.round(y) * SIDE + Math.round(x));
        return square.subarray(i, i + 3);
    };
    let apart = 0;
    for (let row = 0; row < cells; ++row)
        for (let column = 0; column < cells; ++column) {
            const [x, y] = [(column + 0.5) * cell, (row + 0.5) * cell];
            const expected = at(judge, x, y);
            const near = 0.5 * cell - 4;
            for (const [dx, dy] of [[0, 0], [-near, -near], [near, -near], [-near, near], [near, near]]) {
                const found = at(picture, x + dx, y + dy);
                if (found.reduce((sum, v, i) => sum + (v - expected[i]) ** 2, 0) > bound) ++apart;
            }
        }
    return apart;
}

before(async () => {
    run(path.join(buildFolder, "tests/build-metafile-cases"), [folder]);
    const metafiles = [...CASES.map(metafileOf), "text_heights.emf"];
    run("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--norestore", "--convert-to",
                    "png", "--outdir", path.join(folder, "libreoffice"), ...metafiles]);
    fs.mkdirSync(path.join(folder, "inkscape"));
    for (const metafile of metafiles) {
        const name = metafile.replace(/\.(emf|wmf)$/, "");
        run("inkscape", [metafile, "--export-type=png", "--export-background=white",
                         `--export-filename=inkscape/${name}.png`]);
        const width = CASES.find(c => c.file === name)?.width;
        const sized = width ? ["--width", String(width)] : [];
        run(path.join(buildFolder, "tools/metafile-convert"), [...sized, metafile, `${name}.png`]);
        run(path.join(buildFolder, "tools/metafile-convert"), [...sized, metafile, `${name}.swf`]);
    }
    page = await FlashPage.open(browser, site);
});

for (const {file, what, judge, cells, most} of CASES) {
    it(`draws ${what} as another program does, in the picture and in the movie`, async t => {
        const picturedBy = judge === "player" ? `${file}.png` : `${judge}/${file}.png`;
        const reference =
            await normalized(page.page, typeof judge === "string" ? {url: new URL(picturedBy, site).href} : judge);
        const picture = await normalized(page.page, {url: new URL(`${file}.png`, site).href});
        const [width, height] = stageOf(fs.readFileSync(path.join(folder, `${file}.swf`)), zlib.inflateSync);
        await page.show(`${file}.swf`, width, height);
        await page.settle();
        const movie = await normalized(page.page, {player: true});
        if (cells) {
            const [ofPicture, ofMovie] = [cellsApart(reference, picture, cells), cellsApart(reference, movie, cells)];
            t.diagnostic(`${file}: ${ofPicture} points apart in the picture, ${ofMovie} in the movie`);
            assert.equal(ofPicture, 0, `${file}: the picture has ${ofPicture} points apart`);
            assert.equal(ofMovie, 0, `${file}: the movie has ${ofMovie} points apart`);
            return;
        }
        const [ofPicture, ofMovie] = [pixelsApart(reference, picture), pixelsApart(reference, movie)];
        t.diagnostic(`${file}: ${ofPicture} pixels apart in the picture, ${ofMovie} in the movie`);
        // A part of the drawing lost, turned the wrong way or misplaced leaves more than a tenth of the square apart;
        // another program's antialiasing and rounding leave less.
        if (judge !== "player") assert.ok(ofPicture < 0.1 * ALL, `${file}: the picture has ${ofPicture} pixels apart`);
        // A clip that leaves out or lets through a part of a panel leaves less, and is judged closer.
        assert.ok(ofMovie < (most ?? 0.1) * ALL, `${file}: the movie has ${ofMovie} pixels apart, the picture ${ofPicture}`);
    });
}

it("puts each line of text at the height another program does, in the picture and in the movie", async () => {
    // The heights of the red marks beside the lines, as the metafile draws them.
    const marks = [10, 40, 100, 165, 240, 260, 340];
    const url = file => ({url: new URL(file, site).href});
    const reference = await inkHeights(page.page, url("libreoffice/text_heights.png"), marks);
    const picture = await inkHeights(page.page, url("text_heights.png"), marks);
    const [width, height] = stageOf(fs.readFileSync(path.join(folder, "text_heights.swf")), zlib.inflateSync);
    await page.show("text_heights.swf", width, height);
    await page.settle();
    const movie = await inkHeights(page.page, {player: true}, marks);
    const middles = runs => runs.map(([top, bottom]) => (top + bottom) / 2);
    const expected = middles(reference);
    for (const [who, heights] of [["picture", picture], ["movie", movie]]) {
        const found = middles(heights);
        assert.equal(found.length, expected.length, `${who}: ${found.length} lines of text`);
        // Antialiasing and rounding of the glyphs move a line by less than a pixel.
        found.forEach((middle, i) => assert.ok(Math.abs(middle - expected[i]) < 1,
                                              `${who}: line ${i + 1} stands at ${middle}, not ${expected[i]}`));
        // And its capitals are as tall.
        heights.forEach(([top, bottom], i) => {
            const tall = reference[i][1] - reference[i][0];
            assert.ok(Math.abs(bottom - top - tall) < 1.5, `${who}: line ${i + 1} is ${bottom - top} tall, not ${tall}`);
        });
    }
});

it("lays the hatches where the player does on a stage shown up to four times larger", async () => {
    const [width, height] = stageOf(fs.readFileSync(path.join(folder, "hatch_phase.swf")), zlib.inflateSync);
    const large = await FlashPage.open(browser, site, {viewport: {width: 4 * width, height: 4 * height}});
    for (const scale of [1, 2, 3, 4]) {
        await large.show("hatch_phase.swf", scale * width, scale * height);
        await large.settle();
        // Each of the player's pixels, as that many pixels of the screen, against what the movie shows there.
        const apart = await large.page.evaluate(async ([url, scale]) => {
            const canvas = player.shadowRoot.querySelector("canvas");
            const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            const picture = await createImageBitmap(await (await fetch(url)).blob());
            const enlarged = new OffscreenCanvas(canvas.width, canvas.height).getContext("2d");
            enlarged.imageSmoothingEnabled = false;
            enlarged.fillStyle = "#fff";
            enlarged.fillRect(0, 0, canvas.width, canvas.height);
            enlarged.drawImage(picture, 0, 0, picture.width * scale, picture.height * scale);
            const expected = enlarged.getImageData(0, 0, canvas.width, canvas.height).data;
            let count = 0;
            for (let i = 0; i < shown.length; i += 4) {
                const paper = shown[i + 3] < 128;
                for (let c = 0; c < 3; ++c)
                    if (Math.abs((paper ? 255 : shown[i + c]) - expected[i + c]) > 96) {
                        ++count;
                        break;
                    }
            }
            return count;
        }, [new URL("hatch_phase.png", site).href, scale]);
        assert.equal(apart, 0, `shown ${scale} times larger, ${apart} pixels lie apart`);
    }
    await large.close();
});
