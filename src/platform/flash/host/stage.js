"use strict";

window.RufflePlayer = {
    config: {
        polyfills: false,
        autoplay: "on",
        unmuteOverlay: "hidden",
        splashScreen: false,
        wmode: "transparent",
        openUrlMode: "deny",
        allowScriptAccess: true,
        // The engine runs without a GPU, and the system's fonts cover scripts that Ruffle's own does not.
        preferredRenderer: "canvas",
        deviceFontRenderer: "canvas"
    }
};

// Ruffle's download of its code is answered with nothing, and its instance is made from the host page's module.
const fetchFile = window.fetch;
let ruffleModule = null;
window.fetch = async resource => {
    if (!(resource instanceof URL && /^\/\w+\.wasm$/.test(resource.pathname))) return fetchFile(resource);
    ruffleModule = await parent.compileRuffle(resource.href);
    return new Response("");
};
WebAssembly.instantiateStreaming = async (_, imports) =>
    ({module: ruffleModule, instance: await WebAssembly.instantiate(ruffleModule, imports)});

let player = null;

/** `options` are Ruffle's, as JSON. */
async function start(options) {
    player = RufflePlayer.newest().createPlayer();
    document.body.append(player);
    // Ruffle offers a video it cannot decode in a pop-up, which would hide what the movie has to say about it.
    const style = document.createElement("style");
    style.textContent = "#video-modal { display: none !important; }";
    player.shadowRoot.append(style);
    // A movie cannot turn down a video's sound in Ruffle, so the skins ask for it. Ruffle is locked during the call.
    player.ruffle().addFSCommandHandler((command, value) => {
        if (command === "volume") setTimeout(() => player.ruffle().volume = Number(value));
    });
    // Ruffle shows a failure in the player itself.
    await player.ruffle().load(JSON.parse(options)).catch(() => {});
}

function suspend() {
    player.ruffle().suspend();
}
