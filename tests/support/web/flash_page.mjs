import {newPage, until} from "./browser.mjs";

/** Video codecs shift a flat colour by less than this in each channel. */
const TOLERANCE = 24;

/**
 * A page that plays one SWF at a time in Ruffle, at the page's top left corner, and tells what it shows.
 * Colours are 0xRRGGBB; an area is [x, y, width, height] and defaults to the whole player.
 */
export class FlashPage {
    /** `site` is a URL that `serve` answered. */
    static async open(browser, site, options) {
        const page = await newPage(browser, options);
        await page.goto(new URL(".ruffle/host.html", site).href);
        return new this(page, site);
    }

    constructor(page, site) {
        this.page = page;
        this.site = site;
        this.mouse = page.mouse;
    }

    /** `file` is a path below the served folder. */
    async show(file, width, height) {
        const url = new URL(file.split("/").map(encodeURIComponent).join("/"), this.site).href;
        await this.page.evaluate(args => show(...args), [url, width, height]);
    }

    /** The `count` of pixels of that colour and their bounds (`left`, `top`, `right`, `bottom`), or null. */
    find(color, area) {
        return this.page.evaluate(args => findColor(...args), [color, TOLERANCE, area]);
    }

    waitFor(color, area) {
        return until(`the colour ${color.toString(16).padStart(6, "0")}`, () => this.find(color, area));
    }

    /** Waits until all files have arrived and the picture keeps still; answers a digest of it. */
    settle(area) {
        return this.page.evaluate(area => settle(area), area);
    }

    /** Lets that many frames of a skin pass. For showing that something does not happen. */
    frames(count) {
        return this.page.evaluate(count => frames(count), count);
    }

    /** The files that the movie has asked for, in order, as paths below the served folder. */
    requests() {
        return this.page.evaluate(() => requests);
    }

    /** The peak, from 0 to 1, of the sound that was last sent to the speakers. */
    loudness() {
        return this.page.evaluate(() => loudness);
    }

    close() {
        return this.page.close();
    }
}
