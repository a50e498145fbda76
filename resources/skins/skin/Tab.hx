package skin;

import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.geom.ColorTransform;
import flash.geom.Rectangle;
import skin.Playlist.Clip;

/** One video in the play list: its image and its title. **/
class Tab extends Sprite {
    final settings:Settings;
    final look:Look;
    final clip:Clip;
    final imageArea:Rectangle;
    final title = new Sprite();
    var current = false;
    var hot = false;

    public function new(settings:Settings, look:Look, clip:Clip, onClick:() -> Void) {
        super();
        this.settings = settings;
        this.look = look;
        this.clip = clip;
        buttonMode = true;
        mouseChildren = false;
        scrollRect = new Rectangle(0, 0, settings.tabWidth, settings.tabHeight);
        imageArea = new Rectangle(settings.tabMargin, Math.round((settings.tabHeight - settings.tabImageHeight) / 2),
            settings.tabImageWidth, settings.tabImageHeight);
        if (settings.tabShowImage) {
            final image = new Picture(clip.imageUrl);
            image.fitInto(imageArea);
            addChild(image);
        }
        addChild(title);
        addEventListener(MouseEvent.CLICK, _ -> onClick());
        addEventListener(MouseEvent.ROLL_OVER, _ -> setState(current, true));
        addEventListener(MouseEvent.ROLL_OUT, _ -> setState(current, false));
        redraw();
    }

    public function setCurrent(current:Bool) {
        setState(current, hot);
    }

    function setState(current:Bool, hot:Bool) {
        if (current == this.current && hot == this.hot) return;
        this.current = current;
        this.hot = hot;
        redraw();
    }

    function redraw() {
        graphics.clear();
        look.drawTab(graphics, settings.tabWidth, settings.tabHeight, current || hot);
        if (settings.tabShowImage) drawImageWell();
        while (title.numChildren > 0) title.removeChildAt(0);
        if (!settings.tabShowTitle) return;
        if (look.shadesTabText) {
            final shade = addTitle();
            shade.y += 1;
            shade.transform.colorTransform = new ColorTransform(0, 0, 0, 0.7);
        }
        addTitle();
    }

    /** What shows around an image of another shape, or in place of a missing one. **/
    function drawImageWell() {
        Paint.box(graphics, imageArea.x, imageArea.y, imageArea.width, imageArea.height, 0x161616);
        if (clip.imageUrl != null) return;
        final x = imageArea.x + imageArea.width / 2;
        final y = imageArea.y + imageArea.height / 2;
        final radius = Math.min(imageArea.width, imageArea.height) / 5;
        Paint.polygon(graphics, [x - 0.7 * radius, y - radius, x + radius, y, x - 0.7 * radius, y + radius], 0x777777);
    }

    function addTitle():StyledText {
        final margin = settings.tabMargin - StyledText.GUTTER;
        final left = (settings.tabShowImage ? imageArea.right : 0) + margin;
        final field = new StyledText(look.tabTextCss(current || hot));
        field.showAbridged("tabtitle", clip.label, settings.tabWidth - margin - left,
            settings.tabHeight - 2 * margin);
        field.x = left;
        field.y = Math.round((settings.tabHeight - field.height) / 2);
        title.addChild(field);
        return field;
    }
}
