package skin;

import flash.display.Graphics;
import flash.display.Sprite;

/** A bubble whose arrow points down at a control. **/
class Tooltip extends Sprite {
    final settings:Settings;
    final look:Look;
    final field:StyledText;
    var shown = "";

    public function new(settings:Settings, look:Look) {
        super();
        this.settings = settings;
        this.look = look;
        mouseEnabled = mouseChildren = visible = false;
        field = new StyledText(settings.tooltipTextCSS);
        addChild(field);
    }

    /** Points at (`tipX`, `tipY`), and keeps the bubble within the player's width. **/
    public function show(text:String, tipX:Float, tipY:Float, playerWidth:Float) {
        visible = text != "" && settings.showTooltip && settings.tooltipWidth > 0;
        final wanted = '$tipX $tipY $text';
        if (!visible || wanted == shown) return;
        shown = wanted;

        final width = settings.tooltipWidth;
        final margin = settings.tooltipMargin;
        field.show(StyledText.element("tooltip", text), width - 2 * margin, tipY);
        field.x = field.y = margin;
        final height = field.height + 2 * margin;
        x = Math.round(Paint.clamp(tipX - width / 2, 2, playerWidth - width - 2));
        y = Math.round(tipY - settings.tooltipArrowSize - height);

        graphics.clear();
        if (settings.tooltipShadowShow) {
            // Layers rather than a blur filter, which not every player draws.
            for (spread in [1, 2, 3]) {
                graphics.beginFill(settings.tooltipShadowColor, 0.11);
                outline(graphics, -spread, 1 - spread, width + spread, height + 1 + spread,
                    settings.tooltipCorner + spread, tipX - x);
            }
        }
        graphics.beginFill(look.tooltipColor, look.tooltipAlpha);
        outline(graphics, 0, 0, width, height, settings.tooltipCorner, tipX - x);
    }

    public function hide() {
        visible = false;
    }

    function outline(g:Graphics, left:Float, top:Float, right:Float, bottom:Float, corner:Float, tip:Float) {
        final radius = Math.min(corner, Math.min(right - left, bottom - top) / 2);
        final arrow = settings.tooltipArrowSize;
        final onEdge = x -> Paint.clamp(x, left + radius, right - radius);
        g.moveTo(left + radius, top);
        g.lineTo(right - radius, top);
        g.curveTo(right, top, right, top + radius);
        g.lineTo(right, bottom - radius);
        g.curveTo(right, bottom, right - radius, bottom);
        g.lineTo(onEdge(tip + arrow), bottom);
        g.lineTo(tip, bottom + arrow);
        g.lineTo(onEdge(tip - arrow), bottom);
        g.lineTo(left + radius, bottom);
        g.curveTo(left, bottom, left, bottom - radius);
        g.lineTo(left, top + radius);
        g.curveTo(left, top, left + radius, top);
        g.endFill();
    }
}
