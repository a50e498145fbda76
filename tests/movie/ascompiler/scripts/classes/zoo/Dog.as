import zoo.Animal;

class zoo.Dog extends Animal {
    function Dog(n:String) { super(n); }
    function sound():String { return "woof"; }
#include "dog_tricks.inc"
}
