interface zoo.Speaker {
    function speak():String;
}
