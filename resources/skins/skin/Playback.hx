package skin;

import flash.events.AsyncErrorEvent;
import flash.events.IOErrorEvent;
import flash.events.NetStatusEvent;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;

enum PlaybackState {
    /** Nothing has been fetched yet; the poster shows. **/
    Waiting;

    Playing;
    Paused;
    Ended;
    Failed;
}

/** One video, from its poster to its end. **/
class Playback {
    /** Ruffle says nothing about a file that is missing or that it cannot decode: the video just never starts. **/
    static inline final FRAMES_UNTIL_GIVING_UP = 96;

    public final video = new Video();
    public var state(default, null) = Waiting;

    /** In seconds; 0 while unknown. **/
    public var duration(default, null) = 0.0;

    /** True once there is a picture to show. **/
    public var started(default, null) = false;

    final url:String;
    var stream:Null<NetStream>;
    var declaredAspect = 0.0;
    var stalledFrames = 0;
    var bytesSeen:UInt = 0;

    public function new(url:String) {
        this.url = url;
        video.smoothing = true;
    }

    public function time():Float {
        return stream == null ? 0 : stream.time;
    }

    /** The share of the file that has arrived. **/
    public function loaded():Float {
        return stream == null || stream.bytesTotal == 0 ? 0 : stream.bytesLoaded / stream.bytesTotal;
    }

    /** Width over height; 0 while unknown. **/
    public function aspect():Float {
        if (declaredAspect > 0) return declaredAspect;
        return video.videoHeight > 0 ? video.videoWidth / video.videoHeight : 0;
    }

    public function toggle() {
        switch state {
            case Waiting | Ended | Failed:
                open();
            case Playing:
                stream.pause();
                state = Paused;
            case Paused:
                stream.resume();
                state = Playing;
        }
    }

    /** Goes to a share of the duration, as far as the file has arrived. **/
    public function seek(share:Float) {
        if (stream != null && duration > 0) stream.seek(Math.min(share, loaded()) * duration);
    }

    public function close() {
        if (stream == null) return;
        stream.removeEventListener(NetStatusEvent.NET_STATUS, onStatus);
        stream.pause();
        stream.close();
        stream = null;
    }

    /** To be called once a frame. **/
    public function tick() {
        if (stream == null || state == Paused || started) return;
        started = time() > 0 && (aspect() > 0 || duration > 0);
        stalledFrames = started || stream.bytesLoaded != bytesSeen ? 0 : stalledFrames + 1;
        bytesSeen = stream.bytesLoaded;
        // The stream stays open, so that a server which was only slow still gets its video played.
        if (state != Ended) state = stalledFrames > FRAMES_UNTIL_GIVING_UP ? Failed : Playing;
    }

    function open() {
        close();
        state = Playing;
        started = false;
        stalledFrames = 0;
        final connection = new NetConnection();
        connection.connect(null);
        stream = new NetStream(connection);
        stream.client = {onMetaData: onMetaData};
        stream.addEventListener(NetStatusEvent.NET_STATUS, onStatus);
        stream.addEventListener(IOErrorEvent.IO_ERROR, _ -> fail());
        // Raised for every cue point and script call in the file that the client has no use for.
        stream.addEventListener(AsyncErrorEvent.ASYNC_ERROR, _ -> {});
        video.attachNetStream(stream);
        try stream.play(url) catch (_:Dynamic) fail();
    }

    function fail() {
        close();
        state = Failed;
        started = false;
    }

    function onMetaData(info:{duration:Float, width:Float, height:Float}) {
        if (info.duration > 0) duration = info.duration;
        if (info.width > 0 && info.height > 0) declaredAspect = info.width / info.height;
    }

    function onStatus(event:NetStatusEvent) {
        switch (event.info.code : String) {
            case "NetStream.Play.Stop":
                if (started || duration > 0) state = Ended else fail();
            case "NetStream.Play.StreamNotFound" | "NetStream.Play.Failed" | "NetStream.Play.FileStructureInvalid" |
                "NetStream.Play.NoSupportedTrackFound":
                fail();
            case "NetStream.Seek.InvalidTime":
                stream.seek(event.info.details);
            default:
        }
    }
}
