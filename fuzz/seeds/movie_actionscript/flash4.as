a = /mc:x; b = a % 3; c = a add "s"; if (a eq "1") { d = a; }
