package skin;

import flash.text.TextField;
import flash.text.TextFormat;

/** The time played and the duration. **/
class Clock extends Control {
    final field = new TextField();

    public function new(color:Int) {
        super();
        final format = new TextFormat("Verdana", 11, color);
        format.align = CENTER;
        field.defaultTextFormat = format;
        field.selectable = false;
        addChild(field);
        show(0, 0);
    }

    /** "m:ss", or "h:mm:ss" from one hour on. **/
    public static function format(seconds:Float):String {
        final whole = Std.int(seconds);
        final minutes = Std.int(whole / 60);
        final pair = (value:Int) -> StringTools.lpad(Std.string(value % 60), "0", 2);
        return (minutes < 60 ? '$minutes' : '${Std.int(minutes / 60)}:${pair(minutes)}') + ":" + pair(whole);
    }

    /** Wide enough for every moment of such a video, so that the bar keeps still while it plays. **/
    public static function widthFor(duration:Float):Float {
        return 28 + 14 * format(duration).length;
    }

    public function show(time:Float, duration:Float) {
        final text = format(time) + " / " + format(Math.max(time, duration));
        if (field.text != text) field.text = text;
    }

    function paint() {
        field.width = size.width;
        field.height = field.textHeight + 2 * StyledText.GUTTER;
        field.y = Math.round((size.height - field.height) / 2);
    }
}
