package skin;

import flash.display.Shape;
import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.geom.Rectangle;
import skin.Playlist.Clip;

/** The play list. One that is too long moves while the mouse rests near its top or bottom, and with the wheel. **/
class TabColumn extends Sprite {
    static inline final MOVING_ZONE = 0.2;
    static inline final THUMB_WIDTH = 3;

    final settings:Settings;
    final look:Look;
    final onChoose:Int->Void;
    final strip = new Sprite();
    final thumb = new Shape();

    /** Made as they come into view, so that a long list does not fetch all its images at once. **/
    final tabs = new Map<Int, Tab>();

    var clips:Array<Clip> = [];
    var current = -1;
    var columnHeight = 0.0;
    var scrolled = 0.0;
    var hot = false;

    public function new(settings:Settings, look:Look, onChoose:Int->Void) {
        super();
        this.settings = settings;
        this.look = look;
        this.onChoose = onChoose;
        addChild(strip);
        addChild(thumb);
        addEventListener(MouseEvent.ROLL_OVER, _ -> hot = true);
        addEventListener(MouseEvent.ROLL_OUT, _ -> hot = false);
        addEventListener(MouseEvent.MOUSE_WHEEL, (event:MouseEvent) -> scrollTo(scrolled - event.delta * pitch() / 3));
    }

    public function fill(clips:Array<Clip>) {
        this.clips = clips;
    }

    /** Highlights a tab and brings it into view. **/
    public function select(index:Int) {
        current = index;
        for (i => tab in tabs) tab.setCurrent(i == index);
        final top = index * pitch();
        scrollTo(Paint.clamp(scrolled, top + settings.tabHeight - columnHeight, top));
    }

    public function resize(height:Float) {
        if (height == columnHeight) return;
        columnHeight = height;
        scrollRect = new Rectangle(0, 0, settings.tabWidth, height);
        graphics.clear();
        Paint.hitArea(graphics, 0, 0, settings.tabWidth, height);
        scrollTo(scrolled);
    }

    /** To be called once a frame while the column shows. **/
    public function update() {
        if (hot && mouseY < columnHeight * MOVING_ZONE) scrollTo(scrolled - settings.tabMoveSpeed);
        if (hot && mouseY > columnHeight * (1 - MOVING_ZONE)) scrollTo(scrolled + settings.tabMoveSpeed);
        if (settings.tabHeight == 0) return;
        final end = Std.int(Math.min(clips.length, Math.ceil((scrolled + columnHeight) / pitch())));
        for (index in Std.int(scrolled / pitch())...end) if (!tabs.exists(index)) addTab(index);
    }

    function addTab(index:Int) {
        final tab = new Tab(settings, look, clips[index], () -> onChoose(index));
        tab.y = index * pitch();
        tab.setCurrent(index == current);
        tabs[index] = tab;
        strip.addChild(tab);
    }

    function pitch():Float {
        return settings.tabHeight + settings.tabSpace;
    }

    function scrollTo(position:Float) {
        final length = clips.length * pitch() - settings.tabSpace;
        final spare = Math.max(0, columnHeight - length);
        final alignment = switch settings.tabVerticalAlign {
            case "middle": 0.5;
            case "bottom": 1;
            default: 0;
        }
        scrolled = Paint.clamp(position, 0, length - columnHeight);
        strip.y = Math.round(spare * alignment - scrolled);
        thumb.graphics.clear();
        if (length <= columnHeight) return;
        final scale = columnHeight / length;
        Paint.box(thumb.graphics, settings.tabWidth - THUMB_WIDTH, scrolled * scale, THUMB_WIDTH, columnHeight * scale,
            settings.ctlHighlightColor, 0.85);
    }
}
