"use strict";

window.RufflePlayer = {
    config: {
        polyfills: false,
        autoplay: "on",
        unmuteOverlay: "hidden",
        splashScreen: false,
        wmode: "transparent",
        openUrlMode: "deny",
        // The engine runs without a GPU, and the system's fonts cover scripts that Ruffle's own does not.
        preferredRenderer: "canvas",
        deviceFontRenderer: "canvas"
    }
};

/** How long a new movie must have asked for nothing before it is shown, and how long that may take at most. */
const QUIET_MILLISECONDS = 200;
const LONGEST_WAIT_MILLISECONDS = 1500;

let shown = null;
let wanted = null;
let working = false;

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

/** The old picture stays until the new one is complete, so that nothing flickers. */
async function replaceMovie(options) {
    shown?.ruffle().suspend();
    const player = options && await load(options);
    if (player && wanted) return player.remove();
    player?.classList.remove("arriving");
    shown?.remove();
    shown = player;
}

async function load(options) {
    const player = RufflePlayer.newest().createPlayer();
    player.className = "movie arriving";
    document.body.append(player);
    // Ruffle offers a video it cannot decode in a pop-up, which would hide what the movie has to say about it.
    const style = document.createElement("style");
    style.textContent = "#video-modal { display: none !important; }";
    player.shadowRoot.append(style);
    // Ruffle shows a failure in the player itself.
    await player.ruffle().load(options).catch(() => {});

    const start = performance.now();
    for (let busy = start, now = start; !wanted && now - start < LONGEST_WAIT_MILLISECONDS; now = performance.now()) {
        if (requestsInFlight > 0) busy = now;
        if (now - busy > QUIET_MILLISECONDS) break;
        await sleep(20);
    }
    return player;
}
