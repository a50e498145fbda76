package skin;

import flash.text.StyleSheet;
import flash.text.TextField;

/** Wrapping text whose look comes from one of the user's style sheets. **/
class StyledText extends TextField {
    /** The blank border that every text field keeps. **/
    public static inline final GUTTER = 2;

    public function new(css:String) {
        super();
        multiline = true;
        wordWrap = true;
        selectable = false;
        final sheet = new StyleSheet();
        sheet.parseCSS(css);
        // A rule makes its element a block unless it says otherwise.
        final link:Dynamic = sheet.getStyle("a");
        if (link != null) {
            link.display = "inline";
            sheet.setStyle("a", link);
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

    /** Takes the given width and the height of as many whole lines as fit. **/
    public function show(markup:String, width:Float, greatestHeight:Float) {
        this.width = Math.max(0, width);
        htmlText = markup;
        var fitting = 2.0 * GUTTER;
        // The break that ends the last block counts as one more line.
        final lines = numLines > 1 && getLineLength(numLines - 1) == 0 ? numLines - 1 : numLines;
        for (line in 0...lines) {
            final lineHeight = getLineMetrics(line).height;
            if (line > 0 && fitting + lineHeight > greatestHeight) break;
            fitting += lineHeight;
        }
        height = Math.ceil(fitting);
    }

    static function escape(text:String):String {
        return ~/\r\n|\r|\n/g.replace(StringTools.htmlEscape(text), "<br/>");
    }
}
