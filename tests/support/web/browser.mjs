import fs from "node:fs";
import path from "node:path";
import {setTimeout as sleep} from "node:timers/promises";
import {chromium} from "playwright-core";

/** Long, so that only a fault runs into it and a busy machine does not. */
const PATIENCE = 90_000;

/** Starts the headless Chromium found on the PATH; with `autoplay` false, pages may not play without a click. */
export function launchBrowser({autoplay = true} = {}) {
    const executablePath = process.env.PATH.split(path.delimiter).map(folder => path.join(folder, "chromium"))
        .find(fs.existsSync);
    if (!executablePath) throw new Error("chromium is not installed");
    return chromium.launch({
        executablePath,
        timeout: PATIENCE,
        args: ["--disable-gpu", ...autoplay ? ["--autoplay-policy=no-user-gesture-required"] : []]
    });
}

/** A page in a context of its own. `options` are Playwright's, such as `viewport` and `hasTouch`. */
export async function newPage(browser, options = {}) {
    const page = await browser.newPage({viewport: {width: 800, height: 600}, ...options});
    page.setDefaultTimeout(PATIENCE);
    return page;
}

/** Answers the first truthy result of `condition`; `what` completes "timed out waiting for". */
export async function until(what, condition) {
    for (const deadline = Date.now() + PATIENCE; Date.now() < deadline; await sleep(40)) {
        const result = await condition();
        if (result) return result;
    }
    throw new Error(`timed out waiting for ${what}`);
}
