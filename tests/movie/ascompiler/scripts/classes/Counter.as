class Counter {
    static var n:Number = 0;
    function Counter() { Counter.n++; }
    static function count():Number { return Counter.n; }
    static function make():Counter { return new Counter(); }
}
