import flash.display.Graphics;
import skin.*;

/** A flat, translucent bar that lies over the video. **/
class Simplicity implements Look {
    static function main() {
        final settings = new Settings();
        new Player(settings, new Simplicity(settings)).start();
    }

    final settings:Settings;

    public final barCoversVideo = true;
    public final tooltipColor:Int;
    public final tooltipAlpha:Float;
    // One text colour has to serve on the dark tabs and on the light ones.
    public final shadesTabText = true;

    function new(settings:Settings) {
        this.settings = settings;
        tooltipColor = settings.tooltipColor;
        tooltipAlpha = settings.tooltipAlpha;
    }

    public function drawBar(g:Graphics, width:Float, height:Float) {
        Paint.box(g, 0, 0, width, height, settings.ctlBackgroundColor, settings.ctlBackgroundAlpha);
    }

    public function drawButtonFace(g:Graphics, width:Float, height:Float, hot:Bool) {}

    public function drawTrack(g:Graphics, width:Float, loaded:Float, value:Float, hot:Bool) {
        final thickness = hot ? 6 : 4;
        final top = -thickness / 2;
        Paint.box(g, 0, top, width, thickness, settings.ctlColor, 0.22, thickness / 2);
        Paint.box(g, 0, top, width * loaded, thickness, settings.ctlColor, 0.22, thickness / 2);
        Paint.box(g, 0, top, width * value, thickness, settings.ctlHighlightColor, 1, thickness / 2);
        Paint.disc(g, width * value, 0, hot ? 6.5 : 5, settings.ctlColor);
    }

    public function drawTab(g:Graphics, width:Float, height:Float, highlighted:Bool) {
        if (highlighted) {
            Paint.gradient(g, 0, 0, width, height, settings.tabHighlightColor0, settings.tabHighlightColor1);
        } else {
            Paint.gradient(g, 0, 0, width, height, settings.tabColor0, settings.tabColor1);
        }
    }

    public function tabTextCss(highlighted:Bool) {
        return settings.tabTextCSS;
    }
}
