package skin;

import flash.display.Bitmap;
import flash.display.Loader;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.geom.Rectangle;
import flash.net.URLRequest;

/** An image file, centred in an area with its aspect ratio kept. One that cannot be loaded shows nothing. **/
class Picture extends Sprite {
    /** Width over height; 0 until the file has arrived. **/
    public var aspect(default, null) = 0.0;

    final loader = new Loader();
    var area = new Rectangle();

    public function new(url:Null<String>) {
        super();
        mouseEnabled = mouseChildren = false;
        if (url == null) return;
        loader.contentLoaderInfo.addEventListener(Event.COMPLETE, _ -> adopt());
        loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, _ -> {});
        loader.load(new URLRequest(url));
    }

    public function fitInto(area:Rectangle) {
        this.area = area;
        if (aspect > 0) Paint.place(getChildAt(0), Paint.fit(aspect, area));
    }

    function adopt() {
        final loaded = Std.downcast(loader.content, Bitmap);
        if (loaded == null || loaded.height == 0) return;
        addChild(new Bitmap(loaded.bitmapData, AUTO, true));
        aspect = loaded.width / loaded.height;
        fitInto(area);
    }
}
