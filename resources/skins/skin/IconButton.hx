package skin;

import flash.display.Shape;
import flash.events.MouseEvent;

class IconButton extends Control {
    /** The height of bar for which the icons are drawn. **/
    static inline final NATURAL_HEIGHT = 32;

    final settings:Settings;
    final look:Look;
    final symbol = new Shape();
    var icon:Icon;
    var active = false;

    public function new(settings:Settings, look:Look, icon:Icon, onClick:() -> Void) {
        super();
        this.settings = settings;
        this.look = look;
        this.icon = icon;
        buttonMode = true;
        addChild(symbol);
        addEventListener(MouseEvent.CLICK, _ -> onClick());
    }

    /** An active button keeps the highlight colour. **/
    public function show(icon:Icon, active = false) {
        if (icon == this.icon && active == this.active) return;
        this.icon = icon;
        this.active = active;
        redraw();
    }

    function paint() {
        look.drawButtonFace(graphics, size.width, size.height, hot);
        symbol.graphics.clear();
        icon.draw(symbol.graphics, hot || active ? settings.ctlHighlightColor : settings.ctlColor);
        symbol.x = Math.round(size.width / 2);
        symbol.y = Math.round(size.height / 2);
        symbol.scaleX = symbol.scaleY = Math.min(size.width, size.height) / NATURAL_HEIGHT;
    }
}
