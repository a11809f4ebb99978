// The page's side of the program's start and end.
//
// The program reads its three pictures from its working folder. A page's working folder is the
// in-memory file system, so before main starts the pictures are fetched from the page's own
// folder by the same names and written there: whoever replaces a file on the host sees their
// picture. One that cannot be fetched is simply not there, and its image keeps its fill, as on
// the desktop.
Module['preRun'] = [function () {
  ['background.bmp', 'unicorn1.bmp', 'unicorn2.bmp'].forEach(function (name) {
    addRunDependency(name);
    fetch(name, {cache: 'no-cache'})
      .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
      .then(function (bytes) { if (bytes) FS.writeFile(name, new Uint8Array(bytes)); },
            function () {})
      .then(function () { removeRunDependency(name); });
  });
}];

// Escape ends the program; the canvas keeps its last frame and the page says so.
Module['onExit'] = function () {
  var status = document.getElementById('status');
  if (status) status.textContent = 'The program has ended.';
};
