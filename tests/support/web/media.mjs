import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const CODECS = {
    ".flv": ["-c:v", "flv1", "-q:v", "2"],
    ".mp4": ["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"]
};

function ffmpeg(source, options, file) {
    fs.mkdirSync(path.dirname(file), {recursive: true});
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", source, ...options, `file:${file}`]);
}

function colorSource(color, size) {
    return `color=0x${color.toString(16).padStart(6, "0")}:size=${size}:rate=12`;
}

/**
 * Writes an FLV or MP4, by the extension of `file`, that shows each of `colors` (0xRRGGBB) in turn for
 * `secondsEach`. A picture of a player then tells which video it plays and how far it has come.
 * It is silent unless `tone` is set.
 */
export function makeClip(file, {colors, secondsEach = 1, size = "160x90", tone = false}) {
    const sources = colors.map((color, i) => `${colorSource(color, size)}:duration=${secondsEach}[c${i}];`);
    const graph = `${sources.join("")}${colors.map((_, i) => `[c${i}]`).join("")}concat=n=${colors.length}`;
    const sound = tone ? ["-f", "lavfi", "-i", `sine=duration=${colors.length * secondsEach}`] : [];
    ffmpeg(graph, [...sound, ...CODECS[path.extname(file)], "-g", "6"], file);
}

/** Writes a PNG or JPEG of one colour. */
export function makePoster(file, {color, size = "160x90"}) {
    ffmpeg(colorSource(color, size), ["-frames:v", "1", "-update", "1"], file);
}
