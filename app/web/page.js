// The page's side of the program's start and end, run first in the program's script. The page
// (unicorn.html) has already asked for the wasm and the pictures.

Module['canvas'] = document.getElementById('screen');

// The program's wasm, from the compile the page started. Without one there is no program, and
// the page says so rather than leave a black screen unexplained.
Module['instantiateWasm'] = function (imports, receive) {
  Module['compiled'].then(function (module) {
    if (!module) {
      say('The program could not be loaded.');
      return;
    }
    WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance); });
  });
  return {};
};

// The program reads its three pictures from its working folder; a page's files are the ones it
// fetched from its own folder (gfx/os/web/regular_file.cpp). They are handed over under their names
// before main starts, so that whoever replaces a file on the host sees their picture. One that
// could not be fetched is not there, and its image keeps its fill, as on the desktop.
Module['preRun'] = [function () {
  addRunDependency('pictures');
  Promise.all(Module['pictures']).then(function (pictures) {
    var files = Module['pageFiles'] = Module['pageFiles'] || {};
    pictures.forEach(function (picture) {
      if (picture.bytes) files[picture.name] = new Uint8Array(picture.bytes);
    });
    removeRunDependency('pictures');
  });
}];

// Escape ends the program; the canvas keeps its last frame and the page says so.
Module['onExit'] = function () { say('The program has ended.'); };

function say(text) {
  var status = document.getElementById('status');
  if (status) status.textContent = text;
}
