// Marks the moment the page's script begins to run. Imported first by the
// bootstrap, so it runs before any other module; the start-up benchmark reads
// it to split the start into loading the script, running its modules and
// building the studio.
performance.mark("quillmar:script-start");
