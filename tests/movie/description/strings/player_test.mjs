import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, it} from "node:test";
import {launchBrowser, until} from "../../../support/web/browser.mjs";
import {FlashPage} from "../../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../../support/web/locations.mjs";
import {serve} from "../../../support/web/server.mjs";

// Players before version 6 read a movie's strings in the system's code page, later ones as UTF-8. One description
// puts text beyond ASCII into each kind of string: those of tags and scripts as elements and as source, a script's
// constant pool, a text field, an instance name, and a frame label that an action element goes to. `strict` uses an action of version 6, which raises a
// movie of no stated version to 6.
const FIRST = "end of the first frame";
const description = ({version, strict}) => `<?xml version="1.0" encoding="UTF-8"?>
<Flash XMin="0" YMin="0" XMax="100" YMax="100" Compressed="false"${version ? ` Version="${version}"` : ""}>
  <Text Variable="field" XMin="0" YMin="0" XMax="100" YMax="30" Depth="1"><Value>é€ü field</Value></Text>
  <Shape IDStr="square"><SolidColor Color="#FF0000"/><Edges><Rectangle Width="10" Height="10"/></Edges></Shape>
  <Sprite IDStr="clip"><Place IDStr="square" Depth="1"/><Frame/></Sprite>
  <Place IDStr="clip" Depth="2" Name="clipé"/>
  <DoAction><Push><Variable Type="str">é€ü raw</Variable></Push><Trace/></DoAction>
  <DoAction CodeType="AS">trace("é€ü raw script");</DoAction>
  <Actions CodeType="AS">
    trace("é€ü"); trace("é€ü"); trace(field); trace(_root["clipé"]._name);${strict ? ' if (1 === 1) trace("ß");' : ""}
    stop();
  </Actions>
  <Actions><GotoLabel Label="é€ü label"/></Actions>
  <Actions CodeType="AS">trace("${FIRST}");</Actions>
  <Frame/>
  <Actions CodeType="AS">trace("at é€ü label"); stop();</Actions>
  <Frame Label="é€ü label"/>
</Flash>`;

const CASES = [
    {name: "no-version", version: 5},
    {name: "version-5", version: 5, given: 5},
    {name: "version-6", version: 6, given: 6},
    {name: "raised", version: 6, strict: true},
];
const LAST = "at é€ü label";
// The frames in which the label is found, if it is.
const QUIET_FRAMES = 12;

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());

const tool = (name, ...args) => execFileSync(path.join(buildFolder, "tools", name), args, {cwd: folder});

/** What Ruffle traces while it plays the first frame of the movie and a few more. */
async function tracesOf(movie) {
    const page = await FlashPage.open(browser, site);
    const traces = [];
    page.page.on("console", message => {
        const found = /log_adapter\.rs:\d+%c ([\s\S]*) color: whitesmoke/.exec(message.text());
        if (found) traces.push(found[1]);
    });
    try {
        await page.page.evaluate(() => { window.RufflePlayer.config = {logLevel: "info"}; });
        await page.show(movie, 100, 100);
        await until(`"${FIRST}" from ${movie}`, () => traces.includes(FIRST));
        await page.frames(QUIET_FRAMES);
        return traces;
    } finally {
        await page.close();
    }
}

for (const {name, version, given, strict} of CASES) {
    it(`plays the strings of a description ${given ? `of version ${given}` : strict ? "raised to version 6" :
        "of no version"} as they were written`, async () => {
        fs.writeFileSync(path.join(folder, name + ".xml"), description({version: given, strict}));
        tool("movie-build", name + ".xml", name + ".swf");
        const movie = fs.readFileSync(path.join(folder, name + ".swf"));
        assert.equal(movie[3], version);
        const expected = ["é€ü raw", "é€ü raw script", "é€ü", "é€ü", "é€ü field", "clipé", ...(strict ? ["ß"] : []), FIRST, LAST];
        assert.deepEqual(await tracesOf(name + ".swf"), expected);

        // The object model keeps the bytes, also through its XML.
        tool("swf-copy", "--to-xml", name + ".swf", name + "-copy.xml");
        tool("swf-copy", "--from-xml", name + "-copy.xml", name + "-copy.swf");
        assert.ok(fs.readFileSync(path.join(folder, name + "-copy.swf")).equals(movie));
    });
}
