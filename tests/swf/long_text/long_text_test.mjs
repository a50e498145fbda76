import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {after, it} from "node:test";
import {launchBrowser} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {serve} from "../../support/web/server.mjs";

// The movie and its text agree on these.
const PLACEHOLDER = "LONG_TEXT_VALUE";
const TEXT = "Grüße, 日本語のテキスト 😀 ".repeat(4000);
const GREEN = 0x00ff00, RED = 0xff0000;

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());

const movie = path.join(buildFolder, "tests/long_text.swf");

/** The colour that the movie `name` fills its stage with. */
async function colourOf(name) {
    const page = await FlashPage.open(browser, site);
    try {
        await page.show(name, 200, 200);
        return await Promise.any([GREEN, RED].map(colour => page.waitFor(colour).then(() => colour)));
    } finally {
        await page.close();
    }
}

it("receives a long text that replaced its placeholder", async () => {
    assert.ok(Buffer.byteLength(TEXT) > 65536);
    const textFile = path.join(folder, "text.txt");
    fs.writeFileSync(textFile, TEXT);
    const embedded = path.join(folder, "embedded.swf");
    execFileSync(path.join(buildFolder, "tests/swf-embed-text"), [movie, PLACEHOLDER, textFile, embedded]);

    const file = fs.readFileSync(embedded);
    assert.equal(file.toString("latin1", 0, 3), "CWS");
    assert.ok(zlib.inflateSync(file.subarray(8)).includes(Buffer.from(TEXT)));
    assert.equal(await colourOf("embedded.swf"), GREEN);
});

it("tells when the text is not there", async () => {
    fs.copyFileSync(movie, path.join(folder, "unchanged.swf"));
    assert.equal(await colourOf("unchanged.swf"), RED);
});
