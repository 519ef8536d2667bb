// The page around the game: the loading bar, the first tap (full screen,
// landscape, sound), the gestures a browser would take for itself, and the
// message where the game cannot run. The game itself is tressidor.js.
(function () {
  'use strict';

  var portuguese = /^pt\b/i.test(navigator.language || '');
  var text = portuguese ? {
    loading: 'Carregando',
    turn: 'Vire o telefone de lado para jogar',
    noWebgl: 'Este navegador não oferece WebGL 2, que o jogo precisa para desenhar. ' +
             'Abra-o num Chrome, Firefox, Edge ou Safari recente, com a aceleração gráfica ligada.',
    failed: 'O jogo não pôde começar: '
  } : {
    loading: 'Loading',
    turn: 'Turn your phone sideways to play',
    noWebgl: 'This browser does not offer WebGL 2, which the game needs to draw. ' +
             'Open it in a recent Chrome, Firefox, Edge or Safari, with graphics acceleration on.',
    failed: 'The game could not start: '
  };

  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var turn = document.getElementById('turn');
  var problem = document.getElementById('problem');
  document.getElementById('turn-text').textContent = text.turn;
  statusLine.textContent = text.loading;

  function showProblem(message) {
    loading.hidden = true;
    problem.textContent = message;
    problem.hidden = false;
  }

  // The game draws with WebGL 2; without it there is only the message.
  function hasWebgl2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // The address may choose the first scene, the quality and the language
  // (?scene=1&quality=low&lang=pt); anything else in it is ignored.
  function gameArguments() {
    // The saved files live in the folder kept in the browser's storage.
    var args = ['--data-dir', '/save'];
    var query = new URLSearchParams(location.search);
    var checks = { scene: /^[A-Za-z0-9_]{1,32}$/, quality: /^(low|beautiful)$/, lang: /^(en|pt)$/ };
    Object.keys(checks).forEach(function (name) {
      var value = query.get(name);
      if (value !== null && checks[name].test(value)) args.push('--' + name, value);
    });
    return args;
  }

  // ---- Gestures: the page never scrolls, zooms or selects under a finger.
  var stop = function (e) { e.preventDefault(); };
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('selectstart', stop);
  document.addEventListener('contextmenu', stop);
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  // ---- An upright phone is asked to turn sideways.
  var upright = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  function showTurn() { turn.hidden = !upright.matches; }
  if (upright.addEventListener) upright.addEventListener('change', showTurn);
  showTurn();

  // ---- The first taps. Browsers start sound and the full screen only from
  // a gesture; a tap made while the game is still loading is kept and
  // starts the game when it comes (it used to be lost: nothing listened).
  var started = false;
  var tapWhileLoading = false;
  var wentFullScreen = false;
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function resumeAudio() {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running' && ctx.resume) ctx.resume().catch(function () {});
  }
  function goFullScreen() {
    if (wentFullScreen) return;
    wentFullScreen = true;
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      var done = request.call(root, { navigationUI: 'hide' });
      var lock = function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      };
      if (done && done.then) done.then(lock, function () {});
      else lock();
    } catch (e) { /* the browser keeps its window */ }
  }
  function onGesture(e) {
    if (e.type === 'keydown' && e.repeat) return;
    goFullScreen();
    resumeAudio();
    if (!started && e.type !== 'keydown') tapWhileLoading = true;
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, onGesture, { capture: true, passive: true });
  });

  // ---- The game.
  if (!hasWebgl2()) {
    showProblem(text.noWebgl);
    window.tressidor = { ready: false, webgl2: false };
    return;
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: gameArguments(),
    saveFolder: '/save',
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    setStatus: function (s) {
      // "Downloading data... (loaded/total)" while the data arrives.
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(s || '');
      if (m && +m[2] > 0) fill.style.width = Math.min(100, 100 * m[1] / m[2]).toFixed(1) + '%';
    },
    onGameStarted: function () {
      started = true;
      fill.style.width = '100%';
      loading.hidden = true;
      canvas.focus();
      if (tapWhileLoading) Module._tressidor_request_start();
      resumeAudio();
    },
    onAbort: function (what) { showProblem(text.failed + what); }
  };

  // What the browser tests (and a curious player) can read of the game.
  window.tressidor = {
    webgl2: true,
    get ready() { return started; },
    state: function () { return started ? JSON.parse(Module.UTF8ToString(Module._tressidor_state())) : null; },
    readSave: function (name) {
      try {
        return Module.FS.readFile('/save/' + name, { encoding: 'utf8' });
      } catch (e) {
        return null;
      }
    },
    savesPending: function () { return Module.savesPending ? Module.savesPending() : false; }
  };

  var script = document.createElement('script');
  script.src = 'tressidor.js';
  script.onerror = function () { showProblem(text.failed + 'tressidor.js'); };
  document.body.appendChild(script);
})();
