// Sets pictures side by side the way a person would: each is cut to what it drew on white and scaled to one square,
// and the pixels whose colours lie apart are counted.

/** The side of the square that pictures are scaled to. */
export const SIDE = 200;
/** Colours closer than this part of the full range count as the same. */
export const FUZZ = 0.25;

/** Runs in the page: the picture cut to what it drew, scaled to SIDE x SIDE, as base64 RGBA. With an `aspect`
 * (width over height, or null for the cut's own), the cut keeps its proportions instead, within a box of that
 * shape as large as the square, at its top left; the answer is then [base64, width, height, the cut's aspect]. */
async function normalizedInPage([source, side, aspect]) {
    let canvas;
    if (source.url) {
        const bitmap = await createImageBitmap(await (await fetch(source.url)).blob());
        canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        canvas.getContext("2d").drawImage(bitmap, 0, 0);
    } else if (source.text) {
        // A picture of the lines as this browser draws them.
        canvas = new OffscreenCanvas(source.width, source.height);
        const context = canvas.getContext("2d");
        context.fillStyle = "#fff";
        context.fillRect(0, 0, source.width, source.height);
        for (const line of source.text) {
            context.font = line.font;
            context.fillStyle = line.color;
            context.textBaseline = "top";
            context.direction = line.direction ?? "ltr";
            context.textAlign = "left";
            context.fillText(line.text, line.x, line.y);
        }
    } else {
        canvas = player.shadowRoot.querySelector("canvas");
    }
    const {width, height} = canvas;
    const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    const paper = i => data[i + 3] < 128 || (data[i] > 245 && data[i + 1] > 245 && data[i + 2] > 245);
    let [left, top, right, bottom] = [width, height, -1, -1];
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x)
            if (!paper(4 * (y * width + x)))
                [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
    const shaped = aspect !== undefined;
    const own = right >= left ? (right - left + 1) / (bottom - top + 1) : 1;
    const box = aspect ?? own;
    const [boxWidth, boxHeight] = shaped ? [Math.max(1, Math.round(side * Math.sqrt(box))),
                                            Math.max(1, Math.round(side / Math.sqrt(box)))]
                                         : [side, side];
    const square = new OffscreenCanvas(boxWidth, boxHeight);
    const context = square.getContext("2d");
    context.fillStyle = "#fff";
    context.fillRect(0, 0, boxWidth, boxHeight);
    if (right >= left) {
        // Transparent paper reads as white.
        const cut = new OffscreenCanvas(right - left + 1, bottom - top + 1);
        const cutContext = cut.getContext("2d");
        cutContext.fillStyle = "#fff";
        cutContext.fillRect(0, 0, cut.width, cut.height);
        cutContext.drawImage(canvas, left, top, cut.width, cut.height, 0, 0, cut.width, cut.height);
        context.imageSmoothingQuality = "high";
        const scale = Math.min(boxWidth / cut.width, boxHeight / cut.height);
        if (shaped) context.drawImage(cut, 0, 0, cut.width * scale, cut.height * scale);
        else context.drawImage(cut, 0, 0, side, side);
    }
    const bytes = context.getImageData(0, 0, boxWidth, boxHeight).data;
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return shaped ? [btoa(text), boxWidth, boxHeight, own] : btoa(text);
}

/**
 * A picture made comparable: `source` is {url} of an image below the page's site, {text, width, height} for lines
 * that the browser draws ({text, font, color, x, y, direction} each, placed by their tops), or {player} for what
 * the player shows.
 */
export async function normalized(page, source) {
    return Buffer.from(await page.evaluate(normalizedInPage, [source, SIDE]), "base64");
}

/**
 * A picture made comparable at a shape of its own, as `normalized` takes its source: cut to what it drew and
 * scaled, keeping its proportions, into a box of `aspect` (width over height; the cut's own when null) that holds as
 * many pixels as the square. The answer is {pixels, width, height, aspect}, the last the cut's own.
 */
export async function normalizedAtShape(page, source, aspect = null) {
    const [data, width, height, own] = await page.evaluate(normalizedInPage, [source, SIDE, aspect]);
    return {pixels: Buffer.from(data, "base64"), width, height, aspect: own};
}

/** How many pixels of two comparable pictures lie apart beyond the fuzz. */
export function pixelsApart(a, b) {
    const bound = FUZZ * FUZZ * 3 * 255 * 255;
    let count = 0;
    for (let i = 0; i < a.length; i += 4) {
        const [dr, dg, db] = [a[i] - b[i], a[i + 1] - b[i + 1], a[i + 2] - b[i + 2]];
        if (dr * dr + dg * dg + db * db > bound) ++count;
    }
    return count;
}

/** The stage of a movie file, in pixels. */
export function stageOf(bytes, inflate) {
    if (bytes.toString("latin1", 0, 3) === "CWS") bytes = Buffer.concat([bytes.subarray(0, 8), inflate(bytes.subarray(8))]);
    let bit = 8 * 8;
    const read = count => {
        let value = 0;
        for (let i = 0; i < count; ++i, ++bit) value = value * 2 + ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1);
        return value;
    };
    const size = read(5);
    const [xMin, xMax, yMin, yMax] = [read(size), read(size), read(size), read(size)];
    return [Math.round((xMax - xMin) / 20), Math.round((yMax - yMin) / 20)];
}

/** Runs in the page: for each row of the picture, how much red ink and how much blue ink it holds, each from 0 to 1
 * at its strongest pixel. */
async function inkRowsInPage(source) {
    let canvas;
    if (source.url) {
        const bitmap = await createImageBitmap(await (await fetch(source.url)).blob());
        canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.fillStyle = "#fff";
        context.fillRect(0, 0, bitmap.width, bitmap.height);
        context.drawImage(bitmap, 0, 0);
    } else {
        canvas = player.shadowRoot.querySelector("canvas");
    }
    const {width, height} = canvas;
    const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    const red = [], blue = [];
    for (let y = 0; y < height; ++y) {
        let [r, b] = [0, 0];
        for (let x = 0; x < width; ++x) {
            const i = 4 * (y * width + x);
            const alpha = data[i + 3] / 255;
            const [pr, pg, pb] = [0, 1, 2].map(k => 255 - alpha * (255 - data[i + k]));
            r = Math.max(r, (pr - Math.max(pg, pb)) / 255);
            b = Math.max(b, (pb - Math.max(pr, pg)) / 255);
        }
        red.push(r);
        blue.push(b);
    }
    return {red, blue};
}

/** Runs of rows whose ink reaches half strength, as [first, last] row pairs. */
function runsOf(rows) {
    const runs = [];
    rows.forEach((ink, y) => {
        if (ink < 0.5) return;
        if (runs.length > 0 && runs.at(-1)[1] === y - 1) runs.at(-1)[1] = y;
        else runs.push([y, y]);
    });
    return runs;
}

/**
 * Where a picture of red marks and blue text puts each run of blue rows, in the drawing's units: `marks` are the
 * heights at which the drawing puts its marks of one pixel, top to bottom, and the picture's rows are mapped through
 * the first and the last. The answer is the [top, bottom] edges of each run.
 */
export async function inkHeights(page, source, marks) {
    const {red, blue} = await page.evaluate(inkRowsInPage, source);
    const centres = runsOf(red).map(([first, last]) => (first + last + 1) / 2);
    if (centres.length !== marks.length) throw new Error(`${centres.length} marks found, ${marks.length} drawn`);
    const scale = (marks.at(-1) - marks[0]) / (centres.at(-1) - centres[0]);
    // A mark of one pixel at height y has its centre at y + 0.5.
    const units = edge => marks[0] + 0.5 + (edge - centres[0]) * scale;
    return runsOf(blue).map(([first, last]) => [units(first), units(last + 1)]);
}
