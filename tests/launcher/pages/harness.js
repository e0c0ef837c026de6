// Shared by the fixture pages: collect findings, write them through the bridge, quit.
var findings = {};

function finish() {
    external.fs_write(params.dir + "/findings.json", JSON.stringify(findings));
    external.app_terminate();
}

// Runs `checks` once the page has loaded; a thrown error becomes a finding.
function runChecks(checks) {
    window.onload = function () {
        try {
            checks(findings);
        } catch (e) {
            findings.error = String(e);
        }
        finish();
    };
}
