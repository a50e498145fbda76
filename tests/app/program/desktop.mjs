// Works the windows on the display as a person would, with the mouse and the keyboard.
import {execFileSync, spawnSync} from "node:child_process";
import {setTimeout as sleep} from "node:timers/promises";
import {until} from "../../support/web/browser.mjs";

const xdotool = (...args) => spawnSync("xdotool", args.map(String), {encoding: "utf8"}).stdout.trim();

export const key = (...keys) => xdotool("key", ...keys);
export const click = ([x, y]) => xdotool("mousemove", x, y, "click", 1);
export const activeTitle = () => xdotool("getactivewindow", "getwindowname");
export const waitForWindow = title => until(`the window "${title}"`, () => activeTitle() === title).catch(error => {
    throw new Error(`${error.message}, while "${activeTitle()}" is active`);
});
export const clipboard = () => spawnSync("xclip", ["-o", "-selection", "clipboard"], {encoding: "utf8"}).stdout;

/** Replaces the focused text. It is pasted, since the keyboard has no keys for most scripts. */
export async function enter(text) {
    execFileSync("xclip", ["-selection", "clipboard"], {input: text, stdio: ["pipe", "ignore", "ignore"]});
    await until("the clipboard", () => clipboard() === text);
    key("ctrl+a", "ctrl+v");
}

/** How many of the program's pop-up windows, such as open menus, are shown. */
function shownPopups() {
    const windows = spawnSync("xwininfo", ["-root", "-children"], {encoding: "utf8"}).stdout.split("\n")
        .filter(line => line.includes('("reelpost"')).map(line => line.trim().split(" ")[0]);
    return windows.filter(id => spawnSync("xwininfo", ["-id", id], {encoding: "utf8"}).stdout.includes("IsViewable"))
        .length;
}

/**
 * Opens a menu of the menu bar and walks it with keys. It waits for the menu, and for each submenu that "Right" opens,
 * since keys that come sooner go to the window behind.
 */
export async function chooseFromMenu(place, ...keys) {
    const closed = shownPopups();
    click(place);
    await until("the menu", () => shownPopups() > closed);
    for (const name of keys) {
        const shown = shownPopups();
        key(name);
        if (name === "Right") await until("the submenu", () => shownPopups() > shown);
    }
}

/** Clicks a point of the active window; negative coordinates count from its right and bottom edges. */
export function clickInWindow([x, y]) {
    const window = xdotool("getactivewindow");
    const [, width, height] = xdotool("getwindowgeometry", window).match(/(\d+)x(\d+)/).map(Number);
    xdotool("mousemove", "--window", window, x < 0 ? width + x : x, y < 0 ? height + y : y, "click", 1);
}

/**
 * Clicks with `clickOnce` until the window `title` is active. A click that a busy window gets before it takes input is
 * lost, and another is harmless: it is repeated only while the window clicked is still the active one, and a window
 * behind a modal dialog ignores it.
 */
async function clickUntilActive(clickOnce, title) {
    const clicked = activeTitle();
    for (;;) {
        clickOnce();
        for (const deadline = Date.now() + 5000; Date.now() < deadline; await sleep(40)) {
            if (activeTitle() === title) return;
        }
        if (activeTitle() !== clicked) return waitForWindow(title);
    }
}

/** Clicks a point of the screen until the window `title` is active. */
export const clickFor = (place, title) => clickUntilActive(() => click(place), title);

/** Clicks a point of the active window, as `clickInWindow` does, until the window `title` is active. */
export const clickInWindowFor = (place, title) => clickUntilActive(() => clickInWindow(place), title);

/** Answers a file dialog, and waits for the window that follows it. */
export async function chooseFile(dialog, file, next) {
    await waitForWindow(dialog);
    await enter(file);
    key("Return");
    await waitForWindow(next);
}

/** Waits until a point of the screen has about that colour, given as 0xRRGGBB. */
export function waitForColor([x, y], color) {
    return until(`the colour ${color.toString(16)} at ${x}, ${y}`, () => {
        const pixel = execFileSync("import-im6",
            ["-silent", "-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", "8", "rgb:-"]);
        return [16, 8, 0].every((shift, channel) => Math.abs((color >> shift & 255) - pixel[channel]) < 40);
    });
}
