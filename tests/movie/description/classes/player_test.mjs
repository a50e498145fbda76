import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, before, it} from "node:test";
import {launchBrowser, until} from "../../../support/web/browser.mjs";
import {FlashPage} from "../../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../../support/web/locations.mjs";
import {serve} from "../../../support/web/server.mjs";

// Descriptions as users write them: one that gives no version, and one whose scripts use classes that lie beside
// it and on a class path of its own.
const FILES = {
    "plain/movie.xml": `<Flash XMin="0" YMin="0" XMax="100" YMax="100">
        <Shape Depth="1"><SolidColor Color="#FF0000"/><Edges><Rectangle XMin="0" YMin="0" XMax="50" YMax="50"/></Edges></Shape>
        <Actions CodeType="AS">trace("plain movie"); stop();</Actions><Frame/></Flash>`,
    "classes/movie.xml": `<Flash XMin="0" YMin="0" XMax="100" YMax="100">
        <Actions FileType="AS" File="main.as"/><Frame/></Flash>`,
    "classes/main.as": "import app.Counter;\nvar counter = new Counter();\nvar tally = new Tally();\n" +
        "var shared = new lib.Shared();\nstop();\n",
    "classes/app/Counter.as": 'class app.Counter { function Counter() { trace("a counter"); } }',
    "classes/Tally.as": 'class Tally { function Tally() { trace("a tally"); } }',
    "library/lib/Shared.as": 'class lib.Shared { function Shared() { trace("a shared class"); } }',
};

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());

/** What Ruffle logs while it plays the movie until it has traced `last`; the traces apart. */
async function played(movie, last) {
    const page = await FlashPage.open(browser, site);
    const log = {messages: [], traces: []};
    page.page.on("console", message => {
        log.messages.push(message.text());
        const found = /log_adapter\.rs:\d+%c ([\s\S]*) color: whitesmoke/.exec(message.text());
        if (found) log.traces.push(found[1]);
    });
    await page.page.evaluate(() => { window.RufflePlayer.config = {logLevel: "info"}; });
    await page.show(movie, 100, 100);
    await until(`"${last}"`, () => log.traces.includes(last));
    await page.close();
    return log;
}

let plain, classes;

before(async () => {
    for (const [name, text] of Object.entries(FILES)) {
        fs.mkdirSync(path.dirname(path.join(folder, name)), {recursive: true});
        fs.writeFileSync(path.join(folder, name), text);
    }
    const build = (...args) => execFileSync(path.join(buildFolder, "tools/movie-build"), args, {cwd: folder});
    build("plain/movie.xml", "plain.swf");
    build("--classpath", "library", "classes/movie.xml", "classes.swf");
    plain = await played("plain.swf", "plain movie");
    classes = await played("classes.swf", "a shared class");
});

it("writes a movie of no stated version so that players read it without a word", () => {
    const warnings = plain.messages.filter(text => /version/i.test(text) && /compress/i.test(text));
    assert.deepEqual(warnings, []);
});

it("finds the classes beside the description and on its class path", () => {
    for (const line of ["a counter", "a tally", "a shared class"])
        assert.ok(classes.traces.includes(line), `"${line}" among ${JSON.stringify(classes.traces)}`);
    assert.ok(!classes.traces.includes("undefined"), JSON.stringify(classes.traces));
});
