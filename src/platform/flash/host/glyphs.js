"use strict";

// Ruffle draws each letter in each frame with drawImage, from an atlas of large white glyphs and through a tinting
// filter. Without a GPU, every such call asks the program's GUI thread whether there is one by now, and a paragraph
// slows a video to a few frames a second. Here each glyph is tinted once and painted as a pattern, which asks nothing.

const glyphsOfAtlas = new WeakMap();

// Once the atlas is full, Ruffle puts new glyphs where old ones were, into the same canvas. So whatever changes a
// canvas drops the glyphs cut from it, and they are cut again from what it holds now.
for (const canvasClass of [HTMLCanvasElement, OffscreenCanvas]) {
    for (const size of ["width", "height"]) {
        const {get, set} = Object.getOwnPropertyDescriptor(canvasClass.prototype, size);
        Object.defineProperty(canvasClass.prototype, size, {
            get, set(value) {
                glyphsOfAtlas.delete(this);
                set.call(this, value);
            }, configurable: true, enumerable: true
        });
    }
}
for (const contextClass of [CanvasRenderingContext2D, OffscreenCanvasRenderingContext2D]) {
    for (const name of ["putImageData", "drawImage", "clearRect", "fillRect", "strokeRect", "fillText", "strokeText",
        "fill", "stroke", "reset"]) {
        const change = contextClass.prototype[name];
        if (change) contextClass.prototype[name] = function (...args) {
            glyphsOfAtlas.delete(this.canvas);
            return change.apply(this, args);
        };
    }
}

const drawImageAsAsked = CanvasRenderingContext2D.prototype.drawImage;

/** `matrix` holds the values of an feColorMatrix that only scales and offsets each channel; empty for no tint. */
function cutGlyph(atlas, x, y, width, height, matrix) {
    const pixels = atlas.getContext("2d").getImageData(x, y, width, height);
    if (matrix) {
        const values = matrix.split(" ").map(Number);
        pixels.data.forEach((level, i) => {
            const channel = i % 4;
            pixels.data[i] = level * values[6 * channel] + 255 * values[5 * channel + 4];
        });
    }
    const glyph = new OffscreenCanvas(width, height);
    const context = glyph.getContext("2d");
    context.putImageData(pixels, 0, 0);
    return context.createPattern(glyph, "no-repeat");
}

function findGlyph(atlas, ...description) {
    if (!glyphsOfAtlas.has(atlas)) glyphsOfAtlas.set(atlas, new Map());
    const glyphs = glyphsOfAtlas.get(atlas);
    const key = description.join();
    if (!glyphs.has(key)) glyphs.set(key, cutGlyph(atlas, ...description));
    return glyphs.get(key);
}

CanvasRenderingContext2D.prototype.drawImage = function (image, ...place) {
    // Pictures and video frames are drawn whole; only a glyph is a part of its image.
    const [x, y, width, height, ...target] = place;
    const isGlyph = target.length === 4 && width > 0 && height > 0 && width < image.width && height < image.height;
    if (!isGlyph) return drawImageAsAsked.call(this, image, ...place);

    const tint = this.filter === "none" ? null : this.canvas.getRootNode().querySelector("feColorMatrix");
    this.save();
    this.filter = "none";
    // The glyphs shrink to a fifth of their size, at which plain smoothing drops thin strokes.
    this.imageSmoothingEnabled = true;
    this.imageSmoothingQuality = "medium";
    this.fillStyle = findGlyph(image, x, y, width, height, tint?.getAttribute("values"));
    this.transform(target[2] / width, 0, 0, target[3] / height, target[0], target[1]);
    this.fillRect(0, 0, width, height);
    this.restore();
};
