class kit.Single {
    static var made:Number = 0;
    static var inst:Single;
    var serial:Number;

    function Single() { serial = ++Single.made; }
    static function instance():Single {
        if (inst == undefined) inst = new Single();
        return inst;
    }
}
