// The page side of the browser back end: the player's data folder kept in IndexedDB, a lock so
// that a second tab does not play over the first one's files, and the page events html5.h does
// not offer. Linked with --js-library; the C++ side is src/engine/web/Storage.cpp and Backend.cpp.

mergeInto(LibraryManager.library, {
  // The data folder lives in memory (emscripten's file system) and is copied to IndexedDB after
  // every file written in it is closed or renamed into place, and when the page is hidden. A copy
  // under way when another write lands is followed by one more, so the last state always reaches
  // the database. Module.dataFolder shows the counts (tests and the page read them).
  $WebStorage__deps: ['$FS', '$IDBFS'],
  $WebStorage: {
    folder: '',
    writes: 0,
    persisted: 0,
    copying: false,
    again: false,
    timer: 0,
    error: '',
    inFolder: function(path) {
      var f = WebStorage.folder;
      return !!f && typeof path === 'string' && (path === f || path.indexOf(f + '/') === 0);
    },
    // Every write of the engine's stores ends in a close (appends) or a rename (atomic
    // replaces); both are seen here, after the fact, and the copy starts once the C++ code that
    // wrote has returned to the browser.
    watchWrites: function() {
      var close = FS.close;
      FS.close = function(stream) {
        var wrote = stream && (stream.flags & 3) !== 0 && WebStorage.inFolder(stream.path);
        var result = close.apply(this, arguments);
        if (wrote) WebStorage.changed();
        return result;
      };
      var rename = FS.rename;
      FS.rename = function(from, to) {
        var result = rename.apply(this, arguments);
        if (WebStorage.inFolder(to)) WebStorage.changed();
        return result;
      };
    },
    changed: function() {
      WebStorage.writes++;
      if (!WebStorage.timer) WebStorage.timer = setTimeout(WebStorage.persist, 0);
    },
    persist: function() {
      if (WebStorage.timer) {
        clearTimeout(WebStorage.timer);
        WebStorage.timer = 0;
      }
      if (!WebStorage.folder) return;
      if (WebStorage.copying) {
        WebStorage.again = true;
        return;
      }
      WebStorage.copying = true;
      var upTo = WebStorage.writes;
      FS.syncfs(false, function(err) {
        WebStorage.copying = false;
        if (err) {
          WebStorage.error = String(err);
          console.warn('could not keep the data folder in the browser: ' + err);
        } else {
          WebStorage.persisted = upTo;
          WebStorage.error = '';
        }
        if (WebStorage.again || WebStorage.persisted < WebStorage.writes) {
          WebStorage.again = false;
          WebStorage.persist();
        }
      });
    },
  },

  // Mounts `folder` from IndexedDB and calls back `done(context, ok, message)` once its files
  // are in place. A second tab of the same page is refused (ok = 0, message says why). Without
  // IndexedDB (a private window, a page opened from a file) the folder stays in memory: ok = 1
  // with a message, and the game plays without keeping progress.
  web_storage_mount__deps: ['$WebStorage', '$FS', '$IDBFS', 'malloc', 'free'],
  web_storage_mount: function(folderPtr, lockPtr, done, context) {
    var folder = UTF8ToString(folderPtr);
    var lockName = UTF8ToString(lockPtr);
    Module['dataFolder'] = WebStorage;
    function finish(ok, message) {
      var bytes = lengthBytesUTF8(message) + 1;
      var text = _malloc(bytes);
      stringToUTF8(message, text, bytes);
      {{{ makeDynCall('viii', 'done') }}}(context, ok, text);
      _free(text);
    }
    function mount() {
      try {
        FS.mkdirTree(folder);
      } catch (e) {
      }
      if (typeof indexedDB === 'undefined') {
        finish(1, 'this browser keeps no data for the page; progress lasts until it is closed');
        return;
      }
      FS.mount(IDBFS, {}, folder);
      FS.syncfs(true, function(err) {
        if (err) {
          finish(1, 'the saved game could not be read from the browser (' + err + '); progress lasts until the page is closed');
          return;
        }
        WebStorage.folder = folder;
        WebStorage.watchWrites();
        finish(1, '');
      });
    }
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      navigator.locks.request(lockName, {ifAvailable: true}, function(lock) {
        if (!lock) {
          finish(0, 'the page is already open in another tab of this browser');
          return undefined;
        }
        mount();
        // Held while the page lives.
        return new Promise(function() {});
      });
    } else {
      mount();
    }
  },

  web_storage_persist__deps: ['$WebStorage'],
  web_storage_persist: function() {
    WebStorage.persist();
  },

  // pagehide is the last event a closing, reloading or navigating page reliably gets (phones
  // included); html5.h has no callback for it.
  web_on_page_hide: function(callback, context) {
    window.addEventListener('pagehide', function() {
      {{{ makeDynCall('vi', 'callback') }}}(context);
    });
    window.addEventListener('pageshow', function(e) {
      // Back from the browser's page cache after a quit: start afresh from the saved files.
      if (e.persisted) location.reload();
    });
  },

  // What the page's sound device is doing, for the page and its tests: the Web Audio context's
  // state ('running' once a gesture let it start) and how many clips it has started.
  web_sound_report__deps: ['$AL'],
  web_sound_report: function(started) {
    var ctx = AL.currentCtx;
    var report = Module['soundReport'] = Module['soundReport'] || {state: 'none', started: 0};
    report.started = started;
    if (ctx && !report.watching) {
      report.watching = true;
      report.state = ctx.audioCtx.state;
      ctx.audioCtx.addEventListener('statechange', function() { report.state = ctx.audioCtx.state; });
    }
  },

  web_open_url: function(urlPtr) {
    var opened = window.open(UTF8ToString(urlPtr), '_blank', 'noopener');
    return opened !== null ? 1 : 0;
  },

  web_vibrate: function(milliseconds) {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(milliseconds);
  },

  // Tells the page what the game is doing: 'frame' once the first frame is drawn, 'quit' when it
  // has stopped, 'error' with a message. The page's Module.onGameEvent(kind, detail) shows it.
  web_page_event: function(kindPtr, detailPtr) {
    var kind = UTF8ToString(kindPtr);
    var detail = UTF8ToString(detailPtr);
    if (Module['onGameEvent']) Module['onGameEvent'](kind, detail);
  },

  // Frame figures for the page and its tests: milliseconds at the 50th and 99th percentile of the
  // last frames (all work inside the frame, game logic alone, and the time between frames), and
  // the frame count.
  web_publish_stats: function(frames, workP50, workP99, logicP50, logicMean, intervalP50, drawCalls) {
    Module['frameStats'] = {
      frames: frames,
      frameWorkMsP50: workP50,
      frameWorkMsP99: workP99,
      frameLogicMsP50: logicP50,
      frameLogicMsMean: logicMean,
      frameIntervalMsP50: intervalP50,
      drawCalls: drawCalls,
    };
  },
});
