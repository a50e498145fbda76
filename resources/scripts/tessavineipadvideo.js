/*
 * Tessavine Reelpost: plays a published player's videos in browsers that have no Flash plug-in.
 *
 *     $("#tessavinereelpost").tessavinevideo({btnSize: 120, btnColor: "#333333", arrowColor: "#FFFFFF"});
 *
 * The element holds the player's <embed>. The play list lies beside the SWF, under the same name with ".xml".
 * A stand-in for the Flash plug-in, such as Ruffle, plays the movie but no MP4 inside it: with one, the movie is
 * kept only for a list of FLV videos. The first video, the next one at the end of a video and the one that an arrow
 * leads to play at once as the player's own options ask, which publishing wrote into its movie, where the browser
 * lets a page play without a click; where it does not, the play button stays.
 */
(function ($) {
    "use strict";

    const DEFAULTS = {btnSize: 120, btnColor: "#333333", arrowColor: "#FFFFFF"};
    // A movie whose options cannot be read waits for a click at first, goes on playing at the end of a video, plays
    // the video that an arrow leads to when the one before was playing, and plays in the list's order.
    const PLAY_DEFAULTS = {autoPlayOnStartup: false, autoPlayOnAutoSwitch: true, autoPlayOnManualSwitch: null,
        randomPlay: false};
    const IDLE_MILLISECONDS = 2500;
    const SEEK_SECONDS = 5;
    const VOLUME_STEP = 0.1;

    const MESSAGES = {
        fromDisk: "A page opened from disk may not read its play list. " +
            "Upload the published files to a web server and open the page from there.",
        noList: "The play list could not be loaded. Upload its XML file into the same folder as the player.",
        emptyList: "There are no videos in the play list.",
        flv: "Browsers cannot play FLV videos. Convert this video to MP4 (H.264) and publish the player again.",
        unplayable: "This video cannot be played. Check that it was uploaded and that it is an MP4 (H.264) file.",
        missing: "This video is missing on the server. Upload it into the folder that the play list names.",
        skipped: titles => `Skipped ${titles.map(title => `“${title}”`).join(", ")}. `
    };

    const SYMBOLS = {
        play: "M39 29 73 50 39 71z",
        previous: "M57 27 34 50 57 73 64 66 48 50 64 34z",
        next: "M43 27 66 50 43 73 36 66 52 50 36 34z",
        fullScreen: "M27 27h17v8h-9v9h-8zM73 27v17h-8v-9h-9v-8zM73 73h-17v-8h9v-9h8zM27 73v-17h8v9h9v8z"
    };

    const STYLE = `
        .reelpost { position: relative; display: inline-block; max-width: 100%; overflow: hidden; vertical-align: top;
            background: #000; color: #fff; font: 14px/1.4 system-ui, Verdana, sans-serif; text-align: left; }
        .reelpost [hidden] { display: none !important; }
        .reelpost:focus:not(:focus-visible) { outline: none; }
        .reelpost:fullscreen { width: 100% !important; height: 100%; max-width: none; aspect-ratio: auto; }
        .reelpost video { position: absolute; top: 0; left: 0; width: 100%; height: 100%; object-fit: contain; }
        .reelpost-caption { position: absolute; top: 0; left: 0; right: 0; padding: 12px 16px 28px;
            background: linear-gradient(rgba(0, 0, 0, .75), rgba(0, 0, 0, .45) 60%, transparent);
            text-shadow: 0 1px 2px #000; overflow-wrap: anywhere; pointer-events: none; }
        .reelpost-heading { display: flex; gap: 12px; align-items: baseline; }
        .reelpost-title { flex: 1; overflow: hidden; font-size: 16px; font-weight: 600; white-space: nowrap;
            text-overflow: ellipsis; }
        .reelpost-position { font-size: 12px; white-space: nowrap; }
        .reelpost-description { max-height: 4.2em; overflow-y: auto; white-space: pre-line; pointer-events: auto; }
        .reelpost-notice { margin-top: 4px; color: #ffd27f; }
        .reelpost-can-fill .reelpost-caption { padding-right: 56px; }
        .reelpost button { position: absolute; top: 50%; margin: 0; padding: 0; border: 0; border-radius: 50%;
            transform: translateY(-50%); background: none; opacity: .88; cursor: pointer; }
        .reelpost button:hover, .reelpost button:focus-visible { opacity: 1; }
        .reelpost button:focus-visible { outline: 2px solid #fff; outline-offset: 2px; }
        .reelpost svg { display: block; width: 100%; }
        .reelpost .reelpost-play { left: 50%; transform: translate(-50%, -50%); }
        .reelpost-previous { left: 2%; }
        .reelpost-next { right: 2%; }
        .reelpost .reelpost-full-screen { top: 10px; right: 10px; transform: none; }
        .reelpost-message { position: absolute; top: 50%; left: 16%; right: 16%; max-height: 80%; overflow-y: auto;
            padding: 12px; border-radius: 6px; transform: translateY(-50%); background: #2a2a2a; text-align: center; }
        .reelpost-caption, .reelpost button { transition: opacity .25s; }
        .reelpost-idle .reelpost-caption, .reelpost-idle button:not(:focus-visible) { opacity: 0; }
        @media (max-width: 480px) {
            .reelpost { font-size: 12px; }
            .reelpost-caption { padding: 6px 10px 18px; }
            .reelpost-title { font-size: 14px; }
            .reelpost-description { max-height: 2.8em; }
        }
        @media (prefers-reduced-motion) { .reelpost-caption, .reelpost button { transition: none; } }`;

    /**
     * "native", "emulated" (Ruffle's polyfill or its browser extension), or "none". A page that configures Ruffle
     * before it loads it, perhaps only after this runs, has it too.
     */
    function flashPlugin() {
        const type = navigator.mimeTypes && navigator.mimeTypes["application/x-shockwave-flash"];
        const plugin = type && type.enabledPlugin;
        if (!plugin) return window.RufflePlayer ? "emulated" : "none";
        return plugin.filename === "ruffle.js" ? "emulated" : "native";
    }

    const isFlv = url => /\.flv$/i.test(new URL(url, document.baseURI).pathname);

    /** Whether the server has no such file, as far as it says. */
    async function isMissing(url) {
        try {
            const response = await fetch(url, {method: "HEAD", cache: "no-cache"});
            return response.status === 404 || response.status === 410;
        } catch (error) {
            return false;
        }
    }

    function playlistUrl(swf) {
        const url = new URL(swf, document.baseURI);
        return new URL(url.pathname.replace(/\.[^./]*$/, "") + ".xml", url);
    }

    async function loadPlaylist(url) {
        const response = await fetch(url, {cache: "no-cache"});
        if (!response.ok) throw new Error(response.statusText);
        const root = $.parseXML(await response.text()).documentElement;
        if (root.nodeName !== "videolist") throw new Error("not a play list");

        // The list holds file names, in which "#", "?" and "%" mean only themselves.
        const locate = path => new URL("./" + path.split("/").map(encodeURIComponent).join("/"), url).href;
        return $(root).children("video").get().map(video => {
            const field = name => $(video).children(name).first().text();
            return {
                source: locate(field("file")),
                poster: field("image") ? locate(field("image")) : null,
                title: field("title") || field("file").split("/").pop(),
                description: field("description")
            };
        });
    }

    /** The play options that publishing wrote into the movie's configuration, as far as they can be read. */
    async function movieOptions(swf) {
        const response = await fetch(new URL(swf, document.baseURI), {cache: "no-cache"});
        if (!response.ok) return {};
        let bytes = new Uint8Array(await response.arrayBuffer());
        const signature = String.fromCharCode(...bytes.subarray(0, 3));
        if (signature === "CWS") {
            const body = new Blob([bytes.subarray(8)]).stream().pipeThrough(new DecompressionStream("deflate"));
            bytes = new Uint8Array(await new Response(body).arrayBuffer());
        } else if (signature !== "FWS") {
            return {};
        }
        const text = new TextDecoder().decode(bytes);
        const start = text.indexOf("<config>"), end = text.indexOf("</config>", start);
        if (start < 0 || end < 0) return {};
        const config = $($.parseXML(text.slice(start, end + "</config>".length)).documentElement);
        const options = {};
        for (const name of Object.keys(PLAY_DEFAULTS)) {
            const value = config.children(name).first();
            // As the movie reads its flags: "True" in any letter case.
            if (value.length) options[name] = value.text().toLowerCase() === "true";
        }
        return options;
    }

    function part(name) {
        return $("<div>").addClass("reelpost-" + name);
    }

    /** A round button `size` pixels across, but no more than `share` percent of the player's width. */
    function roundButton(name, label, size, share, options) {
        const button = $(`<button type="button"><svg viewBox="0 0 100 100" aria-hidden="true">
            <circle cx="50" cy="50" r="50"/><path d="${SYMBOLS[name]}"/></svg></button>`);
        button.find("circle").attr("fill", options.btnColor);
        button.find("path").attr("fill", options.arrowColor);
        const className = "reelpost-" + name.replace(/[A-Z]/g, letter => "-" + letter.toLowerCase());
        return button.addClass(className).attr({"aria-label": label, title: label})
            .css({width: size, maxWidth: share + "%"});
    }

    class Player {
        constructor(width, height, options) {
            this.clips = [];
            this.index = 0;
            this.direction = 1;
            // The places in the list in playing order, and where in it the player is.
            this.order = [];
            this.place = 0;
            // The videos skipped since one last played, with why.
            this.skipped = [];
            this.hasButtons = options.btnSize > 0;
            this.options = options;
            this.video = $('<video playsinline preload="metadata" hidden>')[0];
            this.title = part("title").attr("aria-live", "polite");
            this.position = part("position");
            this.description = part("description");
            this.notice = part("notice").attr("role", "status");
            this.caption = part("caption").prop("hidden", true)
                .append(part("heading").append(this.title, this.position), this.description, this.notice);
            this.message = part("message").attr("role", "alert").prop("hidden", true);

            const size = Math.min(options.btnSize, height / 2);
            this.playButton = roundButton("play", "Play", size, 24, options).on("click", () => this.play());
            const previous = roundButton("previous", "Previous video", size / 2, 12, options);
            const next = roundButton("next", "Next video", size / 2, 12, options);
            previous.on("click", () => this.step(-1, this.playsOnManualSwitch()));
            next.on("click", () => this.step(1, this.playsOnManualSwitch()));
            this.arrows = previous.add(next);
            this.arrows.add(this.playButton).prop("hidden", true);

            // Focusable, so that a click anywhere in the player, such as on the picture, gives it the keys.
            this.root = $('<div class="reelpost" role="group" aria-label="Video player" tabindex="-1">')
                .css({width: width, aspectRatio: `${width} / ${height}`})
                .append(this.video, this.caption, this.message, this.playButton, previous, next)
                .on("pointermove pointerdown focusin keydown", () => this.wake());
            // Before the video's own controls, which would answer some of the keys a second time.
            this.root[0].addEventListener("keydown", event => this.handleKey(event), true);
            // The browser's own full screen would show the video alone, without its title and arrows.
            if (document.fullscreenEnabled && this.hasButtons) {
                this.video.setAttribute("controlslist", "nofullscreen");
                this.fullScreenButton = roundButton("fullScreen", "Full screen", size / 3, 8, options)
                    .on("click", () => this.toggleFullScreen());
                this.root.addClass("reelpost-can-fill").append(this.fullScreenButton);
                $(document).on("fullscreenchange", () => this.fullScreenButton.attr({
                    "aria-label": this.isFullScreen() ? "Exit full screen" : "Full screen",
                    title: this.isFullScreen() ? "Exit full screen" : "Full screen"
                }));
            }
            this.failed = new Set();
            $(this.video)
                .on("play pause", () => this.update())
                .on("playing", () => { this.skipped = []; })
                .on("ended", () => this.step(1, this.playOptions.autoPlayOnAutoSwitch))
                .on("error", () => this.skip())
                .on("click", () => this.video.controls || this.play())
                .on("dblclick", event => {
                    if (!document.fullscreenEnabled) return;
                    event.preventDefault();
                    this.toggleFullScreen();
                });
        }

        /** Opens the play list beside the movie `swf`, whose play options apply unless the page gives its own. */
        async open(url, swf) {
            const options = movieOptions(swf).catch(() => ({}));
            try {
                this.clips = await loadPlaylist(url);
            } catch (error) {
                return this.say(url.protocol === "file:" ? MESSAGES.fromDisk : MESSAGES.noList);
            }
            this.playOptions = $.extend({}, PLAY_DEFAULTS, await options, this.options);
            if (this.clips.length === 0) return this.say(MESSAGES.emptyList);
            this.caption.add(this.video).prop("hidden", false);
            this.arrows.prop("hidden", this.clips.length < 2 || !this.hasButtons);
            this.order = this.clips.map((clip, i) => i);
            if (this.playOptions.randomPlay) this.shuffle(null);
            this.index = this.order[0];
            this.step(0, this.playOptions.autoPlayOnStartup);
        }

        /**
         * Random play goes through every video once in a new order before any plays again, and never plays one
         * twice in a row: a new order does not begin with `last`, the video that the one before ended with.
         */
        shuffle(last = this.order[this.order.length - 1]) {
            for (let i = this.order.length - 1; i > 0; i--) {
                const j = Math.floor(Math.random() * (i + 1));
                [this.order[i], this.order[j]] = [this.order[j], this.order[i]];
            }
            if (this.order.length > 1 && this.order[0] === last) this.order.push(this.order.shift());
        }

        playsOnManualSwitch() {
            const option = this.playOptions.autoPlayOnManualSwitch;
            return option === null ? !this.video.paused : option;
        }

        /**
         * Moves through the playing order, whose ends are joined, past the videos that could not be played. At the
         * end of a random order a new one begins.
         */
        step(offset, andPlay, notice = "") {
            const count = this.clips.length;
            if (offset !== 0) this.direction = Math.sign(offset);
            const move = by => {
                const next = this.place + by;
                if (this.playOptions.randomPlay && next >= count) this.shuffle();
                this.place = (next + count) % count;
            };
            move(offset);
            while (this.failed.has(this.order[this.place]) && this.failed.size < count) move(this.direction);
            this.index = this.order[this.place];
            const clip = this.clips[this.index];
            this.title.text(clip.title);
            this.description.text(clip.description);
            this.notice.text(notice);
            this.position.text(count > 1 ? `${this.index + 1} / ${count}` : "");
            $(this.video).attr({src: clip.source, poster: clip.poster, "aria-label": clip.title});
            this.wantsToPlay = andPlay;
            this.say("");
            if (andPlay) this.play();
        }

        /** Goes on to the next video when this one cannot be played; only the last one left stops the player. */
        async skip() {
            const index = this.index, source = this.video.src;
            const reason = isFlv(source) ? MESSAGES.flv : await isMissing(source) ? MESSAGES.missing
                : MESSAGES.unplayable;
            // The visitor may have gone on meanwhile.
            if (index !== this.index || this.failed.has(index)) return;
            this.failed.add(index);
            if (this.failed.size >= this.clips.length) return this.say(reason);
            this.skipped.push({title: this.clips[index].title, reason: reason});
            // The videos skipped for each reason, then the reason.
            const reasons = [...new Set(this.skipped.map(skipped => skipped.reason))];
            const notice = reasons.map(why => MESSAGES.skipped(
                this.skipped.filter(skipped => skipped.reason === why).map(skipped => skipped.title)) + why);
            // On in the direction that led here, so that Previous does not bring the visitor back.
            this.step(this.direction, this.wantsToPlay, notice.join(" "));
        }

        play() {
            this.wantsToPlay = true;
            // A refusal leaves the play button showing, and a bad file raises "error".
            this.video.play().catch(() => this.update());
        }

        togglePlay() {
            if (this.video.paused) return this.play();
            this.wantsToPlay = false;
            this.video.pause();
        }

        isFullScreen() {
            return document.fullscreenElement === this.root[0];
        }

        toggleFullScreen() {
            if (this.isFullScreen()) document.exitFullscreen();
            else this.root[0].requestFullscreen().catch(() => {});
        }

        /** The keys act wherever the focus is in the player, except that a button takes its own Space and Enter. */
        handleKey(event) {
            if (event.altKey || event.ctrlKey || event.metaKey || !this.message.prop("hidden") || !this.clips.length)
                return;
            const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
            if ($(event.target).is("button") && (key === " " || key === "Enter")) return;
            const video = this.video;
            const volume = change => {
                video.volume = Math.min(1, Math.max(0, Math.round((video.volume + change) * 10) / 10));
                if (change > 0 && video.muted) video.muted = false;
            };
            const actions = {
                ArrowLeft: () => { video.currentTime = Math.max(0, video.currentTime - SEEK_SECONDS); },
                ArrowRight: () => { video.currentTime += SEEK_SECONDS; },
                ArrowUp: () => volume(VOLUME_STEP),
                ArrowDown: () => volume(-VOLUME_STEP),
                " ": () => this.togglePlay(),
                k: () => this.togglePlay(),
                m: () => { video.muted = !video.muted; },
                f: () => this.toggleFullScreen()
            };
            const action = actions[key];
            if (!action || (key === "f" && !document.fullscreenEnabled)) return;
            event.preventDefault();
            event.stopPropagation();
            this.wake();
            action();
        }

        say(message) {
            this.message.text(message).prop("hidden", message === "");
            this.video.controls = !this.hasButtons && message === "";
            this.update();
        }

        isPlaying() {
            return !this.video.paused && !this.video.error;
        }

        update() {
            if (this.isPlaying()) {
                // From here on the browser's own controls pause, seek and set the volume, also by keyboard.
                this.video.controls = true;
                if (this.playButton.is(":focus")) this.video.focus();
            }
            this.playButton.prop("hidden", this.isPlaying() || !this.message.prop("hidden") || !this.hasButtons);
            this.wake();
        }

        /** Shows the caption and the arrows, which fade again while a video plays undisturbed. */
        wake() {
            this.root.removeClass("reelpost-idle");
            clearTimeout(this.idleTimer);
            this.idleTimer = setTimeout(() => this.root.toggleClass("reelpost-idle", this.isPlaying()),
                IDLE_MILLISECONDS);
        }
    }

    /** An <embed> with the attributes of the one that the stand-in may have replaced by then. */
    function plainEmbed(element) {
        const embed = document.createElement("embed");
        for (const attribute of element.attributes) embed.setAttribute(attribute.name, attribute.value);
        return embed;
    }

    $.fn.tessavinevideo = function (options) {
        const plugin = flashPlugin();
        if (plugin === "native") return this;
        if (!document.getElementById("reelpost-style")) $('<style id="reelpost-style">').text(STYLE).appendTo("head");
        return this.each(function () {
            const embed = $(this).find("embed, ruffle-embed").first();
            if (!embed.attr("src")) return;
            const size = (name, fallback) => Number(embed.attr(name)) || fallback;
            const player = new Player(size("width", 640), size("height", 360), $.extend({}, DEFAULTS, options));
            const movie = plainEmbed(embed[0]);
            player.open(playlistUrl(embed.attr("src")), embed.attr("src")).then(() => {
                const onlyFlv = player.clips.length > 0 && player.clips.every(clip => isFlv(clip.source));
                if (plugin === "emulated" && onlyFlv) player.root.replaceWith(movie);
            });
            embed.replaceWith(player.root);
        });
    };
})(jQuery);
