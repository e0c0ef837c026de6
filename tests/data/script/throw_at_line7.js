// An uncaught throw at line 7 of a run file, two calls deep.
function outer() {
    inner();
}

function inner() {
    throw new Error("thrown at line 7");
}

outer();
