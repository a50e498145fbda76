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
const refusing = await launchBrowser({autoplay: false});
after(() => Promise.all([browser.close(), refusing.close()]));

const WAITING = "<autoPlayOnStartup>False</autoPlayOnStartup>";

/**
 * Publishes red clips of those names in the player NAME.swf; a clip named "unplayable..." holds MPEG-4 video, which
 * browsers do not play, and `short` makes the first clip a second long.
 */
function publish(name, clips, options, {style = "Traditional", short = false} = {}) {
    const items = [clips].flat().map((clip, i) => {
        const file = path.join(sources, clip);
        if (clip.startsWith("unplayable")) {
            execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "color=red:size=160x90:duration=2",
                                    "-c:v", "mpeg4", file]);
        } else {
            makeClip(file, {colors: [0xff0000], secondsEach: short && i === 0 ? 1 : 300});
        }
        const title = i === 0 ? "日本 &lt;&amp;" : clip;
        return `<item StrFile="${clip.replace("&", "&amp;")}" StrTitle="${title}" StrDescription=""/>`;
    });
    const project = path.join(sources, `${name}.qrl`);
    fs.writeFileSync(project, `<config Version="1.0" bSavedFiles="True">
        <slideshow><slideshowStyle slideshowName="${style}">${options}</slideshowStyle></slideshow>
        <items>${items.join("")}</items></config>`);
    execFileSync(path.join(buildFolder, "tools/publish-project"), [project, path.join(folder, `${name}.swf`)]);
}

it("plays through the script", async () => {
    publish("script", "港 & #1.mp4", "<movieWidth>500</movieWidth>" + WAITING);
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
    publish("phone", "phone.mp4", "<movieWidth>640</movieWidth><movieHeight>360</movieHeight>" + WAITING);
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
    publish("visitor", "visitor.mp4", WAITING);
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

/** What the page's video shows: its file's name, and whether it plays. */
const state = page => page.locator("video").evaluate(video => ({
    file: decodeURIComponent(video.currentSrc.split("/").pop()),
    playing: !video.paused && video.currentTime > 0.2,
    paused: video.paused && video.readyState > 0
}));

/** Waits until the page shows that file, playing or waiting with its play button. */
async function shows(page, file, playing) {
    await until(`${file} to ${playing ? "play" : "wait"}`, async () => {
        const now = await state(page);
        return now.file === file && (playing ? now.playing : now.paused);
    });
    assert.equal(await page.getByRole("button", {name: "Play", exact: true}).isVisible(), !playing);
}

for (const style of ["Simplicity", "Traditional"]) {
    it(`starts and goes on as the ${style} style's play options ask`, async () => {
        // The arrow leads on from a video that waits, or from one that plays, as the manual switch's option asks.
        for (const [startup, autoSwitch, manualSwitch] of [["True", "False", "True"], ["False", "True", "False"]]) {
            const name = `${style}-${startup}-${autoSwitch}-${manualSwitch}`;
            const options = `<autoPlayOnStartup>${startup}</autoPlayOnStartup>` +
                `<autoPlayOnAutoSwitch>${autoSwitch}</autoPlayOnAutoSwitch>` +
                `<autoPlayOnManualSwitch>${manualSwitch}</autoPlayOnManualSwitch>`;
            publish(name, [`${name}-1.mp4`, `${name}-2.mp4`], options, {style, short: true});
            const page = await newPage(browser);
            await page.goto(site + `${name}.html`);
            await shows(page, `${name}-1.mp4`, startup === "True");
            if (startup !== "True") await page.getByRole("button", {name: "Play", exact: true}).click();
            await shows(page, `${name}-2.mp4`, autoSwitch === "True");
            await page.getByRole("button", {name: "Next video", exact: true}).click();
            await shows(page, `${name}-1.mp4`, manualSwitch === "True");
            await page.close();
        }
    });

    it(`goes on past a video that cannot be played as the ${style} style's options ask`, async () => {
        for (const startup of ["True", "False"]) {
            const name = `${style}-past-${startup}`;
            publish(name, ["unplayable.mp4", `${name}.mp4`], `<autoPlayOnStartup>${startup}</autoPlayOnStartup>`,
                    {style});
            const page = await newPage(browser);
            await page.goto(site + `${name}.html`);
            await shows(page, `${name}.mp4`, startup === "True");
            await page.close();
        }
    });

    it(`leaves the play button where the browser refuses to play the ${style} style at once`, async () => {
        const name = `${style}-refused`;
        publish(name, [`${name}.mp4`], "<autoPlayOnStartup>True</autoPlayOnStartup>", {style});
        const page = await newPage(refusing);
        await page.goto(site + `${name}.html`);
        await shows(page, `${name}.mp4`, false);
        await page.getByRole("button", {name: "Play", exact: true}).click();
        await shows(page, `${name}.mp4`, true);
        await page.close();
    });
}

it("plays randomly when the player's options ask, each video once before any again", async () => {
    // A shuffle that draws every card from the top: 1 2 3 4 becomes 2 3 4 1, and then 3 4 1 2; two videos swap.
    for (const [count, expected] of [[4, [2, 3, 4, 1, 3, 4, 1, 2]], [2, [2, 1, 2, 1]], [1, [1, 1]]]) {
        const names = Array.from({length: count}, (_, i) => `random-${count}-${i + 1}.mp4`);
        publish(`random-${count}`, names, WAITING + "<randomPlay>True</randomPlay>", {short: count === 1});
        const page = await newPage(browser);
        await page.addInitScript(() => { Math.random = () => 0; });
        await page.goto(site + `random-${count}.html`);
        const played = [];
        for (const number of expected) {
            const file = `random-${count}-${number}.mp4`;
            if (count > 1) {
                await until(file, async () => (await state(page)).file === file);
                played.push(number);
                await page.getByRole("button", {name: "Next video", exact: true}).click();
            } else {
                // The one video, a second long, plays again at its end.
                if (played.length === 0) await page.getByRole("button", {name: "Play", exact: true}).click();
                await shows(page, file, true);
                played.push(number);
                if (played.length < expected.length) {
                    await page.locator("video").evaluate(video => new Promise(ended => video.addEventListener(
                        "ended", ended, {once: true})));
                }
            }
        }
        assert.deepEqual(played, expected);
        await page.close();
    }
});

it("names each video that it skipped, and says which are missing on the server", async () => {
    publish("skips", ["unplayable-1.mp4", "unplayable-2.mp4", "skips-gone.mp4", "skips.mp4"],
            "<autoPlayOnStartup>True</autoPlayOnStartup>");
    fs.rmSync(path.join(folder, "videos", "skips-gone.mp4"));
    const page = await newPage(browser);
    await page.goto(site + "skips.html");
    await shows(page, "skips.mp4", true);
    assert.equal(await page.getByRole("status").textContent(),
        "Skipped “日本 <&”, “unplayable-2.mp4”. This video cannot be played. Check that it was uploaded and that " +
        "it is an MP4 (H.264) file. Skipped “skips-gone.mp4”. This video is missing on the server. Upload it into " +
        "the folder that the play list names.");
    await page.close();
});
