import assert from "node:assert/strict";
import fs from "node:fs";
import {after, describe, it} from "node:test";
import {until} from "../support/web/browser.mjs";
import {makeClip, makePoster} from "../support/web/media.mjs";
import {SKINS, poolString, readParameters, readSkin} from "../support/web/skin_file.mjs";
import {CONCURRENCY, SkinRig, VIEW} from "./skin_rig.mjs";

const [RED, GREEN, BLUE, YELLOW, CYAN, WHITE] = [0xff0000, 0x00c000, 0x0000ff, 0xffff00, 0x00ffff, 0xffffff];
const MESSAGE_BOX = 0x2a2a2a;
const MIDDLE = [160, 130, 320, 100];
const STEADY_BAR = {ctlAutoHide: "False"};

const rig = await SkinRig.start();
const AWKWARD = "my videos/50% #1? é日本+&";
makeClip(rig.file(`${AWKWARD}.flv`), {colors: [RED, GREEN, BLUE], secondsEach: 200});
makePoster(rig.file(`${AWKWARD}.png`), {color: YELLOW});
makeClip(rig.file("square.flv"), {colors: [CYAN], secondsEach: 200, size: "96x96", tone: true});
fs.writeFileSync(rig.file("damaged.flv"), "FLV\x01\x01\0\0\0\x09" + "\xff".repeat(400), "latin1");
const LIST = [{file: `${AWKWARD}.flv`, image: `${AWKWARD}.png`}, {file: "square.flv"}];

const bounds = ({left, top, right, bottom}) => [left, top, right, bottom];
const assertNear = (actual, expected) =>
    assert.ok(actual.every((value, i) => Math.abs(value - expected[i]) <= 3), `${actual} is not ${expected}`);

describe("the skins", {concurrency: CONCURRENCY}, () => {
    after(() => rig.stop());

    for (const skin of SKINS) {
        const test = (name, body) => it(`${skin} ${name}`, () => rig.withPage(body));

        it(`${skin} has the form that publishing relies on`, () => {
            const {signature, version, header, tags} = readSkin(skin);
            assert.deepEqual([signature, version], ["CWS", 9]);
            // 12800 by 7200 twips, 24 frames a second, one frame.
            assert.equal(header.toString("hex"), "780006400000" + "0e1000" + "0018" + "0100");
            const code = tags.filter(tag => tag.code === 82);
            assert.equal(code.length, 1);
            assert.ok(code[0].data.includes(poolString("PARAMS_XML_VALUE")));
            assert.equal(code[0].data.toString().match(/PARAMS_XML_VALUE|<PARAMSXML>/gi).length, 2);
            assert.equal(readParameters(skin).length, {Simplicity: 68, Traditional: 61}[skin]);
        });

        test("plays unconfigured, filling the room beside its bar", async flash => {
            await flash.load(skin, null, LIST);
            await flash.waitFor(RED);
            await flash.pointAt("play");
            await flash.frames(8);
            assertNear(bounds(await flash.find(RED, [0, 0, VIEW.width, 365])),
                [0, 0, 640, {Simplicity: 324, Traditional: 360}[skin]]);
        });

        test("shows the poster, plays, pauses, seeks and advances", async flash => {
            const clock = [354, {Simplicity: 330, Traditional: 364}[skin], 84, 24];
            await flash.load(skin, {...STEADY_BAR, autoPlayOnStartup: "False"}, LIST);
            await flash.waitFor(YELLOW);
            await flash.mouse.click(320, 180);
            await flash.waitFor(RED, MIDDLE);

            await flash.press("play");
            const paused = await flash.settle(clock);
            await flash.frames(36);
            assert.equal(await flash.settle(clock), paused);
            await flash.press("play");
            await until("the clock to run", async () => await flash.settle(clock) !== paused);

            for (const [x, color] of [[280, BLUE], [180, GREEN], [60, RED]]) {
                await flash.press(x);
                await flash.waitFor(color, MIDDLE);
            }

            // Dragged beyond the end of its track.
            await flash.mouse.down();
            await flash.pointAt("time");
            await flash.mouse.up();
            await flash.waitFor(CYAN);
            await flash.pointAt(650);
            await flash.settle([0, 0, 640, 320]);
            assertNear(bounds(await flash.find(CYAN, [0, 0, 640, 300])), [140, 0, 500, 300]);
        });

        test("mutes and sets the volume", async flash => {
            await flash.load(skin, STEADY_BAR, [LIST[1]]);
            const level = peak => peak === 0 ? "silent" : peak < 0.1 ? "soft" : "full";
            const reaches = volume => until(`${volume} sound`, async () => level(await flash.loudness()) === volume);
            await flash.waitFor(CYAN);
            await reaches("full");
            for (const [control, volume] of [["volume", "soft"], ["mute", "silent"], ["mute", "soft"], [531, "full"]]) {
                await flash.press(control);
                await reaches(volume);
            }
        });

        test("opens its panels, switches by tab and fills the screen", async flash => {
            await flash.load(skin, {...STEADY_BAR, textColor: "0x00ff00", textAlpha: 1}, LIST);
            await flash.waitFor(RED);
            await flash.press("info");
            await flash.waitFor(0x00ff00);
            await flash.press("playlist");
            await flash.waitFor(YELLOW);
            await flash.settle([0, 0, 640, 300]);
            await flash.chooseTab(1);
            await flash.waitFor(CYAN);
            await flash.press("fullScreen");
            await flash.waitFor(YELLOW, [VIEW.width - 142, 0, 48, 60]);
        });

        test("shows markup in a title as text", async flash => {
            const title = '<font color="#00ffff" size="40">MMM</font>';
            await flash.load(skin, {autoPlayOnStartup: "False", textShowOnStartup: "True", tabShowOnStartup: "True"},
                [{...LIST[0], title, description: title}]);
            await flash.settle();
            assert.equal(await flash.find(CYAN), null);
            assert.ok((await flash.find(WHITE, [0, 0, 480, 60])).right > 200);
        });

        test("says what is wrong", async flash => {
            const messages = [];
            for (const list of [null, [], [{file: "missing.flv"}], [{file: "damaged.flv"}]]) {
                await flash.load(skin, STEADY_BAR, list);
                await until("a message", async () => (await flash.find(MESSAGE_BOX, MIDDLE))?.count > 5000);
                messages.push(await flash.settle(MIDDLE));
            }
            assert.equal(new Set(messages.slice(0, 3)).size, 3);
            assert.equal(messages[3], messages[2]);
        });

        test("goes on from videos that cannot be played once it has said why, where auto switch is on", async flash => {
            const list = [{file: "missing.flv"}, {file: "damaged.flv"}, {file: "square.flv"}];
            const message = async () => (await flash.find(MESSAGE_BOX, MIDDLE))?.count > 5000;
            await flash.load(skin, STEADY_BAR, list);
            await until("a message", message);
            await flash.waitFor(CYAN);
            assert.equal(await message(), false);
            // Where it is off, the player stays with the first, as at the end of a video it waits on the next.
            await flash.load(skin, {...STEADY_BAR, autoPlayOnAutoSwitch: "False"}, list);
            await until("a message", message);
            await flash.frames(240);
            assert.equal(await message(), true);
            assert.equal(await flash.find(CYAN), null);
        });
    }
});
