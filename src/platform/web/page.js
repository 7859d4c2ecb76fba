// The page's side of the game, run before it starts: the runner's options from the address, the data
// folder on IndexedDB, sound started by the first touch, the back gesture, and the page's hide and unload
// events (a phone's pause and kill).
(function () {
  'use strict';
  // Runner options the address may set: ?autopilot&headless&seed=3&scene=Gameplay&quality=low ...
  var flags = { 'autopilot': true, 'headless': true };
  var valued = { 'scene': true, 'seed': true, 'quality': true, 'time-of-day': true, 'now': true,
                 'frames': true, 'seconds': true };
  var args = ['--data-dir', '/data/groundworks', '--assets', '/assets', '--log', '/tmp/log.txt'];
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (flags[key]) args.push('--' + key);
    else if (valued[key]) args.push('--' + key, value);
  });
  Module['arguments'] = args;
  Module['canvas'] = document.getElementById('canvas');

  // The data folder lives in IndexedDB: read before the game starts, written back after each commit.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('gw-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('Reading the saved game from IndexedDB failed: ' + err);
      removeRunDependency('gw-data');
    });
  });
  var syncing = false, again = false;
  Module['gwSyncs'] = 0;
  Module['gwSyncBusy'] = function () { return syncing || again; };
  Module['gwSyncData'] = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('Saving to IndexedDB failed: ' + err);
      else Module['gwSyncs']++;
      if (again) { again = false; Module['gwSyncData'](); }
    });
  };
  // So the browser does not evict the save under storage pressure.
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(function (granted) {
      console.log('Persistent storage ' + (granted ? 'granted' : 'not granted (the browser may evict the save)'));
    });
  }

  function hidden() {
    if (Module['calledRun'] && Module['_gw_page_hidden']) Module['_gw_page_hidden']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
  window.addEventListener('pagehide', hidden);

  // Browsers start sound only in answer to a gesture, and a touch counts when the finger lifts: every audio
  // context the game makes is resumed at the first gestures that count.
  var contexts = [];
  var Native = window.AudioContext || window.webkitAudioContext;
  if (Native) {
    // Making an audio context holds the page for a while (up to a few hundred milliseconds on a busy
    // machine); the page makes one while the game downloads (web/shell.html), and the game's first takes it.
    var early = Module['earlyAudioContext'];
    var Tracked = function (options) {
      var ctx = early && options === undefined ? early : new Native(options);
      early = null;
      contexts.push(ctx);
      return ctx;
    };
    Tracked.prototype = Native.prototype;
    window.AudioContext = Tracked;
    window.webkitAudioContext = Tracked;
  }
  // The browser's back gesture is the phone's back key; the history entry it takes is added at the first
  // gesture (an entry added before one is skipped by the back button).
  var backReady = false;
  function gesture() {
    contexts.forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
    if (!backReady) {
      backReady = true;
      history.pushState({ groundworks: true }, '');
    }
  }
  ['touchend', 'pointerup', 'keydown', 'click'].forEach(function (type) {
    window.addEventListener(type, gesture, true);
  });
  window.addEventListener('popstate', function () {
    history.pushState({ groundworks: true }, '');
    if (Module['_gw_back_key']) Module['_gw_back_key']();
  });

  // Scene loads are marked on the page's timeline (time to the main menu, for the benchmarks and tests):
  // "scene:NAME" when the scene is loaded, "drawn:NAME" when its first frame has been handed to the browser
  // (the start of the animation frame after the one that drew it).
  function mark(text) {
    var m = /Scene loaded: (\S+)/.exec(text);
    if (!m || !performance.mark) return;
    performance.mark('scene:' + m[1]);
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { performance.mark('drawn:' + m[1]); });
    });
  }
  // The run is over (Exit, or the run's own end): the canvas is cleared and hidden, so the last frame does
  // not stay up looking like a game that stopped answering, and the page says what happened.
  Module['onRunEnded'] = function (status) {
    var canvas = Module['canvas'];
    if (canvas) {
      canvas.width = canvas.width;  // drops the drawing buffer
      canvas.style.visibility = 'hidden';
    }
    var box = document.createElement('div');
    box.id = 'closed';
    var text = document.createElement('p');
    text.textContent = status === 0 ? 'Groundworks has closed.'
                                    : 'Groundworks stopped with an error (exit status ' + status + ').';
    var again = document.createElement('button');
    again.textContent = 'Play again';
    again.addEventListener('click', function () { location.reload(); });
    box.appendChild(text);
    box.appendChild(again);
    document.body.appendChild(box);
  };
  Module['print'] = function (text) { console.log(text); mark(text); };
  Module['printErr'] = function (text) { console.warn(text); mark(text); };
})();
