package skin;

import flash.Lib;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.geom.Rectangle;
import flash.media.SoundMixer;
import flash.media.SoundTransform;
import skin.Playlist.Clip;

/** Owns the state of the player, and brings its parts in line with that state once a frame. **/
class Player extends Sprite {
    static inline final NO_LIST = "The play list could not be loaded.";
    static inline final EMPTY_LIST = "There are no videos in the play list.";
    static inline final UNPLAYABLE = "This video cannot be played.";

    /** How long the reason shows before auto switch goes on from a video that cannot be played. **/
    static inline final FRAMES_SHOWING_WHY = 48;

    final settings:Settings;
    final look:Look;
    final screen:Screen;
    final description:DescriptionPanel;
    final tabs:TabColumn;
    final bar:ControlBar;
    final tooltip:Tooltip;
    final descriptionReveal:Reveal;
    final tabsReveal:Reveal;
    final barReveal = new Reveal(true);

    var bounds = new Rectangle();
    var clips:Array<Clip> = [];
    var index = -1;
    var playback:Null<Playback>;
    var volume = 1.0;
    var muted = false;

    /** The videos that could not be played, by their place in the list. **/
    final failed = new Map<Int, Bool>();
    var framesFailed = 0;

    /** When the visitor last did something, by `Lib.getTimer`. **/
    var lastActivity = 0;

    public function new(settings:Settings, look:Look) {
        super();
        this.settings = settings;
        this.look = look;
        descriptionReveal = new Reveal(settings.textShowOnStartup);
        tabsReveal = new Reveal(settings.tabShowOnStartup);
        screen = new Screen(settings, togglePlay);
        description = new DescriptionPanel(settings);
        tabs = new TabColumn(settings, look, chosen -> switchTo(chosen, settings.autoPlayOnManualSwitch));
        bar = new ControlBar(settings, look, {
            togglePlay: togglePlay,
            seek: share -> if (playback != null) playback.seek(share),
            toggleMute: toggleMute,
            setVolume: value -> setSound(value, false),
            toggleDescription: descriptionReveal.toggle,
            toggleTabs: tabsReveal.toggle,
            toggleFullScreen: toggleFullScreen
        });
        tooltip = new Tooltip(settings, look);
        for (part in [screen, description, tabs, bar, tooltip]) addChild(part);
    }

    public function start() {
        Lib.current.addChild(this);
        stage.scaleMode = NO_SCALE;
        stage.align = TOP_LEFT;
        for (type in [MouseEvent.MOUSE_MOVE, MouseEvent.MOUSE_DOWN]) {
            stage.addEventListener(type, _ -> lastActivity = Lib.getTimer());
        }
        addEventListener(Event.ENTER_FRAME, _ -> update());
        update();
        Playlist.load(Lib.current.loaderInfo.url, adopt);
    }

    function adopt(list:Null<Array<Clip>>) {
        if (list == null || list.length == 0) {
            screen.say(list == null ? NO_LIST : EMPTY_LIST);
            return;
        }
        clips = list;
        tabs.fill(clips);
        switchTo(firstIndex(), settings.autoPlayOnStartup);
    }

    /** A page may name the video to start with, by its place in the list from 0, in the variable "startVideo". **/
    function firstIndex():Int {
        final asked:Null<String> = Reflect.field(Lib.current.loaderInfo.parameters, "startVideo");
        final chosen = asked == null ? null : Std.parseInt(asked);
        if (chosen != null && chosen >= 0 && chosen < clips.length) return chosen;
        return settings.randomPlay ? Std.random(clips.length) : 0;
    }

    function switchTo(chosen:Int, play:Bool) {
        if (playback != null) playback.close();
        index = chosen;
        framesFailed = 0;
        playback = new Playback(clips[index].videoUrl);
        screen.present(playback, clips[index].imageUrl);
        description.present(clips[index]);
        tabs.select(index);
        if (play) playback.toggle();
    }

    /** With auto switch on, a video that cannot be played leads to the next that can, once the reason has shown. **/
    function goOnFromFailure() {
        failed[index] = true;
        if (!settings.autoPlayOnAutoSwitch || Lambda.count(failed) >= clips.length) return;
        if (++framesFailed < FRAMES_SHOWING_WHY) return;
        var next = nextIndex();
        while (failed.exists(next)) next = (next + 1) % clips.length;
        switchTo(next, true);
    }

    /** Random play never repeats a video at once. **/
    function nextIndex():Int {
        return (index + 1 + (settings.randomPlay ? Std.random(clips.length - 1) : 0)) % clips.length;
    }

    function togglePlay() {
        if (playback != null) playback.toggle();
    }

    function audibleVolume():Float {
        return muted ? 0 : volume;
    }

    function toggleMute() {
        if (volume == 0) setSound(0.5, false) else setSound(volume, !muted);
    }

    function setSound(volume:Float, muted:Bool) {
        this.volume = volume;
        this.muted = muted;
        SoundMixer.soundTransform = new SoundTransform(audibleVolume());
        // Ruffle applies no transform to a video's sound, so the preview's page is told and turns Ruffle itself down.
        try Lib.fscommand("volume", Std.string(audibleVolume())) catch (_:Dynamic) {}
    }

    function isPlaying():Bool {
        return playback != null && playback.state == Playing;
    }

    function isFullScreen():Bool {
        return stage.displayState != NORMAL;
    }

    function toggleFullScreen() {
        // A page that does not allow it answers with a security error.
        try stage.displayState = isFullScreen() ? NORMAL : FULL_SCREEN catch (_:Dynamic) {}
    }

    function update() {
        if (playback != null) {
            playback.tick();
            if (playback.state == Ended) switchTo(nextIndex(), settings.autoPlayOnAutoSwitch);
            if (playback.state == Failed) goOnFromFailure() else if (playback.started) failed.remove(index);
            screen.say(playback.state == Failed ? UNPLAYABLE : "");
        }
        barReveal.open = !barShouldHide();
        updateBounds();
        arrange();
        screen.update();
        if (tabs.visible) tabs.update();
        updateBar();
    }

    function barShouldHide():Bool {
        if (!isPlaying() || bar.controlInUse() != null) lastActivity = Lib.getTimer();
        final hides = isFullScreen() ? settings.ctlAutoHideFullscreen : settings.ctlAutoHide;
        // Even with no delay the bar stays while the mouse moves, or it could never be reached.
        return hides && Lib.getTimer() - lastActivity > Math.max(500, 1000 * settings.ctlAutohideTime);
    }

    function updateBounds() {
        final wanted = isFullScreen() ? new Rectangle(0, 0, stage.stageWidth, stage.stageHeight)
            : new Rectangle(0, 0, settings.movieWidth, settings.movieHeight);
        if (wanted.equals(bounds)) return;
        scrollRect = bounds = wanted;
        graphics.clear();
        if (settings.backgroundMode == "color") {
            Paint.box(graphics, 0, 0, bounds.width, bounds.height, settings.backgroundColor);
        }
        bar.resize(bounds.width);
    }

    function arrange() {
        bar.y = bounds.height - Math.round(settings.ctlHeight * barReveal.advance());
        bar.visible = bar.y < bounds.height;
        final aboveBar = Math.max(0, bar.y);

        final tabsShare = clips.length > 0 ? tabsReveal.advance() : 0;
        final videoRight = bounds.width - Math.round((settings.tabWidth + settings.tabSpaceToVideo) * tabsShare);
        tabs.visible = tabsShare > 0;
        tabs.x = videoRight + settings.tabSpaceToVideo;
        tabs.resize(aboveBar);

        final videoWidth = Math.max(0, videoRight);
        screen.resize(new Rectangle(0, 0, videoWidth, look.barCoversVideo ? bounds.height : aboveBar));
        description.alpha = descriptionReveal.advance();
        description.visible = description.alpha > 0;
        description.resize(new Rectangle(0, 0, videoWidth, aboveBar));
    }

    function updateBar() {
        bar.show({
            playing: isPlaying(),
            time: playback == null ? 0 : playback.time(),
            duration: playback == null ? 0 : playback.duration,
            loaded: playback == null ? 0 : playback.loaded(),
            volume: audibleVolume(),
            descriptionOpen: descriptionReveal.open,
            tabsOpen: tabsReveal.open,
            fullScreen: isFullScreen()
        });
        final control = bar.controlInUse();
        if (control == null) {
            tooltip.hide();
        } else {
            tooltip.show(control.hint(), control.x + control.hintX(), bar.y - 2, bounds.width);
        }
    }
}
