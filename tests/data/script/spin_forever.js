// Computes for ever: the time limit ends it at line 3.
var turns = 0;
while (true) { ++turns; }
