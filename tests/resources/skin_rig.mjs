import path from "node:path";
import {launchBrowser} from "../support/web/browser.mjs";
import {FlashPage} from "../support/web/flash_page.mjs";
import {tempFolder} from "../support/web/locations.mjs";
import {serve} from "../support/web/server.mjs";
import {writePlayer, writePlaylist} from "../support/web/skin_file.mjs";

/** How many tests may run at once, each in a page of its own. */
export const CONCURRENCY = 4;

/** Larger than a skin, so that a skin which outgrows its size is seen to. */
export const VIEW = {width: 700, height: 440};

const HEIGHTS = {Simplicity: 360, Traditional: 392};

/** The middle of each control on a bar of the default size. */
const CONTROL_X = {play: 20, time: 396, mute: 454, volume: 505, info: 556, playlist: 588, fullScreen: 620};

/** A skin that is playing in a page. */
class SkinPage extends FlashPage {
    /** `list` holds the play list's videos; without it, no play list is written. */
    async load(skin, options, list) {
        const name = `player #${++this.rig.players} é%.swf`;
        writePlayer(this.rig.file(name), skin, options);
        if (list) writePlaylist(this.rig.file(name), list);
        this.height = HEIGHTS[skin];
        await this.mouse.move(VIEW.width - 1, 0);
        await this.show(name, VIEW.width, VIEW.height);
    }

    /** `control` is the name of one, or a distance from the left. */
    async pointAt(control) {
        await this.mouse.move(CONTROL_X[control] ?? control, this.height - 16);
        await this.frames(2);
    }

    async press(control) {
        await this.pointAt(control);
        await this.mouse.down();
        await this.mouse.up();
        await this.frames(2);
    }

    /** Clicks a tab, counted from 0, of an open play list. */
    chooseTab(index) {
        return this.mouse.click(600, 30 + 62 * index);
    }
}

/** One served folder and one browser. Pages are used again, because starting Ruffle in a new one is slow. */
export class SkinRig {
    folder = tempFolder();
    players = 0;
    #idlePages = [];

    static async start() {
        const rig = new SkinRig();
        rig.site = await serve(rig.folder);
        rig.browser = await launchBrowser();
        return rig;
    }

    file(name) {
        return path.join(this.folder, name);
    }

    /** Lends `action` a page and answers what it answers. */
    async withPage(action) {
        const page = this.#idlePages.pop() ?? await SkinPage.open(this.browser, this.site, {viewport: VIEW});
        page.rig = this;
        try {
            return await action(page);
        } finally {
            this.#idlePages.push(page);
        }
    }

    stop() {
        return this.browser.close();
    }
}
