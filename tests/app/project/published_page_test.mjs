import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, it} from "node:test";
import {launchBrowser, newPage, until} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {makeClip} from "../../support/web/media.mjs";
import {serve} from "../../support/web/server.mjs";

const sources = tempFolder();
const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());

/** Publishes a red clip of that name in the player NAME.swf. */
function publish(name, clip, options) {
    makeClip(path.join(sources, clip), {colors: [0xff0000], secondsEach: 300});
    const project = path.join(sources, `${name}.qrl`);
    fs.writeFileSync(project, `<config Version="1.0" bSavedFiles="True">
        <slideshow><slideshowStyle slideshowName="Traditional">${options}</slideshowStyle></slideshow>
        <items><item StrFile="${clip.replace("&", "&amp;")}" StrTitle="日本 &lt;&amp;" StrDescription=""/></items></config>`);
    execFileSync(path.join(buildFolder, "tools/publish-project"), [project, path.join(folder, `${name}.swf`)]);
}

it("plays through the script", async () => {
    publish("script", "港 & #1.mp4", "<movieWidth>500</movieWidth>");
    const page = await newPage(browser);
    await page.goto(site + "script.html");
    await page.getByRole("button", {name: "Play", exact: true}).click();
    await until("the video to play", () => page.locator("video").evaluate(video => video.currentTime > 0.2));
    assert.equal((await page.locator("video").boundingBox()).width, 500);
    assert.equal(await page.getByText("日本 <&").count() > 0, true);
});

it("plays as a Flash movie, with its changed options", async () => {
    publish("movie", "港 & #1.flv", "<backgroundMode>color</backgroundMode><backgroundColor>0x00ff00</backgroundColor>" +
        "<movieWidth>400</movieWidth><movieHeight>600</movieHeight>");
    const page = await FlashPage.open(browser, site);
    await page.show("movie.swf", 400, 600);
    await page.waitFor(0xff0000);
    await page.waitFor(0x00ff00);
});

it("fills a phone's width", async () => {
    publish("phone", "phone.mp4", "<movieWidth>640</movieWidth><movieHeight>360</movieHeight>");
    const page = await newPage(browser, {viewport: {width: 360, height: 640}, isMobile: true, hasTouch: true});
    await page.goto(site + "phone.html");
    assert.equal(await page.evaluate(() => [document.compatMode, document.characterSet].join()), "CSS1Compat,UTF-8");
    // The page's width less the margins of its body.
    assert.equal((await page.getByRole("group", {name: "Video player"}).boundingBox()).width, 344);
    await page.getByRole("button", {name: "Play", exact: true}).tap();
    await until("the video to play", () => page.locator("video").evaluate(video => video.currentTime > 0.2));
    await page.close();
});

it("plays its videos where Ruffle stands in for Flash", async () => {
    publish("visitor", "visitor.mp4", "");
    const html = fs.readFileSync(path.join(folder, "visitor.html"), "utf8");
    fs.writeFileSync(path.join(folder, "visitor-ruffle.html"),
        html.replace("<head>", '<head><script src=".ruffle/ruffle.js"></script>'));
    const page = await newPage(browser);
    await page.goto(site + "visitor-ruffle.html");
    await page.getByRole("button", {name: "Play", exact: true}).click();
    await until("the video to play", () => page.locator("video").evaluate(video => video.currentTime > 0.2));
    assert.equal(await page.evaluate(() => navigator.plugins.namedItem("Shockwave Flash")?.filename), "ruffle.js");
    await page.close();
});
