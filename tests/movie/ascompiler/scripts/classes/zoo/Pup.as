class zoo.Pup extends zoo.Dog {
    function sound():String { return "yip"; }
}
