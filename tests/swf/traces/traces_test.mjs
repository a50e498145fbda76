import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {after, it} from "node:test";
import {launchBrowser, until} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, sourceFolder, tempFolder} from "../../support/web/locations.mjs";
import {serve} from "../../support/web/server.mjs";

// Scripted movies of other encoders, of versions whose players run scripts by rules of their own: each traces the
// line given last.
const MOVIES = [
    {name: "avm1_object_string_coerce_swf5.swf", last: "[type Object]"},
    {name: "avm1_init_array_invalid.swf", last: "a"},
    {name: "avm1_globals_swf8.swf", last: "object", packed: true}
];
// A quiet spell of this many frames after the last line shows that no more come.
const QUIET_FRAMES = 48;

const samples = path.join(sourceFolder, "../shared/samples/swf");
const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());

const swfCopy = (...args) => execFileSync(path.join(buildFolder, "tools/swf-copy"), args);

/** Ruffle logs each trace as a line of its own. */
async function traceOf(message) {
    const [format] = message.args();
    const line = format && /log_adapter\.rs:\d+%c (.*)$/s.exec(String(await format.jsonValue()));
    return line?.[1];
}

/** What the movie `name` traces: everything up to `last` and what follows in a quiet spell. */
async function tracesOf(name, last) {
    const page = await FlashPage.open(browser, site);
    const lines = [];
    page.page.on("console", async message => {
        const line = await traceOf(message);
        if (line !== undefined) lines.push(line);
    });
    try {
        await page.page.evaluate(url => {
            window.RufflePlayer.config = {logLevel: "info"};
            return show(url, 200, 200);
        }, new URL(name, site).href);
        await until(`"${last}" from ${name}`, () => lines.includes(last));
        await page.frames(QUIET_FRAMES);
        return lines;
    } finally {
        await page.close();
    }
}

/** The movie compressed, as some encoders do also below version 6. */
function compressed(file) {
    const movie = fs.readFileSync(file);
    if (movie.toString("latin1", 0, 3) !== "FWS") return movie;
    return Buffer.concat([Buffer.from("CWS"), movie.subarray(3, 8), zlib.deflateSync(movie.subarray(8))]);
}

for (const {name, last, packed: already} of MOVIES) {
    for (const packed of already ? [true] : [false, true]) {
        const movie = (packed && !already ? "packed-" : "") + name;
        it(`traces the same after ${movie} went through the object model and its XML`, async t => {
            const source = path.join(samples, name);
            if (!fs.existsSync(source)) return t.skip("no sample movies");
            const original = path.join(folder, movie);
            packed && !already ? fs.writeFileSync(original, compressed(source)) : fs.copyFileSync(source, original);
            swfCopy(original, path.join(folder, "copy-" + movie));
            swfCopy("--to-xml", original, path.join(folder, movie + ".xml"));
            swfCopy("--from-xml", path.join(folder, movie + ".xml"), path.join(folder, "xml-" + movie));
            const traces = await tracesOf(movie, last);
            assert.deepEqual(await tracesOf("copy-" + movie, last), traces);
            assert.deepEqual(await tracesOf("xml-" + movie, last), traces);
            const version = file => fs.readFileSync(path.join(folder, file))[3];
            assert.equal(version("xml-" + movie), version(movie));
        });
    }
}

// A string of each movie, as its XML shows it, and what it becomes there: the first line that the movie traces.
const EDITS = [
    {name: "avm1_object_string_coerce_swf5.swf", last: "[type Object]",
        from: "Object.valueOf -&gt; String, toString -&gt; String", to: "Objekt — Größe"},
    {name: "avm1_globals_swf8.swf", last: "object", from: "// Accessibility", to: "// Zugänglichkeit ✓ 日本"}
];

for (const {name, last, from, to} of EDITS) {
    it(`plays the text that was typed into the XML of ${name}`, async t => {
        const source = path.join(samples, name);
        if (!fs.existsSync(source)) return t.skip("no sample movies");
        const xml = path.join(folder, "edited-" + name + ".xml");
        swfCopy("--to-xml", source, xml);
        const text = fs.readFileSync(xml, "utf8");
        assert.ok(text.includes(from), `the XML shows "${from}"`);
        fs.writeFileSync(xml, text.replace(from, to));
        swfCopy("--from-xml", xml, path.join(folder, "edited-" + name));
        const [first] = await tracesOf("edited-" + name, last);
        assert.equal(first, to);
    });
}
