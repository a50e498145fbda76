import kit.Single;

class kit.Twin extends Single {
    function Twin() { super(); }
    static function pair():String {
        var t:Twin = new Twin();
        return Single.instance().serial + "/" + Single.made + "/" + (t instanceof Single) + "/" + (t instanceof Twin);
    }
}
