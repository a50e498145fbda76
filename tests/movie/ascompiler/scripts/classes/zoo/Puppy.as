import zoo.Dog;

class zoo.Puppy extends Dog {
    static var made:Number = 0;
    private var _age:Number;

    function Puppy(n:String, age:Number) {
        super(n);
        _age = age;
        made++;
    }
    function speak():String { return "[" + super.speak() + "]"; }
    function get age():Number { return _age; }
    function set age(v:Number):Void { _age = v * 2; }
    static function get born():Number { return made; }
    static function set born(v:Number):Void { made = v; }
    function older():Number {
        age = age + 1;
        return age;
    }
}
