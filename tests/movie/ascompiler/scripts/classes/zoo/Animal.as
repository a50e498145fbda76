class zoo.Animal implements zoo.Speaker {
    var name:String;
    static var count:Number = 0;

    function Animal(n:String) {
        name = n;
        count++;
    }
    function speak():String { return name + " makes " + sound(); }
    function sound():String { return "a sound"; }
    function get title():String { return "the " + name; }
    function set title(v:String):Void { name = v; }
    static function total():Number { return count; }
    static function get census():String { return "count=" + count; }
}
