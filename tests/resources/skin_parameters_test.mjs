// Changes each parameter of each skin in turn, and sees the picture or the behaviour change.
import assert from "node:assert/strict";
import {after, describe, it} from "node:test";
import {until} from "../support/web/browser.mjs";
import {makeClip, makePoster} from "../support/web/media.mjs";
import {SKINS, readParameters} from "../support/web/skin_file.mjs";
import {CONCURRENCY, SkinRig, VIEW} from "./skin_rig.mjs";

const [VIDEO, POSTER, MAGENTA] = [0x00c000, 0xffff00, 0xff00ff];

const rig = await SkinRig.start();
makeClip(rig.file("long.flv"), {colors: [VIDEO], secondsEach: 300});
makePoster(rig.file("poster.png"), {color: POSTER});
const SHORT = [0, 1, 2, 3, 4, 5].map(i => ({file: `${i}.flv`}));
for (const {file} of SHORT) makeClip(rig.file(file), {colors: [0x808080], secondsEach: 0.25});
const LONG = {file: "long.flv", image: "poster.png", title: "A title", description: "A description"};

// A scene is a set of options, a play list and a way to observe the player.

async function picture(flash, area) {
    const digest = await flash.settle(area);
    return {digest, magenta: (await flash.find(MAGENTA))?.count ?? 0};
}

async function isPlaying(flash) {
    const besideTabs = [0, 100, 400, 20];
    await until("a picture", async () => await flash.find(POSTER, besideTabs) || flash.find(VIDEO));
    await flash.settle([0, 0, 640, 300]);
    return (await flash.requests()).includes(LONG.file);
}

/** Longer after the mouse has left than a delay of one second. */
async function isBarShown(flash, bottom) {
    await flash.waitFor(VIDEO);
    await flash.mouse.move(300, 100);
    await flash.frames(48);
    return Boolean(await flash.find(MAGENTA, [0, bottom - 30, 40, 30]));
}

const still = {
    options: {autoPlayOnStartup: "False", tabShowOnStartup: "True", textShowOnStartup: "True"},
    list: [LONG, LONG, LONG],
    observe: picture
};
const stillWith = options => ({...still, options: {...still.options, ...options}});

/** The mouse rests on a control. */
const hint = (control, options = still.options) => ({
    options,
    list: still.list,
    async observe(flash) {
        await isPlaying(flash);
        await flash.pointAt(control);
        return picture(flash, [0, 0, 640, flash.height - 37]);
    }
});
const playHint = hint("play");
const opaquePlayHint = hint("play", {...still.options, tooltipAlpha: 1});

const longTabs = {
    options: {...still.options, tabMoveSpeed: 0},
    list: SHORT.concat(SHORT),
    async observe(flash) {
        await flash.settle();
        await flash.mouse.move(600, 310);
        return picture(flash);
    }
};

const startUp = {list: [LONG], observe: isPlaying};
const endOfVideo = {list: [SHORT[0], LONG], observe: isPlaying};
const clickOnTab = {
    options: still.options,
    list: [SHORT[0], LONG],
    async observe(flash) {
        await flash.settle();
        await flash.chooseTab(1);
        return isPlaying(flash);
    }
};
const order = {
    list: SHORT,
    async observe(flash) {
        const played = async () => (await flash.requests()).filter(file => file.endsWith(".flv"));
        await until("ten videos", async () => (await played()).length >= 10);
        return (await played()).every((file, i) => file === SHORT[i % SHORT.length].file) ? "in order" : "shuffled";
    }
};

const hiding = options => ({
    options: {ctlColor: "0xFF00FF", ctlAutohideTime: 1, ...options},
    list: [LONG],
    observe: flash => isBarShown(flash, flash.height)
});
const hidingInFullScreen = {
    ...hiding({ctlAutoHide: "False"}),
    async observe(flash) {
        await flash.waitFor(VIDEO);
        await flash.press("fullScreen");
        await flash.waitFor(VIDEO, [VIEW.width - 40, 200, 40, 20]);
        return isBarShown(flash, VIEW.height);
    }
};

const css = tag => `${tag} {color:#FF00FF;font-family:Verdana;font-size:20;font-weight:bold;}`;

/** What to set, and in which scene; a behaviour also names what is observed before and after. */
const CHANGES = {
    movieWidth: [600], movieHeight: [300],
    autoPlayOnStartup: ["False", startUp, [true, false]],
    autoPlayOnAutoSwitch: ["False", endOfVideo, [true, false]],
    autoPlayOnManualSwitch: ["False", clickOnTab, [true, false]],
    randomPlay: ["True", order, ["in order", "shuffled"]],

    backgroundMode: ["color"], backgroundColor: [MAGENTA, stillWith({backgroundMode: "color"})],

    tabColor0: [MAGENTA], tabColor1: [MAGENTA], tabHighlightColor0: [MAGENTA], tabHighlightColor1: [MAGENTA],
    tabWidth: [200], tabSpaceToVideo: [20], tabShowOnStartup: ["False"], tabHeight: [80], tabSpace: [10],
    tabMargin: [16], tabShowImage: ["False"], tabImageWidth: [30], tabImageHeight: [20], tabShowTitle: ["False"],
    tabMoveSpeed: [60, longTabs], tabTextCSS: [css("tabtitle")], tabHighTextCSS: [css("tabtitle")],
    tabVerticalAlign: ["bottom"],

    ctlHeight: [50],
    ctlAutoHide: ["False", hiding({ctlAutoHide: "True"}), [false, true]],
    ctlAutoHideFullscreen: ["False", hidingInFullScreen, [false, true]],
    ctlAutohideTime: [600, hiding({ctlAutoHide: "True"}), [false, true]],
    ctlShowPlay: ["False"], ctlShowProgress: ["False"], ctlShowTime: ["False"], ctlShowMute: ["False"],
    ctlShowVolume: ["False"], ctlShowFullscreen: ["False"], ctlShowPlaylist: ["False"], ctlShowInfo: ["False"],
    ctlColor: [MAGENTA], ctlHighlightColor: [MAGENTA], ctlBackgroundColor: [MAGENTA], ctlBackgroundAlpha: [0.3],

    showTooltip: ["False", playHint], tooltipWidth: [140, playHint], tooltipColor: [MAGENTA, opaquePlayHint],
    tooltipAlpha: [0.3, playHint], tooltipMargin: [12, playHint], tooltipCorner: [12, playHint],
    tooltipArrowSize: [14, playHint], tooltipShadowShow: ["False", playHint],
    tooltipShadowColor: ["0x0000FF", playHint], tooltipTextCSS: [css("tooltip"), playHint],
    tooltipPlay: ["<Go>", playHint], tooltipPause: ["Wait", hint("play", {})],
    tooltipFullscreen: ["Big", hint("fullScreen")], tooltipMute: ["Hush", hint("mute")],
    tooltipVolume: ["Loud", hint("volume")], tooltipInformation: ["About", hint("info")],
    tooltipPlaylist: ["More", hint("playlist")], tooltipTime: ["When", hint("time")],

    textShowOnStartup: ["False"], textColor: [MAGENTA], textAlpha: [0.9], textCSS: [css("description")],
    textMarginX: [60], textMarginY: [30]
};

function observe(skin, scene, change) {
    return rig.withPage(async flash => {
        await flash.load(skin, {...scene.options, ...change}, scene.list);
        return scene.observe(flash);
    });
}

describe("a change of parameter", {concurrency: CONCURRENCY}, () => {
    after(() => rig.stop());

    for (const skin of SKINS) {
        const baselines = new Map();
        const baseline = scene => baselines.get(scene) ?? baselines.set(scene, observe(skin, scene, {})).get(scene);

        for (const {name} of readParameters(skin).filter(({category}) => category !== "iPhone and iPad")) {
            it(`shows in ${skin}: ${name}`, async () => {
                const [value, scene = still, expected] = CHANGES[name];
                const changed = await observe(skin, scene, {[name]: value === MAGENTA ? "0xFF00FF" : value});
                const unchanged = await baseline(scene);
                if (expected) return assert.deepEqual([unchanged, changed], expected);
                assert.notEqual(changed.digest, unchanged.digest);
                if (value === MAGENTA || /#FF00FF/.test(value)) assert.ok(changed.magenta > unchanged.magenta);
            });
        }

        // Were the pictures to differ by themselves, every case above would pass.
        it(`shows nothing in ${skin} when the value is no number or colour`, async () => {
            for (const scene of [still, playHint]) {
                assert.deepEqual(await observe(skin, scene, {tabWidth: "wide", ctlColor: ""}), await baseline(scene));
            }
        });
    }
});
