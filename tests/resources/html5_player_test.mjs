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

/**
 * Writes a page with a player of that list, or of none, and answers the page's name. With `ruffle`, the page
 * carries Ruffle, as a visitor's browser extension would give it; with `ruffleLater`, it configures Ruffle at once
 * and loads it once the page is there.
 */
function writePage(list, {ruffle = false, ruffleLater = false} = {}) {
    const name = `page${++pages}.html`;
    const swf = `my player #${pages}.v2.swf`;
    if (list) writePlaylist(file(swf), list);
    fs.writeFileSync(file(name), `<!DOCTYPE html><html><head><meta name="viewport" content="width=device-width">
        ${ruffle ? '<script src=".ruffle/ruffle.js"></script>' : ""}
        ${ruffleLater ? `<script>window.RufflePlayer = {config: {}}; addEventListener("load", () =>
            document.head.append(Object.assign(document.createElement("script"), {src: ".ruffle/ruffle.js"})))</script>`
        : ""}</head><body>
        <script src="jquery.js"></script><script src="player.js"></script>
        <script>$(() => $("#p").tessavinevideo({btnSize: 100, btnColor: "#123456", arrowColor: "#FEDCBA"}))</script>
        <div id="p"><embed src="${encodeURIComponent(swf)}" type="application/x-shockwave-flash"
            width="640" height="360"></embed></div></body></html>`);
    return name;
}

async function open(list, options, pageOptions) {
    const page = await newPage(browser, options);
    await page.goto(site + writePage(list, pageOptions));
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
            [site + writePage([{file: "missing.mp4"}]), /missing on the server/],
            [site + writePage([{file: "old.flv"}, {file: "missing.mp4"}]), /missing on the server/]
        ]) {
            await page.goto(url);
            assert.match(await page.getByRole("alert").innerText(), message);
        }
        await page.close();
    });

    it("skips a video that the browser cannot play, says so, and goes on", async () => {
        const page = await open([LIST[0], {file: "old.flv", title: "Old"}, {file: "missing.mp4"}, LIST[1]]);
        await button(page, "Play").click();
        await plays(page, LIST[0]);
        await video(page, v => { v.currentTime = v.duration - 0.1; });
        await plays(page, LIST[1]);
        assert.match(await page.getByRole("status").innerText(), /Skipped .Old.*FLV.*Skipped .missing.mp4.*missing on the server/);
        assert.equal(await page.getByText("4 / 4").count(), 1);
        assert.equal(await page.getByRole("alert").count(), 0);

        await button(page, "Previous video").click();
        await page.getByText("1 / 4").waitFor();
        assert.equal(await page.getByRole("status").innerText(), "");
        await button(page, "Previous video").click();
        await page.getByText("4 / 4").waitFor();

        // Back onto one that cannot be played, the player goes on backwards.
        await page.goto(site + writePage([LIST[0], LIST[1], {file: "old.flv", title: "Old"}]));
        await page.getByText("1 / 3").waitFor();
        await button(page, "Previous video").click();
        await page.getByRole("status").getByText(/Skipped .Old/).waitFor();
        assert.equal(await page.getByText("2 / 3").count(), 1);
        await page.close();
    });

    it("answers the keys wherever the focus is in the player during playback", async () => {
        const page = await open(LIST);
        await button(page, "Play").click();
        await plays(page, LIST[0]);
        assert.equal(await page.evaluate(() => document.activeElement.localName), "video");
        const state = () => video(page, v => ({time: v.currentTime, volume: v.volume, muted: v.muted, paused: v.paused}));

        const before = (await state()).time;
        await page.keyboard.press("ArrowRight");
        await page.keyboard.press("ArrowRight");
        assert.ok((await state()).time >= before + 10, "two steps of five seconds forward");
        await page.keyboard.press("ArrowLeft");
        assert.ok((await state()).time < before + 10);
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("ArrowDown");
        assert.equal((await state()).volume, 0.8);
        await page.keyboard.press("ArrowUp");
        assert.equal((await state()).volume, 0.9);
        await page.keyboard.press("m");
        assert.equal((await state()).muted, true);
        await page.keyboard.press("M");
        assert.equal((await state()).muted, false);

        await page.keyboard.press("k");
        assert.equal((await state()).paused, true);
        await page.keyboard.press("Space");
        await plays(page, LIST[0]);
        await page.keyboard.press("Space");
        assert.equal((await state()).paused, true);

        // Focus on an arrow: Space presses it, and the other keys still act on the video.
        await button(page, "Next video").focus();
        await page.keyboard.press("Space");
        await page.getByText("2 / 2").waitFor();
        await page.keyboard.press("k");
        await plays(page, LIST[1]);

        // Started by a click on the picture, which is not a button.
        await page.reload();
        await page.getByRole("group", {name: "Video player"}).click({position: {x: 60, y: 300}});
        await plays(page, LIST[0]);
        await page.keyboard.press("k");
        assert.equal((await state()).paused, true);
        await page.close();
    });

    it("keeps the title and the arrows in full screen", async () => {
        const page = await open(LIST);
        await button(page, "Play").click();
        await plays(page, LIST[0]);
        await page.keyboard.press("f");
        await until("full screen", () => page.evaluate(() => document.fullscreenElement?.classList.contains("reelpost")));
        const screen = page.viewportSize();
        const group = await page.getByRole("group", {name: "Video player"}).boundingBox();
        assert.deepEqual([group.width, group.height], [screen.width, screen.height]);
        for (const shown of [page.getByText(MARKUP, {exact: true}), button(page, "Previous video"),
            button(page, "Next video"), button(page, "Exit full screen")]) {
            assert.ok(await shown.isVisible());
            const box = await shown.boundingBox();
            assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= screen.width && box.y + box.height <= screen.height);
        }
        await button(page, "Exit full screen").click();
        await until("the page again", () => page.evaluate(() => document.fullscreenElement === null));
        await button(page, "Full screen").click();
        await until("full screen again", () => page.evaluate(() => document.fullscreenElement !== null));
        await page.keyboard.press("f");
        await until("the page once more", () => page.evaluate(() => document.fullscreenElement === null));
        await page.close();
    });

    it("plays MP4 itself where Ruffle stands in for Flash, and leaves FLV videos to it", async () => {
        const page = await open([{file: "old.flv", title: "Old"}, ...LIST], {}, {ruffle: true});
        await button(page, "Play").click();
        await plays(page, LIST[0]);
        assert.match(await page.getByRole("status").innerText(), /Skipped .Old.*FLV/);
        assert.equal(await page.locator("embed, ruffle-embed").count(), 0);

        await page.goto(site + writePage([{file: "old.flv"}], {ruffle: true}));
        await until("Ruffle to play the movie", () => page.evaluate(() =>
            document.querySelector("ruffle-embed")?.getAttribute("src")?.endsWith(".swf")));
        assert.equal(await page.locator(".reelpost").count(), 0);

        // Configured first and loaded only once the page is there, as some sites do.
        await page.goto(site + writePage([{file: "old.flv"}], {ruffleLater: true}));
        await until("Ruffle to play the movie", () => page.evaluate(() =>
            document.querySelector("ruffle-embed")?.getAttribute("src")?.endsWith(".swf")));
        assert.equal(await page.locator(".reelpost").count(), 0);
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
