// Fixture control script of the program tests: records what the control
// script sees at start-up, then runs the case's own part (case_control.js,
// written by the test) if there is one.
function record(name, value) {
    storage.fileWrite("app_root:\\\\findings/control_" + name, String(value), false);
}
storage.dirCreate("app_root:\\\\findings");
record("started", "yes");
record("geometry_first_run", String(app.appGeometry()));
var caseControl = storage.pathDecode("interface_root:\\\\case_control.js");
if (storage.fileExists(caseControl))
    include(caseControl);
