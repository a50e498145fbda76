import flash.display.Graphics;
import skin.*;

/** A solid silver bar below the video, with raised buttons and sunken tracks. **/
class Traditional implements Look {
    static function main() {
        final settings = new Settings();
        new Player(settings, new Traditional(settings)).start();
    }

    static inline final LIGHT = 0xFAFAFA;
    static inline final SHADE = 0xD2D2D2;
    static inline final OUTLINE = 0xA6A6A6;

    final settings:Settings;

    public final barCoversVideo = false;
    public final tooltipColor = 0xF6F6F6;
    public final tooltipAlpha = 1.0;
    public final shadesTabText = false;

    function new(settings:Settings) {
        this.settings = settings;
    }

    public function drawBar(g:Graphics, width:Float, height:Float) {
        drawRaised(g, 0, 0, width, height, 0);
    }

    public function drawButtonFace(g:Graphics, width:Float, height:Float, hot:Bool) {
        if (hot) drawRaised(g, 1, 3, width - 2, height - 6, 3);
    }

    public function drawTrack(g:Graphics, width:Float, loaded:Float, value:Float, hot:Bool) {
        Paint.box(g, -1, -3, width + 2, 8, 0xFFFFFF, 0.8, 4);
        Paint.gradient(g, -1, -4, width + 2, 8, 0x909090, 0xC4C4C4, 4);
        Paint.box(g, 0, -3, width * loaded, 6, settings.ctlHighlightColor, 0.2, 3);
        Paint.box(g, 0, -3, width * value, 6, settings.ctlHighlightColor, 1, 3);
        final knob = Math.round(width * value);
        Paint.disc(g, knob, 0, 7, 0x858585);
        Paint.gradient(g, knob - 6, -6, 12, 12, 0xFFFFFF, SHADE, 6);
        if (hot) Paint.disc(g, knob, 0, 3, settings.ctlHighlightColor);
    }

    public function drawTab(g:Graphics, width:Float, height:Float, highlighted:Bool) {
        if (highlighted) {
            drawRaised(g, 0, 0, width, height, 0);
            Paint.box(g, 0, 0, Math.min(3, width), height, settings.ctlHighlightColor);
        } else {
            Paint.gradient(g, 0, 0, width, height, 0x505050, 0x303030);
        }
    }

    public function tabTextCss(highlighted:Bool) {
        return highlighted ? settings.tabHighTextCSS : settings.tabTextCSS;
    }

    static function drawRaised(g:Graphics, x:Float, y:Float, width:Float, height:Float, radius:Float) {
        Paint.box(g, x, y, width, height, OUTLINE, 1, radius);
        Paint.gradient(g, x + 1, y + 1, width - 2, height - 2, LIGHT, SHADE, Math.max(0, radius - 1));
    }
}
