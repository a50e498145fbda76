package skin;

import flash.display.Sprite;

/** What the bar's controls ask of the player. **/
typedef Commands = {
    final togglePlay:() -> Void;
    final seek:Float->Void;
    final toggleMute:() -> Void;
    final setVolume:Float->Void;
    final toggleDescription:() -> Void;
    final toggleTabs:() -> Void;
    final toggleFullScreen:() -> Void;
}

/** What they show of it. **/
typedef Status = {
    final playing:Bool;
    final time:Float;
    final duration:Float;
    final loaded:Float;
    final volume:Float;
    final descriptionOpen:Bool;
    final tabsOpen:Bool;
    final fullScreen:Bool;
}

class ControlBar extends Sprite {
    static inline final PADDING = 4;
    static inline final VOLUME_WIDTH = 70;
    static inline final LEAST_PROGRESS_WIDTH = 60;

    final settings:Settings;
    final look:Look;
    final play:IconButton;
    final progress:Slider;
    final clock:Clock;
    final mute:IconButton;
    final volume:Slider;
    final description:IconButton;
    final tabs:IconButton;
    final fullScreen:IconButton;

    /** The controls that the user chose, from left to right. **/
    final controls:Array<Control> = [];

    var barWidth = 0.0;
    var playing = false;
    var duration = 0.0;

    public function new(settings:Settings, look:Look, commands:Commands) {
        super();
        this.settings = settings;
        this.look = look;
        final button = (icon, onClick) -> new IconButton(settings, look, icon, onClick);
        play = add(settings.ctlShowPlay, button(Play, commands.togglePlay),
            () -> playing ? settings.tooltipPause : settings.tooltipPlay);
        progress = add(settings.ctlShowProgress, new Slider(look, commands.seek), timeAtMouse);
        clock = add(settings.ctlShowTime, new Clock(settings.ctlColor), () -> settings.tooltipTime);
        mute = add(settings.ctlShowMute, button(Sound, commands.toggleMute), () -> settings.tooltipMute);
        volume = add(settings.ctlShowVolume, new Slider(look, commands.setVolume), () -> settings.tooltipVolume);
        description = add(settings.ctlShowInfo, button(Information, commands.toggleDescription),
            () -> settings.tooltipInformation);
        tabs = add(settings.ctlShowPlaylist, button(List, commands.toggleTabs), () -> settings.tooltipPlaylist);
        fullScreen = add(settings.ctlShowFullscreen, button(EnterFullScreen, commands.toggleFullScreen),
            () -> settings.tooltipFullscreen);
    }

    public function resize(width:Float) {
        barWidth = width;
        graphics.clear();
        look.drawBar(graphics, width, settings.ctlHeight);
        arrange();
    }

    public function show(status:Status) {
        playing = status.playing;
        play.show(playing ? Pause : Play);
        progress.show(status.duration > 0 ? status.time / status.duration : 0, status.loaded);
        clock.show(status.time, status.duration);
        mute.show(status.volume > 0 ? Sound : Muted);
        volume.show(status.volume);
        description.show(Information, status.descriptionOpen);
        tabs.show(List, status.tabsOpen);
        fullScreen.show(status.fullScreen ? LeaveFullScreen : EnterFullScreen);
        if (status.duration != duration) {
            duration = status.duration;
            arrange();
        }
    }

    /** The control that is being dragged or pointed at, if any. **/
    public function controlInUse():Null<Control> {
        for (slider in [progress, volume]) if (slider.dragging) return slider;
        return Lambda.find(controls, control -> control.hot);
    }

    function add<T:Control>(wanted:Bool, control:T, hint:() -> String):T {
        control.hint = hint;
        if (wanted) {
            controls.push(control);
            addChild(control);
        }
        return control;
    }

    function timeAtMouse():String {
        return duration > 0 ? Clock.format(progress.valueAtMouse() * duration) : "";
    }

    function leastWidth(control:Control):Float {
        if (control == progress) return LEAST_PROGRESS_WIDTH;
        if (control == clock) return Clock.widthFor(duration);
        if (control == volume) return VOLUME_WIDTH;
        // Up to a point a taller bar only has more air; beyond it the buttons grow too.
        return Math.round(Paint.clamp(32, settings.ctlHeight * 0.7, settings.ctlHeight));
    }

    function spareWidth(shown:Array<Control>):Float {
        var spare = barWidth - 2 * PADDING;
        for (control in shown) spare -= leastWidth(control);
        return spare;
    }

    function arrange() {
        final shown = controls.copy();
        final dispensable:Array<Control> = [volume, clock, description, mute, tabs, fullScreen, progress];
        for (control in dispensable) if (spareWidth(shown) < 0) shown.remove(control);
        for (control in controls) control.visible = shown.contains(control);

        // The progress track takes up the spare room. Without it, a gap keeps the rest at the right.
        var spare = Math.max(0, spareWidth(shown));
        var x:Float = PADDING;
        for (control in shown) {
            var width = leastWidth(control);
            if (control != play) {
                if (control == progress) width += spare else x += spare;
                spare = 0;
            }
            control.x = x;
            control.resize(width, settings.ctlHeight);
            x += width;
        }
    }
}
