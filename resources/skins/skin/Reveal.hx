package skin;

/** Eases a panel between hidden and shown over a few frames. **/
class Reveal {
    static inline final FRAMES = 5;

    public var open:Bool;

    var frame:Int;

    public function new(open:Bool) {
        this.open = open;
        frame = open ? FRAMES : 0;
    }

    public function toggle() {
        open = !open;
    }

    /** Moves on by one frame, and answers how much of the panel shows, from 0 to 1. **/
    public function advance():Float {
        frame = Std.int(Paint.clamp(frame + (open ? 1 : -1), 0, FRAMES));
        return (1 - Math.cos(Math.PI * frame / FRAMES)) / 2;
    }
}
