import flash.Lib;

/** Fills its stage green when its text has been replaced by the long text below, and red otherwise. **/
class LongText {
    // The test replaces this string in the compiled movie.
    static final TEXT = "LONG_TEXT_VALUE";
    // Two, three and four bytes a character in UTF-8, so that the text passes 64 kB well before it has 65,536
    // characters.
    static final PIECE = "Grüße, 日本語のテキスト 😀 ";
    static final COUNT = 4000;

    static function main() {
        final expected = new StringBuf();
        for (i in 0...COUNT) expected.add(PIECE);
        final g = Lib.current.graphics;
        g.beginFill(TEXT == expected.toString() ? 0x00FF00 : 0xFF0000);
        g.drawRect(0, 0, 200, 200);
        g.endFill();
    }
}
