"use strict";

// Each movie plays in a frame of its own. Ruffle keeps some memory of every player that it has had, and
// WebAssembly memory never shrinks; a frame takes all of it along when it goes.

/** How long a new movie must have asked for nothing before it is shown, and how long that may take at most. */
const QUIET_MILLISECONDS = 200;
const LONGEST_WAIT_MILLISECONDS = 1500;

let shown = null;
let wanted = null;
let working = false;
let compiledRuffle = null;

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

/** Plays a movie from its start; null clears the page. `options` are Ruffle's. Only the latest call counts. */
async function play(options) {
    wanted = {options};
    if (working) return;
    working = true;
    try {
        while (wanted) {
            const {options} = wanted;
            wanted = null;
            await replaceMovie(options);
        }
    } finally {
        working = false;
    }
}

/** For the frames: compiling takes a second, so they share one module. */
function compileRuffle(url) {
    return compiledRuffle ??= WebAssembly.compileStreaming(fetch(url));
}

/** The old picture stays until the new one is complete, so that nothing flickers. */
async function replaceMovie(options) {
    shown?.contentWindow.suspend();
    const frame = options && await load(options);
    if (frame && wanted) return frame.remove();
    frame?.classList.remove("arriving");
    shown?.remove();
    shown = frame;
}

async function load(options) {
    const frame = Object.assign(document.createElement("iframe"),
        {src: "stage.html", className: "arriving", allow: "autoplay; fullscreen"});
    await new Promise(resolve => {
        frame.onload = resolve;
        document.body.append(frame);
    });
    await frame.contentWindow.start(JSON.stringify(options));

    const start = performance.now();
    for (let busy = start, now = start; !wanted && now - start < LONGEST_WAIT_MILLISECONDS; now = performance.now()) {
        if (frame.contentWindow.isFetching()) busy = now;
        if (now - busy > QUIET_MILLISECONDS) break;
        await sleep(20);
    }
    return frame;
}
