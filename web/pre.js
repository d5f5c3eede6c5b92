// Runs before the game's main(). The saved progress (and the rebuildable
// navigation cache) live in IndexedDB, mounted where SDL's per-user folder is
// (/libsdl/...), and are read back before main() starts.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  ENV['XDG_CACHE_HOME'] = '/libsdl/cache';
  addRunDependency('saved-progress');
  FS.syncfs(true, function (error) {
    if (error) console.error('Cannot read the saved progress from IndexedDB: ' + error);
    removeRunDependency('saved-progress');
  });
});

// Called by the game after every save. syncfs must not overlap itself, so a
// save during a flush asks for one more flush after it.
(function () {
  var flushing = false;
  var again = false;
  Module['storeFlushes'] = 0;
  Module['storeBusy'] = function () { return flushing || again; };
  // A tab being hidden or closed gets one more flush, in case a save's own
  // flush is still on its way.
  var flushOnLeave = function () {
    if (document.visibilityState === 'hidden') Module['persistStore']();
  };
  document.addEventListener('visibilitychange', flushOnLeave);
  window.addEventListener('pagehide', function () { Module['persistStore'](); });
  Module['persistStore'] = function () {
    if (flushing) {
      again = true;
      return;
    }
    flushing = true;
    FS.syncfs(false, function (error) {
      flushing = false;
      if (error) console.error('Cannot write the saved progress to IndexedDB: ' + error);
      else Module['storeFlushes']++;
      if (again) {
        again = false;
        Module['persistStore']();
      }
    });
  };
})();

// The device's roll for the tilt scheme, read by the game every frame
// (NaN until the device has said anything): the screen's up as the device
// sees it, turned by the screen's own orientation, and its lean to the side in
// degrees, clockwise positive. Where the browser asks for permission, the
// first touch asks.
(function () {
  Module['gameTilt'] = NaN;
  window.addEventListener('deviceorientation', function (e) {
    if (e.beta === null || e.gamma === null) return;
    var b = e.beta * Math.PI / 180;
    var g = e.gamma * Math.PI / 180;
    var ux = -Math.cos(b) * Math.sin(g);
    var uy = Math.sin(b);
    var turned = screen.orientation ? screen.orientation.angle : (window.orientation || 0);
    var t = turned * Math.PI / 180;
    var sx = ux * Math.cos(t) - uy * Math.sin(t);
    var sy = ux * Math.sin(t) + uy * Math.cos(t);
    Module['gameTilt'] = Math.atan2(-sx, sy) * 180 / Math.PI;
  });
  if (typeof DeviceOrientationEvent !== 'undefined' &&
      typeof DeviceOrientationEvent.requestPermission === 'function') {
    var ask = function () {
      window.removeEventListener('touchend', ask);
      DeviceOrientationEvent.requestPermission().catch(function () {});
    };
    window.addEventListener('touchend', ask);
  }
})();
