import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, describe, it} from "node:test";
import {pathToFileURL} from "node:url";
import {launchBrowser, newPage, until} from "../support/web/browser.mjs";
import {sourceFolder, tempFolder} from "../support/web/locations.mjs";
import {makeClip, makePoster} from "../support/web/media.mjs";
import {serve} from "../support/web/server.mjs";
import {writePlaylist} from "../support/web/skin_file.mjs";

const folder = tempFolder();
const file = name => path.join(folder, name);
const site = await serve(folder);
const browser = await launchBrowser();

const MARKUP = '<img src=x onerror="document.title=1"> & <b>bold</b>';
const AWKWARD = "my videos/50% #1? é日本";
const LIST = [
    {file: `${AWKWARD}.mp4`, image: `${AWKWARD}.png`, title: MARKUP, description: `Two\nlines ${MARKUP}`},
    {file: "http:b.mp4", image: "", title: "Second", description: ""}
];
for (const video of LIST) makeClip(file(video.file), {colors: [0xff0000], secondsEach: 300});
makePoster(file(LIST[0].image), {color: 0xffff00});
makeClip(file("old.flv"), {colors: [0xff0000]});
fs.copyFileSync(path.join(sourceFolder, "node_modules/jquery/dist/jquery.min.js"), file("jquery.js"));
fs.copyFileSync(path.join(sourceFolder, "resources/scripts/tessavineipadvideo.js"), file("player.js"));

let pages = 0;

/** Writes a page with a player of that list, or of none, and answers the page's name. */
function writePage(list) {
    const name = `page${++pages}.html`;
    const swf = `my player #${pages}.v2.swf`;
    if (list) writePlaylist(file(swf), list);
    fs.writeFileSync(file(name), `<html><head><meta name="viewport" content="width=device-width"></head><body>
        <script src="jquery.js"></script><script src="player.js"></script>
        <script>$(() => $("#p").tessavinevideo({btnSize: 100, btnColor: "#123456", arrowColor: "#FEDCBA"}))</script>
        <div id="p"><embed src="${encodeURIComponent(swf)}" type="application/x-shockwave-flash"
            width="640" height="360"></embed></div></body></html>`);
    return name;
}

async function open(list, options) {
    const page = await newPage(browser, options);
    await page.goto(site + writePage(list));
    return page;
}

const button = (page, name) => page.getByRole("button", {name, exact: true});
const video = (page, read) => page.locator("video").evaluate(read);

function plays(page, clip) {
    return until(`${clip.file} to play`, async () => {
        const {source, time} = await video(page, v => ({source: v.currentSrc, time: v.paused ? 0 : v.currentTime}));
        return decodeURIComponent(source) === site + clip.file && time > 0.2;
    });
}

describe("the HTML5 player", {concurrency: 3}, () => {
    after(() => browser.close());

    for (const [device, options, press, width] of [
        ["a desktop", {}, "click", 640],
        ["a phone", {viewport: {width: 360, height: 640}, isMobile: true, hasTouch: true}, "tap", 344]
    ]) {
        it(`plays a list on ${device}`, async () => {
            const page = await open(LIST, options);
            await page.getByText(MARKUP, {exact: true}).waitFor();
            assert.equal(await page.locator("embed, img, b").count(), 0);
            assert.equal(decodeURIComponent(await video(page, v => v.poster)), site + LIST[0].image);
            const box = await page.getByRole("group", {name: "Video player"}).boundingBox();
            assert.deepEqual([box.width, Math.round(box.height)], [width, Math.round(width * 9 / 16)]);

            await button(page, "Play")[press]();
            await plays(page, LIST[0]);
            await button(page, "Next video")[press]();
            await plays(page, LIST[1]);
            assert.equal(await video(page, v => v.poster), "");
            await video(page, v => { v.currentTime = v.duration - 0.1; });
            await plays(page, LIST[0]);
            await button(page, "Previous video")[press]();
            await page.getByText("Second").waitFor();
            await page.close();
        });
    }

    it("draws its buttons as configured and works by keyboard", async () => {
        const page = await open(LIST);
        const play = button(page, "Play");
        assert.equal((await play.boundingBox()).width, 100);
        assert.deepEqual(await play.locator("svg *").evaluateAll(all => all.map(each => getComputedStyle(each).fill)),
            ["rgb(18, 52, 86)", "rgb(254, 220, 186)"]);

        await page.keyboard.press("Tab");
        await page.keyboard.press("Enter");
        await plays(page, LIST[0]);
        await page.keyboard.press("Space");
        await play.waitFor();
        await button(page, "Next video").press("Enter");
        await page.getByText("Second").waitFor();
        await page.close();
    });

    it("says what is wrong, and lets the visitor go on to the next video", async () => {
        const page = await newPage(browser);
        for (const [url, message] of [
            [pathToFileURL(file(writePage(LIST))).href, /opened from disk.*web server/],
            [site + writePage(null), /play list could not be loaded/],
            [site + writePage([]), /no videos/],
            [site + writePage([{file: "missing.mp4"}]), /cannot be played/],
            [site + writePage([{file: "old.flv"}, LIST[1]]), /FLV.*Convert/]
        ]) {
            await page.goto(url);
            assert.match(await page.getByRole("alert").innerText(), message);
        }
        await button(page, "Next video").click();
        await button(page, "Play").click();
        await plays(page, LIST[1]);
        assert.equal(await page.getByRole("alert").count(), 0);
        await page.close();
    });

    it("leaves the embed to a browser that has Flash", async () => {
        const page = await newPage(browser);
        await page.addInitScript(() => Object.defineProperty(navigator, "mimeTypes",
            {value: {"application/x-shockwave-flash": {enabledPlugin: {}}}}));
        await page.goto(site + writePage(LIST));
        await page.evaluate(() => new Promise(resolve => $(resolve)));
        assert.deepEqual([await page.locator("embed").count(), await page.locator("video").count()], [1, 0]);
        await page.close();
    });
});
