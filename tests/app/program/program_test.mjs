// One person's afternoon with the program, from picking videos to a page that plays.
import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {once} from "node:events";
import fs from "node:fs";
import path from "node:path";
import {after, it} from "node:test";
import {launchBrowser, newPage, until} from "../../support/web/browser.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {makeClip, makePoster} from "../../support/web/media.mjs";
import {serve} from "../../support/web/server.mjs";
import {chooseFile, chooseFromMenu, click, clickFor, clickInWindow, clickInWindowFor, clipboard, enter, key, waitForColor,
    waitForWindow} from "./desktop.mjs";

const MAIN = "Tessavine Reelpost";
const PICKER = "Select Video Files";
const TITLE = "港の朝";
const RED = 0xff0000, BLUE = 0x0000ff, YELLOW = 0xffff00;

/** Places in the maximised main window on a screen of 1280 by 720. */
const AT = {
    projectMenu: [30, 28], helpMenu: [136, 28], open: [64, 61], save: [105, 61], publish: [460, 61],
    preview: [440, 250], firstVideo: [60, 550], browse: [1057, 540], title: [900, 568], poster: [1185, 590],
    secondStyle: [1060, 232], optionsTab: [1105, 105], widthValue: [1180, 184],
    backgroundCategory: [901, 291], colorValue: [1150, 328], colorButton: [1256, 328]
};

const home = tempFolder();
const file = name => path.join(home, name);
const read = name => fs.existsSync(file(name)) ? fs.readFileSync(file(name), "utf8") : "";
const settings = () => {
    const store = path.join(process.env.XDG_CONFIG_HOME ?? file(".config"), "Tessavine", "settings.xml");
    return fs.existsSync(store) ? fs.readFileSync(store, "utf8") : "";
};
const previewHas = (name, text) => until(`${text} in ${name}`,
    () => read(`Documents/Tessavine/Reelpost/preview/${name}`).includes(text));

let program;
after(() => program.kill());

async function start() {
    program = spawn(path.join(buildFolder, "reelpost"), {cwd: home, env: {...process.env, HOME: home}, stdio: "inherit"});
    await waitForWindow(PICKER);
}

async function exit() {
    const exited = once(program, "exit");
    await chooseFromMenu(AT.projectMenu, "Up", "Return");
    assert.deepEqual(await exited, [0, null]);
}

async function pickVideos() {
    makeClip(file("harbour.mp4"), {colors: [RED, BLUE], secondsEach: 4});
    makeClip(file("old.flv"), {colors: [RED]});
    for (const name of ["harbour.mp4", "old.flv"]) {
        await clickInWindowFor([50, 24], "Open");
        await chooseFile("Open", file(name), PICKER);
    }
    await clickInWindowFor([-138, -24], MAIN);
    await waitForColor(AT.preview, RED);
    await waitForColor(AT.preview, BLUE);
}

async function describeFirstVideo() {
    makePoster(file("poster.png"), {color: YELLOW});
    click(AT.firstVideo);
    click(AT.title);
    await enter(TITLE);
    await clickFor(AT.browse, "Open");
    await chooseFile("Open", file("poster.png"), MAIN);
    await waitForColor(AT.poster, YELLOW);
}

async function tuneStyle() {
    click(AT.secondStyle);
    await previewHas("preview.html", 'height="392"');
    click(AT.optionsTab);
    click(AT.widthValue);
    await enter("1");
    key("Return");
    await waitForWindow("Error...");
    key("Return");
    // A second message would keep the main window from becoming active.
    await waitForWindow(MAIN);
    click(AT.widthValue);
    await enter("500");
    key("Return");
    await previewHas("preview.html", 'width="500"');

    for (const place of [AT.backgroundCategory, AT.colorValue, AT.colorButton]) click(place);
    await waitForWindow("Select Color");
    key("alt+h");
    await enter("#123456");
    key("Return");
    await waitForWindow(MAIN);
}

async function publish() {
    await clickFor(AT.publish, "Publish Video Player");
    key("Return");
    await chooseFile("Save As", file("player"), "Insert Video Player to Webpage");
    clickInWindow([100, -26]);
    await until("the embed code", () => clipboard().includes('<embed src="player.swf"'));
    assert.ok(read("player.html").replaceAll("\r", "").includes(clipboard().replaceAll("\r", "")));
    key("Escape");
    await waitForWindow(MAIN);
}

async function saveAndReopen() {
    await clickFor(AT.save, "Save Project");
    await chooseFile("Save Project", file("work.qrl"), MAIN);
    await until("the project file", () => read("work.qrl").includes(TITLE));
    assert.match(read("work.qrl"), /<backgroundColor>0x123456</);
    await exit();

    fs.rmSync(file("Documents"), {recursive: true});
    await start();
    key("Escape");
    await waitForWindow(MAIN);
    await clickFor(AT.open, "Open");
    await chooseFile("Open", file("work.qrl"), MAIN);
    await previewHas("preview.html", 'width="500" height="392"');
    await previewHas("preview.xml", TITLE);
}

async function switchToGerman() {
    await chooseFromMenu(AT.helpMenu, "Down", "Down", "Right", "Down", "Return");
    await until("the choice of German", () => settings().includes("German.ini"));
    await clickFor(AT.save, "Projekt speichern");
    key("Escape");
    await waitForWindow(MAIN);
}

it("makes, publishes, saves and reopens a player", async () => {
    await start();
    await pickVideos();
    await describeFirstVideo();
    await tuneStyle();
    await publish();
    await saveAndReopen();
    await switchToGerman();
    await exit();
});

it("has published a page that plays", async t => {
    const browser = await launchBrowser();
    t.after(() => browser.close());
    const page = await newPage(browser);
    // The style plays on start-up, which the test's browser allows.
    await page.goto(await serve(home) + "player.html");
    await until("the video to play", () => page.locator("video").evaluate(video => video.currentTime > 0.2));
    assert.ok(await page.getByText(TITLE).count() > 0);
});
