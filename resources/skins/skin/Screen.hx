package skin;

import flash.display.Shape;
import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.geom.Rectangle;

/** The area that shows the video or its poster, with the large play button or a message on top. **/
class Screen extends Sprite {
    static inline final MESSAGE_CSS = "message {color:#FFFFFF;font-family:Verdana;font-size:13;text-align:center;}";
    static inline final MESSAGE_WIDTH = 320;
    static inline final MESSAGE_PADDING = 12;
    static inline final BUTTON_RADIUS = 34;

    /** A video's time starts to run before its first picture is decoded; the poster stays behind it that long. **/
    static inline final DECODER_DELAY = 0.4;

    final settings:Settings;
    final content = new Sprite();
    final button = new Shape();
    final notice = new Sprite();
    final noticeText = new StyledText(MESSAGE_CSS);
    var playback:Null<Playback>;
    var poster:Null<Picture>;
    var area = new Rectangle();
    var message = "";

    public function new(settings:Settings, onClick:() -> Void) {
        super();
        this.settings = settings;
        mouseChildren = button.visible = notice.visible = false;
        notice.addChild(noticeText);
        for (child in [content, button, notice]) addChild(child);
        addEventListener(MouseEvent.CLICK, _ -> onClick());
        addEventListener(MouseEvent.ROLL_OVER, _ -> drawButton(true));
        addEventListener(MouseEvent.ROLL_OUT, _ -> drawButton(false));
        drawButton(false);
    }

    public function present(playback:Playback, posterUrl:Null<String>) {
        while (content.numChildren > 0) content.removeChildAt(0);
        this.playback = playback;
        poster = new Picture(posterUrl);
        content.addChild(poster);
        content.addChild(playback.video);
        poster.fitInto(area);
    }

    /** An empty text removes the message. **/
    public function say(message:String) {
        if (message == this.message) return;
        this.message = message;
        drawNotice();
    }

    public function resize(area:Rectangle) {
        if (area.equals(this.area)) return;
        this.area = area;
        graphics.clear();
        Paint.hitArea(graphics, area.x, area.y, area.width, area.height);
        button.x = Math.round(area.x + area.width / 2);
        button.y = Math.round(area.y + area.height / 2);
        button.scaleX = button.scaleY = Math.min(1, Math.min(area.width, area.height) / (4 * BUTTON_RADIUS));
        if (poster != null) poster.fitInto(area);
        drawNotice();
    }

    /** To be called once a frame: a video tells its size only after it has begun. **/
    public function update() {
        if (playback == null) return;
        final frame = playback.aspect() > 0 ? Paint.fit(playback.aspect(), area) : area;
        Paint.place(playback.video, frame);
        playback.video.visible = playback.started;
        poster.visible = !playback.started || (poster.visible && playback.time() < DECODER_DELAY);
        buttonMode = button.visible = playback.state == Waiting || playback.state == Paused;

        // Black stands in until the decoder delivers, and where nothing else would show that there is a player.
        content.graphics.clear();
        if (playback.started || (poster.aspect == 0 && settings.backgroundMode != "color")) {
            Paint.box(content.graphics, frame.x, frame.y, frame.width, frame.height, 0x000000);
        }
    }

    function drawButton(hot:Bool) {
        final g = button.graphics;
        g.clear();
        Paint.disc(g, 0, 0, BUTTON_RADIUS, hot ? settings.ctlHighlightColor : 0x000000, hot ? 0.92 : 0.6);
        Paint.polygon(g, [-9, -14, 15, 0, -9, 14], 0xFFFFFF);
        g.lineStyle(2, 0xFFFFFF, 0.85);
        g.drawCircle(0, 0, BUTTON_RADIUS);
    }

    function drawNotice() {
        notice.visible = message != "";
        if (!notice.visible) return;
        final width = Math.min(MESSAGE_WIDTH, area.width);
        noticeText.show(StyledText.element("message", message), width - 2 * MESSAGE_PADDING, area.height);
        noticeText.x = noticeText.y = MESSAGE_PADDING;
        final height = noticeText.height + 2 * MESSAGE_PADDING;
        notice.graphics.clear();
        Paint.box(notice.graphics, 0, 0, width, height, 0x2A2A2A, 0.92, 6);
        notice.x = Math.round(area.x + (area.width - width) / 2);
        notice.y = Math.round(area.y + (area.height - height) / 2);
    }
}
