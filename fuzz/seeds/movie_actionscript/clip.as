onClipEvent (load) { this._x = 5; }
