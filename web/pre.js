// Runs inside the game's module before it starts (linked with --pre-js):
// where the assets are, the saved files in the browser's storage, and under
// node (the headless checks) a folder of the host.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.TRESSIDOR_ASSETS = '/assets';
  // The browser always has a sound output (started by the first gesture).
  ENV.SDL_AUDIODRIVER = 'emscripten';
  if (ENVIRONMENT_IS_NODE) {
    // node tressidor.js --headless ...: /host is the folder named by
    // TRESSIDOR_HOST_DIR, for the script, the trace and the saved files.
    var hostDir = process.env.TRESSIDOR_HOST_DIR;
    if (hostDir) {
      FS.mkdir('/host');
      FS.mount(NODEFS, { root: hostDir }, '/host');
    }
    return;
  }
  // The saved files: in memory while the game runs, copied to IndexedDB
  // after every save, and read back from it before the game starts.
  var folder = Module.saveFolder || '/save';
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('tressidor-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('tressidor: the saved game could not be read from the browser (' + err + ')');
    removeRunDependency('tressidor-saves');
  });
});

// Copies the saved files to IndexedDB. IDBFS writes every changed file in
// one transaction, whole; the Web Lock makes the tabs of the game take turns,
// so two tabs saving at once leave one whole file. Saves that come while one
// is being copied are copied together after it.
(function () {
  var running = false;
  var again = false;
  function syncOnce(done) {
    FS.syncfs(false, function (err) {
      if (err) console.warn('tressidor: the game could not be saved in the browser (' + err + ')');
      done();
    });
  }
  function run() {
    running = true;
    again = false;
    var finish = function () {
      running = false;
      if (again) run();
      else if (Module.onSaved) Module.onSaved();
    };
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      navigator.locks.request('tressidor-saves', function () {
        return new Promise(function (resolve) { syncOnce(resolve); });
      }).then(finish, finish);
    } else {
      syncOnce(finish);
    }
  }
  Module.tressidorPersist = function () {
    if (ENVIRONMENT_IS_NODE) return;  // NODEFS writes through already
    if (running) again = true;
    else run();
  };
  Module.savesPending = function () { return running; };
})();
