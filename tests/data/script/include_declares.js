// Declarations that an include lands in its caller's scope.
var includedValue = 42;
function includedFunction() { return includedValue + 1; }
"the last value"
