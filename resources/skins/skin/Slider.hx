package skin;

import flash.display.Shape;
import flash.events.Event;
import flash.events.MouseEvent;

/** A track with a knob, whose value runs from 0 to 1. **/
class Slider extends Control {
    /** Room for the knob at both ends. **/
    static inline final INSET = 9;

    public var dragging(default, null) = false;

    final look:Look;
    final onChange:Float->Void;
    final track = new Shape();
    var value = 0.0;
    var loaded = 0.0;

    public function new(look:Look, onChange:Float->Void) {
        super();
        this.look = look;
        this.onChange = onChange;
        buttonMode = true;
        addChild(track);
        addEventListener(MouseEvent.MOUSE_DOWN, beginDrag);
    }

    public function show(value:Float, loaded = 0.0) {
        // A video seeks only to its key frames; the knob stays under the mouse all the same.
        value = dragging ? valueAtMouse() : Paint.clamp(value, 0, 1);
        if (value == this.value && loaded == this.loaded) return;
        this.value = value;
        this.loaded = loaded;
        redraw();
    }

    public function valueAtMouse():Float {
        return Paint.clamp((mouseX - INSET) / trackWidth(), 0, 1);
    }

    override public function hintX():Float {
        return INSET + valueAtMouse() * trackWidth();
    }

    function paint() {
        track.x = INSET;
        track.y = Math.round(size.height / 2);
        track.graphics.clear();
        look.drawTrack(track.graphics, trackWidth(), loaded, value, hot || dragging);
    }

    function trackWidth():Float {
        return Math.max(1, size.width - 2 * INSET);
    }

    function beginDrag(event:Event) {
        dragging = true;
        stage.addEventListener(MouseEvent.MOUSE_MOVE, drag);
        stage.addEventListener(MouseEvent.MOUSE_UP, endDrag);
        stage.addEventListener(Event.MOUSE_LEAVE, endDrag);
        drag(event);
    }

    function drag(_:Event) {
        onChange(valueAtMouse());
    }

    function endDrag(_:Event) {
        dragging = false;
        stage.removeEventListener(MouseEvent.MOUSE_MOVE, drag);
        stage.removeEventListener(MouseEvent.MOUSE_UP, endDrag);
        stage.removeEventListener(Event.MOUSE_LEAVE, endDrag);
        redraw();
    }
}
