on (release) { gotoAndPlay(2); }
on (keyPress "<Left>") { x++; }
