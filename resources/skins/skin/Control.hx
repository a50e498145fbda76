package skin;

import flash.display.Sprite;
import flash.events.MouseEvent;

/** Something on the control bar. It is placed by its corner and paints itself within `size`. **/
abstract class Control extends Sprite {
    /** True while the mouse is over it. **/
    public var hot(default, null) = false;

    public var size(default, null) = {width: 0.0, height: 0.0};

    function new() {
        super();
        mouseChildren = false;
        addEventListener(MouseEvent.ROLL_OVER, _ -> setHot(true));
        addEventListener(MouseEvent.ROLL_OUT, _ -> setHot(false));
    }

    public function resize(width:Float, height:Float) {
        size = {width: width, height: height};
        redraw();
    }

    /** The text of the tooltip. **/
    public dynamic function hint():String {
        return "";
    }

    /** Where the tooltip points, from the left edge. **/
    public function hintX():Float {
        return size.width / 2;
    }

    abstract function paint():Void;

    function redraw() {
        graphics.clear();
        Paint.hitArea(graphics, 0, 0, size.width, size.height);
        paint();
    }

    function setHot(hot:Bool) {
        this.hot = hot;
        redraw();
    }
}
