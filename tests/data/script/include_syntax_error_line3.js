// A syntax error at line 3.
var fine = 1;
var broken = ;
