// Pictures each skin's control bar anew. Run it with node after building, whenever a skin's look has changed.
import {execFileSync} from "node:child_process";
import path from "node:path";
import {launchBrowser} from "../../tests/support/web/browser.mjs";
import {FlashPage} from "../../tests/support/web/flash_page.mjs";
import {sourceFolder, tempFolder} from "../../tests/support/web/locations.mjs";
import {makeClip} from "../../tests/support/web/media.mjs";
import {serve} from "../../tests/support/web/server.mjs";
import {writePlayer, writePlaylist} from "../../tests/support/web/skin_file.mjs";

const WIDTH = 280;
const HEIGHT = 160;
const BAR_HEIGHTS = {Simplicity: 40, Traditional: 32};
const SCENE = 0x7890a8;

const folder = tempFolder();
makeClip(path.join(folder, "scene.flv"), {colors: [SCENE], secondsEach: 60, size: `${WIDTH}x${HEIGHT}`});
const browser = await launchBrowser();
const flash = await FlashPage.open(browser, await serve(folder));

for (const [skin, barHeight] of Object.entries(BAR_HEIGHTS)) {
    const player = path.join(folder, `${skin}.swf`);
    writePlayer(player, skin, {movieWidth: WIDTH, movieHeight: HEIGHT, ctlHeight: barHeight});
    writePlaylist(player, [{file: "scene.flv"}]);
    await flash.show(`${skin}.swf`, WIDTH, HEIGHT);
    await flash.waitFor(SCENE, [0, 0, WIDTH, 20]);
    await flash.mouse.click(90, HEIGHT - barHeight / 2);
    await flash.frames(6);
    await flash.mouse.click(WIDTH / 2, 10);
    await flash.settle();
    const input = await flash.page.screenshot({clip: {x: 0, y: HEIGHT - barHeight, width: WIDTH, height: barHeight}});
    execFileSync("convert-im6", ["png:-", "-alpha", "off", "+dither", "-colors", "256",
        path.join(sourceFolder, "resources/thumbnails", `${skin}.gif`)], {input});
}
await browser.close();
