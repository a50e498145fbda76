package skin;

import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;

typedef Clip = {
    final videoUrl:String;

    /** Null for a video without a poster. **/
    final imageUrl:Null<String>;

    final title:String;
    final description:String;

    /** The title, or the file's name when there is none. **/
    final label:String;
}

/** The list of videos that lies beside the player, under the player's name with ".xml". **/
class Playlist {
    /** Answers null when the list is missing or damaged. **/
    public static function load(playerUrl:String, done:Null<Array<Clip>>->Void) {
        final path = playerUrl.split("#")[0].split("?")[0];
        final folder = path.substr(0, path.lastIndexOf("/") + 1);
        final loader = new URLLoader();
        loader.addEventListener(Event.COMPLETE, _ -> done(parse(loader.data, folder)));
        loader.addEventListener(IOErrorEvent.IO_ERROR, _ -> done(null));
        loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, _ -> done(null));
        try {
            loader.load(new URLRequest(~/\.[^.\/]*$/.replace(path, "") + ".xml"));
        } catch (_:Dynamic) {
            done(null);
        }
    }

    static function parse(source:String, folder:String):Null<Array<Clip>> {
        final root = Documents.root(source);
        if (root == null || root.nodeName != "videolist") return null;
        return [for (video in root.elementsNamed("video")) parseClip(video, folder)];
    }

    static function parseClip(video:Xml, folder:String):Clip {
        final file = Documents.childText(video, "file");
        final image = Documents.childText(video, "image");
        final title = Documents.childText(video, "title");
        return {
            videoUrl: folder + encodePath(file),
            imageUrl: image == "" ? null : folder + encodePath(image),
            title: title,
            description: Documents.childText(video, "description"),
            label: title != "" ? title : file.substr(file.lastIndexOf("/") + 1)
        };
    }

    // The list holds file names, in which "#", "?" and "%" mean only themselves.
    static function encodePath(path:String):String {
        return path.split("/").map(StringTools.urlEncode).join("/");
    }
}
