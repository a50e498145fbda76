package skin;

import flash.text.StyleSheet;
import flash.text.TextField;

/** Wrapping text whose look comes from one of the user's style sheets. **/
class StyledText extends TextField {
    /** The blank border that every text field keeps. **/
    public static inline final GUTTER = 2;

    var linesShown = 0;

    public function new(css:String) {
        super();
        multiline = true;
        wordWrap = true;
        selectable = false;
        final sheet = new StyleSheet();
        sheet.parseCSS(css);
        // Within a block, Ruffle would break the line after every link.
        for (tag in ["a", "description"]) {
            final style:Dynamic = sheet.getStyle(tag);
            if (style == null) continue;
            style.display = "inline";
            sheet.setStyle(tag, style);
        }
        styleSheet = sheet;
    }

    /** Markup that shows `text` as it stands, in the style of the sheet's rule for `tag`. **/
    public static function element(tag:String, text:String):String {
        return '<$tag>${escape(text)}</$tag>';
    }

    /** The same, with the web addresses in `text` as links. **/
    public static function elementWithLinks(tag:String, text:String):String {
        final address = ~/https?:\/\/[^\s<>"']*[^\s<>"'.,;:!?)]/;
        var markup = "";
        while (address.match(text)) {
            final url = escape(address.matched(0));
            markup += escape(address.matchedLeft()) + '<a href="$url" target="_blank">$url</a>';
            text = address.matchedRight();
        }
        return '<$tag>$markup${escape(text)}</$tag>';
    }

    /** Takes the given width and the height of as many whole lines as fit. False when there are more. **/
    public function show(markup:String, width:Float, greatestHeight:Float):Bool {
        this.width = Math.max(0, width);
        htmlText = markup;
        // The break that ends the last block counts as one more line.
        final lines = numLines > 1 && getLineLength(numLines - 1) == 0 ? numLines - 1 : numLines;
        var fitting = 2.0 * GUTTER;
        linesShown = 0;
        while (linesShown < lines) {
            final lineHeight = getLineMetrics(linesShown).height;
            if (linesShown > 0 && fitting + lineHeight > greatestHeight) break;
            fitting += lineHeight;
            ++linesShown;
        }
        height = Math.ceil(fitting);
        return linesShown == lines;
    }

    /** Shows as much of `text` as fits, with an ellipsis for the rest. **/
    public function showAbridged(tag:String, text:String, width:Float, greatestHeight:Float) {
        if (show(element(tag, text), width, greatestHeight)) return;
        var length = getLineOffset(linesShown);
        while (length > 0) {
            if (show(element(tag, StringTools.rtrim(text.substr(0, length)) + "…"), width, greatestHeight)) return;
            --length;
        }
    }

    static function escape(text:String):String {
        return ~/\r\n|\r|\n/g.replace(StringTools.htmlEscape(text), "<br/>");
    }
}
