package skin;

import flash.display.Graphics;

/** The symbols on the buttons, each about 16 units across and centred on the origin. **/
@:using(skin.Icon.IconShapes)
enum Icon {
    Play;
    Pause;
    Sound;
    Muted;
    Information;
    List;
    EnterFullScreen;
    LeaveFullScreen;
}

class IconShapes {
    public static function draw(icon:Icon, g:Graphics, color:Int) {
        final box = (x, y, width, height) -> Paint.box(g, x, y, width, height, color);
        switch icon {
            case Play:
                Paint.polygon(g, [-5, -7.5, 7.5, 0, -5, 7.5], color);
            case Pause:
                for (x in [-6, 2]) Paint.box(g, x, -7, 4, 14, color, 1, 1);
            case Sound:
                drawSpeaker(g, color);
                g.lineStyle(1.6, color);
                g.moveTo(3, -2.8);
                g.curveTo(5.4, 0, 3, 2.8);
                g.moveTo(5.4, -5.8);
                g.curveTo(10.6, 0, 5.4, 5.8);
            case Muted:
                drawSpeaker(g, color);
                g.lineStyle(1.6, color);
                for (side in [-1, 1]) {
                    g.moveTo(3, -2.6 * side);
                    g.lineTo(8.2, 2.6 * side);
                }
            case Information:
                box(-1, -4, 2, 2);
                box(-1, -1, 2, 5);
                g.lineStyle(1.6, color);
                g.drawCircle(0, 0, 7.2);
            case List:
                for (y in [-6, -1, 4]) {
                    box(-8, y, 3, 2);
                    box(-3, y, 11, 2);
                }
            case EnterFullScreen:
                drawCorners(g, [7, 7, 2, 7, 2, 5, 5, 5, 5, 2, 7, 2], color);
            case LeaveFullScreen:
                drawCorners(g, [2, 2, 7, 2, 7, 4, 4, 4, 4, 7, 2, 7], color);
        }
        g.lineStyle();
    }

    static function drawSpeaker(g:Graphics, color:Int) {
        Paint.polygon(g, [-8, -3, -4.5, -3, 0, -7, 0, 7, -4.5, 3, -8, 3], color);
    }

    /** Mirrors a polygon into all four quadrants. **/
    static function drawCorners(g:Graphics, corner:Array<Float>, color:Int) {
        for (signs in [[1, 1], [1, -1], [-1, 1], [-1, -1]]) {
            Paint.polygon(g, [for (i in 0...corner.length) corner[i] * signs[i & 1]], color);
        }
    }
}
