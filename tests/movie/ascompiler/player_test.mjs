import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {after, before, describe, it} from "node:test";
import {launchBrowser, until} from "../../support/web/browser.mjs";
import {FlashPage} from "../../support/web/flash_page.mjs";
import {buildFolder, tempFolder} from "../../support/web/locations.mjs";
import {serve} from "../../support/web/server.mjs";

// Each script traces what it computes; the player's traces must be exactly these. Every script is compiled with
// and without register locals and DefineFunction2, and the script of slash paths in the first version's mode.
const SCRIPTS = [
    {
        name: "operators and their conversions",
        source: `
            trace(1 + 2 * 3); trace("3" + 4); trace("3" - 1); trace(7 % 3); trace(-7 / 2); trace(1 / 0);
            trace(5 & 3); trace(5 | 3); trace(5 ^ 3); trace(~5); trace(1 << 4); trace(-16 >> 2); trace(-16 >>> 28);
            trace("abc" < "abd"); trace(2 > 10); trace("2" > "10"); trace(null == undefined); trace(null === undefined);
            trace("a" add "b"); trace("x" eq "x"); trace("b" gt "a"); trace(0x1F + 010); trace(.5 + 1e1);
            trace(true && "yes"); trace(0 || "no"); trace(!0); trace(typeof "s"); trace(3 <> 4); trace(4294967296 + 1);
            trace(1 > 2 ? "y" : "n"); trace(a - b - c); trace(10 - 4 - 3);`,
        traces: ["7", "34", "2", "1", "-3.5", "Infinity", "1", "7", "6", "-6", "16", "-4", "15", "true", "false",
            "true", "true", "false", "ab", "true", "true", "39", "10.5", "yes", "no", "true", "string", "true",
            "4294967297", "n", "NaN", "3"],
    },
    {
        name: "closures over locals and parameters, and nested functions",
        source: `
            function counter() { var n = 0; return function () { n++; return n; }; }
            var next = counter(); next(); trace(next());
            function adder(k) { return function (x) { return x + k; }; }
            var add5 = adder(5); trace(add5(10));
            function outer(a) { var inner = function (b) { return a * b; }; return inner(3) + inner(4); }
            trace(outer(2));
            function args() { return arguments.length + ":" + arguments[1]; }
            trace(args("p", "q", "r"));`,
        traces: ["2", "15", "14", "3:q"],
    },
    {
        name: "switch with fall-through and default in the middle",
        source: `
            function sw(x) {
                var out = "";
                switch (x) { case 1: out += "1"; case 2: out += "2"; break; default: out += "d"; case 3: out += "3"; }
                return out;
            }
            trace(sw(1)); trace(sw(2)); trace(sw(3)); trace(sw(9));
            switch ("b") { case "a": trace("no"); break; case "b": trace("b matched"); }`,
        traces: ["12", "2", "3", "d3", "b matched"],
    },
    {
        name: "loops, break and continue",
        source: `
            var s = ""; for (var i = 0; i < 5; i++) { if (i == 1) continue; if (i == 4) break; s += i; } trace(s);
            var o = {a: 1, b: 2, c: 3}; var sum = 0; for (var k in o) { sum += o[k]; } trace(sum);
            var keys = 0; for (k in o) { keys++; break; } trace(keys);
            var j = 0; do { j++; } while (j < 3); trace(j);
            var w = 10; while (w > 7) w--; trace(w);
            var t = 0;
            for (var m = 0; m < 3; m++) { switch (m) { case 1: continue; default: t += 10; } t += 1; }
            trace(t);
            function countKeys(obj) { var n = 0; for (var key in obj) { if (key == "zz") continue; n++; } return n; }
            trace(countKeys({x: 1, y: 2, zz: 3}));
            function firstKey(obj) { for (var key in obj) { return "found"; } return "none"; }
            trace(firstKey({}));`,
        traces: ["023", "6", "1", "3", "7", "22", "2", "none"],
    },
    {
        name: "try, catch, finally and throw",
        source: `
            function risky(v) { if (v > 1) throw "too big " + v; return v; }
            try { trace(risky(1)); trace(risky(5)); trace("not here"); }
            catch (e) { trace("caught " + e); }
            finally { trace("finally"); }
            try { throw {code: 7}; } catch (err:Object) { trace("code " + err.code); }`,
        traces: ["1", "caught too big 5", "finally", "code 7"],
    },
    {
        name: "with, delete, typeof and instanceof",
        source: `
            var p = {x: 1, y: 2}; with (p) { trace(x + y); x = 10; } trace(p.x);
            delete p.x; trace(p.x); trace(typeof p.x);
            function Pt() {} var q = new Pt(); trace(q instanceof Pt); trace(q instanceof Array);
            trace(typeof q); trace(typeof Pt); trace(typeof undefined); trace(typeof void 0);`,
        traces: ["3", "10", "undefined", "undefined", "true", "false", "object", "function", "undefined",
            "undefined"],
    },
    {
        name: "objects, arrays, constructors and assignments",
        source: `
            var three = new Array(3); var two = new Array(1, 2); trace(three.length); trace(two.length); trace([4, 5, 6][1]);
            trace(typeof new String("ab")); trace(new Number("5") + 1); trace(String(5) + 1); trace(Number("7") + 1);
            var arr = [1, 1, 1]; var idx = 0; arr[idx++] += 5; trace(arr + " " + idx);
            function twice() { var a = [1, 1, 1]; var i = 0; a[i++] += 5; a[i++]++; return a + "/" + i; }
            trace(twice());
            var o = {v: 1}; o.v += 2; o.v *= 3; trace(o.v); trace(o.v++); trace(++o.v);
            var x = y = 4; trace(x + y);
            zz = 9; trace(eval("zz")); eval("yy") = 2; trace(yy);
            function Box(v) { this.v = v; } Box.prototype.get = function () { return this.v; };
            var box = new Box(8); trace(box.get());
            trace(length("abcd")); trace(substring("abcdef", 2, 3)); trace(chr(65) + ord("a")); trace(int(3.7));`,
        traces: ["3", "2", "5", "object", "6", "51", "8", "6,1,1 1", "6,2,1/2", "9", "9", "11", "8", "9", "2",
            "8", "4", "bcd", "A97", "3"],
    },
    {
        name: "precedence, associativity and conversions",
        source: `
            trace(2 + 3 * 4 - 1); trace(1 - 2 - 3); trace(2 * 3 % 4); trace(8 / 4 / 2); trace(1 + 2 << 1);
            trace(5 & 3 == 3); trace(1 | 2 ^ 3 & 4); trace(!true == false); trace(-2 * -3); trace(typeof 1 + "x");
            trace(true ? 1 : false ? 2 : 3); trace(false ? 1 : true ? 2 : 3); trace(1 < 2 == true); trace(2 > 1 > 0);
            trace(3 >= 3); trace(2 <= 1); var x = 5; x -= 2 - 1; trace(x); x = 2; x *= 3 + 1; trace(x);
            x = 10; x %= 4; trace(x); var i = 0; trace(i++ + ++i); trace("5" * "2"); trace(true + 1);
            trace("a" + 1 + 2); trace(1 + 2 + "a"); trace("10" < "9"); trace("10" < 9); trace(7 / 2 | 0);
            trace(-7 % 3); trace(0x7FFFFFFF + 1); trace(typeof null); trace(!""); trace(!"a");
            var s = "a"; s += 1 + 2; trace(s); var p = 1; var q = p = 4; trace(p + q); trace(2 - -2);
            var k = 1; k = k++ + k; trace(k); var m = [1, 2]; var n = 0; m[n] = n = 1; trace(m + " " + n);
            trace(1 || 0 && 0); trace(2 + 3 == 5); trace(1 == 1 && 2 == 2); trace(3 & 1 | 4); trace(6 - 2 - 1 + 3);
            trace(2 * 3 + 4 * 5); trace(1 << 2 + 1); trace(typeof typeof 1); trace(!!1); trace(~~3.7);
            var y = 1; y += y += 2; trace(y); var tt = 1 > 0 ? "a" : "b"; trace(tt); trace(8 >> 1 >> 1);
            trace(!0 + 1); trace(~1 + 1); trace(0 || 1 ? "t" : "f"); var ii = 0; while (ii++ < 3) {} trace(ii);
            var oa = {a: 1}; trace(++oa["a"] * 2); trace(-oa.a * 2); trace(typeof oa.a == "number");`,
        traces: ["13", "-4", "2", "1", "6", "1", "3", "true", "6", "numberx", "1", "2", "true", "true", "true",
            "false", "4", "8", "2", "2", "10", "2", "a12", "3a", "true", "false", "3", "-1", "2147483648", "null",
            "true", "false", "a3", "8", "4", "3", "1,2 1", "1", "true", "true", "5", "6", "26", "8", "string", "true",
            "3", "4", "a", "2", "2", "-1", "t", "4", "4", "-4", "true"],
    },
    {
        name: "stack discipline of early exits, and closures over registers",
        source: `
            function f(o) { for (var k in o) { return "k"; } return "none"; } trace("<" + f({a: 1, b: 2}) + f({}));
            function g(x) { switch (x) { case 1: return "one"; default: return "other"; } } trace("<" + g(1) + g(2));
            function t() { try { return "try"; } finally { trace("fin"); } } trace(t());
            try { try { throw 1; } catch (e) { throw e + 1; } } catch (e2) { trace(e2); }
            function mk() { var a = 1; var h = function () { return a; }; a = 2; return h; } var mh = mk(); trace(mh());
            function u() { var gg = function () { return v; }; var v = 3; return gg(); } trace(u());
            function pr(x) { var ff = function () { return x * 2; }; x = 5; return ff(); } trace(pr(1));
            function oo() { var helper = function (n) { return n + 1; }; var gg = function () { return helper(1); };
                return gg(); } trace(oo());
            function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); } trace(fact(5));
            var ob = {n: 1}; ob.n++; ++ob.n; ob["n"] += 1; trace(ob.n);
            for (var i2 = 0, j2 = 10; i2 < j2; i2++, j2--) {} trace(i2 + ":" + j2);
            var q2 = 0; var c2 = 0; do { q2++; if (q2 % 2) continue; c2++; } while (q2 < 6); trace(c2);
            var hits = 0; for (var a1 = 0; a1 < 3; a1++) { for (var b1 = 0; b1 < 3; b1++) { if (b1 == 1) break; hits++; } }
            trace(hits); switch ("1") { case 1: trace("loose"); }
            var od = new Object; trace(typeof od); var dd = new Date(); trace(typeof dd); trace([] instanceof Array);
            function cnt() { var c = 0; for (var w in {a: 1, b: 2}) { switch (w) { case "a": continue; } c++; } return c; }
            trace(cnt());
            function rec() { var fib = function (n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }; return fib(10); }
            trace(rec());
            function sh(a) { var ff = function (a) { var gg = function () { return a; }; return gg(); }; return ff(5) + a; }
            trace(sh(1));
            function th() { this.v = 4; var me = this; var gg = function () { return me.v + arguments.length; };
                return gg(1, 2); } var tho = {m: th}; trace(tho.m());
            function ups(n) { var st = []; for (var ii = 0; ii < n; ii++) { st.push(ii * ii); } return st.join("-"); }
            trace(ups(4)); var e3 = 2; e3 <<= 3; e3 |= 1; e3 ^= 3; e3 >>= 1; trace(e3); trace(-(-3) + 2);
            function ct() { var e = 0; try { throw 5; } catch (e) { return e; } } trace(ct());
            function ct2() { try { throw 6; } catch (err) { return err + 1; } } trace(ct2());
            function ct3() { var r = ""; for (var i = 0; i < 3; i++) { try { if (i == 1) break; r += i; }
                finally { r += "f"; } } return r; } trace("<" + ct3());
            var r4 = ""; for (var i4 = 0; i4 < 4; i4++) { try { if (i4 % 2) continue; r4 += i4; } catch (e4) {}
                r4 += "."; } trace(r4);
            var r5 = ""; for (var i5 = 0; i5 < 3; i5++) { try { throw i5; } catch (e5) { if (e5 == 1) break; r5 += e5; } }
            trace(r5);
            var r6 = ""; for (var i6 = 0; i6 < 3; i6++) { switch (i6) { case 1: try { try { continue; } finally { r6 += "a"; } }
                finally { r6 += "b"; } } r6 += i6; } trace(r6);
            var r7 = ""; var w7 = 0; while (true) { w7++; try { if (w7 > 2) break; } catch (e7) {} r7 += w7; } trace(r7);
            var r8 = ""; var o8 = {v: "x"}; for (var i8 = 0; i8 < 4; i8++) { with (o8) { if (i8 == 1) continue;
                if (i8 == 3) break; r8 += v; } r8 += i8; } trace(r8);
            function wr(o) { with (o) { return v + "!"; } } trace("<" + wr({v: 1}));`,
        traces: ["<knone", "<oneother", "fin", "try", "2", "2", "3", "10", "2", "120", "4",
            "5:5", "3", "3", "loose", "object", "object", "true", "1", "55", "6", "6", "0-1-4-9", "9", "5", "5", "7", "<0ff", "0.2.", "0", "0ab2", "12", "x0x2", "<1!"],
    },
    {
        name: "the player's own classes and functions",
        source: `
            trace(Math.floor(2.7)); trace(Math.max(1, 3)); var d = new Date(2000, 0, 1); trace(d.getFullYear());
            trace(String.fromCharCode(72)); var s = "abc"; trace(s.toUpperCase()); trace(s.split("b").length);
            trace(Number(true)); trace(parseInt("12px")); trace(isNaN("x")); trace(typeof _root); trace(Math.PI > 3);
            var a = new Array(); a.push(1); a[5] = 2; trace(a.length); trace(a[5]);
            trace(_root instanceof MovieClip); trace(typeof MovieClip);`,
        traces: ["2", "3", "2000", "H", "ABC", "2", "1", "12", "true", "movieclip", "true", "6", "2", "true",
            "function"],
    },
    {
        name: "a class hierarchy on a class path, with an interface, statics, accessors, an import and an include",
        source: `
            import zoo.*;
            var d = new Dog("Rex"); trace(d.speak()); trace(d.title); d.title = "Max"; trace(d.speak());
            trace(d instanceof Animal); trace(d instanceof zoo.Speaker); trace(Animal.total()); trace(Animal.census);
            var a = new zoo.Animal("Cat"); trace(a.speak()); trace(zoo.Animal.count); trace(d.tricks());`,
        traces: ["Rex makes woof", "the Rex", "Max makes woof", "true", "true", "1", "count=1",
            "Cat makes a sound", "2", "3"],
        args: ["--classpath", "classes"],
    },
    {
        name: "a subclass calling its superclass, with accessors and a constructor of its own or none",
        source: `
            import zoo.Puppy;
            var p = new Puppy("Bo", 2); trace(p.speak()); trace(p.age); p.age = 3; trace(p.age); trace(p.older());
            trace(Puppy.born); Puppy.born = 5; trace(zoo.Puppy.made); trace(p instanceof zoo.Dog);
            trace(p instanceof zoo.Speaker); var q = new zoo.Pup(); trace(q.speak()); trace(typeof zoo.Pup);`,
        traces: ["[Bo makes woof]", "2", "6", "14", "1", "5", "true", "true", "undefined makes yip", "function"],
        args: ["--classpath", "classes"],
    },
    {
        name: "a class that names itself, its superclass and its imports inside its own methods",
        source: `
            import kit.Single; import kit.Twin;
            trace(Single.instance() == Single.instance()); trace(Single.instance().serial);
            var c = Counter.make(); new Counter(); trace(Counter.count()); trace(c instanceof Counter);
            trace(Twin.pair());`,
        traces: ["true", "1", "2", "true", "1/2/true/true"],
        args: ["--classpath", "classes"],
    },
    {
        name: "an include that includes",
        source: `#include "inc/first.as"\ntrace("main");`,
        traces: ["first", "second", "first again", "main"],
    },
    {
        name: "a compound assignment with side effects in a function whose locals take every register",
        source: `
            function crowded(a, i) {
                ${Array.from({length: 260}, (_, n) => `var v${n} = ${n};`).join(" ")}
                a[i++] += v249; return a[0] + ":" + i + ":" + v0 + ":" + v259;
            }
            trace(crowded([1], 0));`,
        traces: ["250:1:0:259"],
    },
    {
        name: "more strings than the constant pool has room for, some in one array literal with numbers",
        source: `
            var big = [${Array.from({length: 200}, (_, n) => `"${String(n).padStart(3, "0")}${"x".repeat(997)}"`)}];
            trace(big.length); trace(big[0].substr(0, 3) + big[199].substr(0, 3)); trace(big.join("").length);
            var mixed = [${Array.from({length: 6000}, (_, n) => n + 70000)},
                ${Array.from({length: 60}, () => `"${"y".repeat(999)}"`)}];
            var sum = 0; for (var i = 0; i < 6000; i++) sum += mixed[i]; trace(mixed.length + ":" + sum);
            trace(mixed[6059].length);
            ${Array.from({length: 4000}, (_, n) => `name_of_a_variable_${n} = ${n};`).join(" ")}
            trace(name_of_a_variable_0 + name_of_a_variable_3999);
            function last() { var local_of_the_function = name_of_a_variable_3998; return local_of_the_function; }
            trace(last());`,
        traces: ["200", "000199", "200000", "6060:437997000", "999", "3999", "3998"],
    },
    {
        name: "the first version's operators and paths",
        source: `
            a = 7; b = a * 2 + 1; trace(b); trace(b % 4); c = "x" add b; trace(c);
            if (b > 10) trace("big"); n = 0; while (n < 3) { n++; } trace(n);
            /:v = 5; trace(/:v); trace(_root.v); _root.v += 2; trace(v);
            switch (n) { case 2: trace("two"); case 3: trace("three"); default: trace("any"); }
            if (1 == 1) trace("equal"); s = "ab"; if (s eq "ab") trace("same"); if (s ne "ab") trace("differs");`,
        traces: ["15", "3", "x15", "big", "3", "5", "5", "7", "three", "any", "equal", "same"],
        flash4Only: true,
    },
];

const VARIANTS = [[], ["--no-registers"], ["--function1"], ["--no-registers", "--function1"]];
const END = "end of script";

const folder = tempFolder();
const site = await serve(folder);
const browser = await launchBrowser();
after(() => browser.close());
let page;
const traces = [];

before(async () => {
    fs.cpSync(path.join(import.meta.dirname, "scripts"), folder, {recursive: true});
    page = await FlashPage.open(browser, site);
    page.page.on("console", message => {
        const found = /log_adapter\.rs:\d+%c ([\s\S]*) color: whitesmoke/.exec(message.text());
        if (found) traces.push(found[1]);
    });
    await page.page.evaluate(() => { window.RufflePlayer.config = {logLevel: "info"}; });
});

/** Plays a movie and answers its traces up to the last one expected, `last`. */
async function play(file, last) {
    traces.length = 0;
    await page.show(file, 200, 200);
    await until(`"${last}" in ${file}`, () => traces.includes(last));
    return traces.slice(0, traces.indexOf(last));
}

function compile(source, name, options) {
    const input = path.join(folder, `${name}.as`);
    fs.writeFileSync(input, `${source}\ntrace("${END}");\n`);
    execFileSync(path.join(buildFolder, "tools/as-compile"), [...options, input, path.join(folder, `${name}.swf`)],
        {cwd: folder});
    return `${name}.swf`;
}

SCRIPTS.forEach((script, number) => {
    describe(script.name, () => {
        const variants = script.flash4Only ? [["--flash4"], ["--flash4", "--version", "4"]] : VARIANTS;
        for (const variant of variants) {
            it(`gives its traces compiled with [${variant.join(" ")}]`, async () => {
                const file = compile(script.source, `script${number}${variant.join("")}`,
                    [...variant, ...(script.args ?? [])]);
                assert.deepEqual(await play(file, END), script.traces);
            });
        }
    });
});

describe("frame scripts and event handlers", () => {
    for (const version of ["4", "8"]) {
        it(`go to literal and computed frames and answer clip and button events in version ${version}`, async () => {
            execFileSync(path.join(buildFolder, "tests/ascompiler-events"), [version, path.join(folder, "events.swf")]);
            traces.length = 0;
            await page.show("events.swf", 200, 200);
            await until("the clip's first frame", () => traces.includes("clip enterFrame"));
            await page.mouse.move(150, 150);
            await until("the roll over", () => traces.includes("button rollOver"));
            await page.mouse.down();
            await until("the press", () => traces.includes("button 1"));
            await page.mouse.up();
            await until("the release", () => traces.includes("button 2"));
            assert.deepEqual(traces.filter(line => line.startsWith("frame")), ["frame 1", "frame 3", "frame 5"]);
            assert.ok(traces.includes("clip load mover"));
        });
    }
});
