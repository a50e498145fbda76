package skin;

import flash.display.DisplayObject;
import flash.display.Graphics;
import flash.geom.Matrix;
import flash.geom.Rectangle;

/** Filled shapes, and the arithmetic of placing them. **/
class Paint {
    public static function box(g:Graphics, x:Float, y:Float, width:Float, height:Float, color:Int, alpha = 1.0,
            radius = 0.0) {
        g.beginFill(color, alpha);
        fillBox(g, x, y, width, height, radius);
    }

    public static function gradient(g:Graphics, x:Float, y:Float, width:Float, height:Float, top:Int, bottom:Int,
            radius = 0.0) {
        final downwards = new Matrix();
        downwards.createGradientBox(width, height, Math.PI / 2, x, y);
        g.beginGradientFill(LINEAR, [top, bottom], [1, 1], [0, 255], downwards);
        fillBox(g, x, y, width, height, radius);
    }

    /** Paints nothing, but makes the area take the mouse. **/
    public static function hitArea(g:Graphics, x:Float, y:Float, width:Float, height:Float) {
        box(g, x, y, width, height, 0, 0);
    }

    public static function disc(g:Graphics, x:Float, y:Float, radius:Float, color:Int, alpha = 1.0) {
        g.beginFill(color, alpha);
        g.drawCircle(x, y, radius);
        g.endFill();
    }

    /** `points` holds x and y by turns. **/
    public static function polygon(g:Graphics, points:Array<Float>, color:Int, alpha = 1.0) {
        g.beginFill(color, alpha);
        g.moveTo(points[0], points[1]);
        for (i in 1...points.length >> 1) g.lineTo(points[2 * i], points[2 * i + 1]);
        g.endFill();
    }

    /** The largest rectangle of that width over height, centred in `area`. **/
    public static function fit(aspect:Float, area:Rectangle):Rectangle {
        final width = Math.round(Math.min(area.width, area.height * aspect));
        final height = Math.round(Math.min(area.height, area.width / aspect));
        return new Rectangle(area.x + Math.round((area.width - width) / 2),
            area.y + Math.round((area.height - height) / 2), width, height);
    }

    public static function place(object:DisplayObject, bounds:Rectangle) {
        object.x = bounds.x;
        object.y = bounds.y;
        object.width = bounds.width;
        object.height = bounds.height;
    }

    public static function clamp(value:Float, low:Float, high:Float):Float {
        return Math.max(low, Math.min(high, value));
    }

    static function fillBox(g:Graphics, x:Float, y:Float, width:Float, height:Float, radius:Float) {
        if (width > 0 && height > 0) {
            final diameter = Math.min(2 * radius, Math.min(width, height));
            if (diameter > 0) {
                g.drawRoundRect(x, y, width, height, diameter, diameter);
            } else {
                g.drawRect(x, y, width, height);
            }
        }
        g.endFill();
    }
}
