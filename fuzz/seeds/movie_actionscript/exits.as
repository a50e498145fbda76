function f(o) {
    for (var k in o) { switch (k) { case "a": return k; } }
    for (var i = 0; i < 3; i++) {
        try { if (i) continue; try { break; } catch (e) { continue; } finally { i++; } }
        catch (e) { break; }
        switch (i) { case 1: try { continue; } finally { return i; } }
    }
    return "none";
}
