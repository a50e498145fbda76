package skin;

import flash.display.Sprite;
import flash.geom.Rectangle;
import skin.Playlist.Clip;

/** The title and description, across the top of the video. The mouse wheel scrolls a long one. **/
class DescriptionPanel extends Sprite {
    final settings:Settings;
    final field:StyledText;
    var markup = "";
    var area = new Rectangle();

    public function new(settings:Settings) {
        super();
        this.settings = settings;
        mouseEnabled = false;
        field = new StyledText(settings.textCSS);
        field.x = settings.textMarginX;
        field.y = settings.textMarginY;
        addChild(field);
    }

    public function present(clip:Clip) {
        markup = StyledText.element("title", clip.label);
        if (clip.description != "") markup += StyledText.elementWithLinks("description", clip.description);
        redraw();
    }

    public function resize(area:Rectangle) {
        if (area.equals(this.area)) return;
        this.area = area;
        redraw();
    }

    function redraw() {
        graphics.clear();
        if (markup == "") return;
        field.show(markup, area.width - 2 * field.x, area.height - 2 * field.y);
        final height = Math.min(area.height, field.height + 2 * field.y);
        Paint.box(graphics, 0, 0, area.width, height, settings.textColor, settings.textAlpha);
    }
}
